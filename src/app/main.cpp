/*
 * Hands the command line to Launch::main, which ends the process itself.
 */
#include "app/Launch.h"

int main(int argc, char** argv)
{
    Launch::main(argc, argv);
    return 0;
}
