#include "app/DorvaleAudioApp.h"

// The windowed app's entry in the app library, run by the executable's windowed branch.
extern "C" __attribute__((visibility("default"))) int dorvale_app_main(int argc, char** argv)
{
    return DorvaleAudioApp::main(argc, argv);
}
