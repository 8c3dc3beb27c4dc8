/*
 * Hands the arguments to runProgram and returns its exit code.
 */
#include "program.hpp"

int main(int argc, char** argv) { return suanpan::runProgram(argc, argv); }
