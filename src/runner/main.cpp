/*
 * Hands the arguments to runnerMain, whose result becomes the exit code.
 */
#include "runner_main.h"

int main(int argc, char** argv)
{
    return tillora::runnerMain(argc, argv);
}
