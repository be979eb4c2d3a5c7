/*
 * Passes the arguments to run_program and returns its exit status.
 */
#include "run/program.h"

int main(int argc, char** argv) { return novrak::run_program(argc, argv); }
