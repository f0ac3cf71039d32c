/*
 * Entry point: passes argc and argv to rz::batchMain and returns its result.
 */
#include "cli/batch_front_end.h"

int main(int argc, char** argv) {
    return rz::batchMain(argc, argv);
}
