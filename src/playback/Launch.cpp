/*
 * Prints a one-line description and exits 0 when any argument is exactly "--help". Otherwise it
 * exits with the status of the app library's "dorvale_app_main".
 */
#include "playback/Launch.h"

#include "platform/AppLibrary.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Launch {

void main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::puts("Dorvale Player plays a playlist written in YAML.");
            std::exit(0);
        }
    }
    std::exit(AppLibrary::run("dorvale_app_main", argc, argv));
}

}
