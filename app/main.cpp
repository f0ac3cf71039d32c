/*
 * Entry point: hands the command line to runDesktopProgram and returns its exit code.
 */
#include "shell/desktop_app.h"

int main(int argc, char** argv) {
    return rz::runDesktopProgram(argc, argv);
}
