// The floor for start-up: writes what torvikan writes before it first waits
// for input (the banner, its line end and "ID: ") in one system call, and
// exits. Compiled and linked as the program is (a static PIE, by g++), it
// pays what any program built so pays before main, the self-relocation above
// all, and calls nothing of libstdc++: whatever the program's own start costs
// beyond it shows.
#include <unistd.h>

#include "floor_bytes.h"

int main() {
    const ssize_t written = write(STDOUT_FILENO, floor_bytes, sizeof floor_bytes);
    return written == static_cast<ssize_t>(sizeof floor_bytes) ? 0 : 1;
}
