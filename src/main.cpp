// The executable's entry point: the library does everything.
#include "lib/run.h"

int main() { varelix::run(); }
