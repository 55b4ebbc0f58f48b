/*
 * Hands control to run_dialogue, which ends the process itself with EXIT_FAILURE.
 */
#include "dialogue/dialogue.hpp"

int main() { torvikan::run_dialogue(); }
