// The floor for start-up as the program is linked: the C floor's one write
// of the banner and first prompt, but compiled as C++ and linked with the
// program's own flags (a static PIE with libstdc++), so it pays for the
// self-relocation and the C++ runtime's start that any such program pays.
#include <unistd.h>

#include "floor_bytes.h"

int main() {
    const ssize_t written = write(STDOUT_FILENO, floor_bytes, sizeof floor_bytes);
    return written == static_cast<ssize_t>(sizeof floor_bytes) ? 0 : 1;
}
