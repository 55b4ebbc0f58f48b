// The floor for start-up as the program is linked: the C floor's one write
// of the banner and first prompt, compiled with the program's flags and
// linked as it is (a static PIE, by g++), so it pays what any program built
// so pays before main, the self-relocation above all. It calls nothing of
// libstdc++, so whatever the program's own start costs beyond it shows.
#include <unistd.h>

#include "floor_bytes.h"

int main() {
    const ssize_t written = write(STDOUT_FILENO, floor_bytes, sizeof floor_bytes);
    return written == static_cast<ssize_t>(sizeof floor_bytes) ? 0 : 1;
}
