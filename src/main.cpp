/*
 * Leaves everything to run_dialogue; were it to return, main would report success.
 */
#include "program.hpp"

int main() { torvikan::run_dialogue(); }
