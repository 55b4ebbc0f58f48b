/* The floor for start-up: writes what torvikan writes before it first
 * waits for input (the banner, its line end and "ID: ") in one system call,
 * and exits. Linked statically, it pays for no loader and no runtime. */
#include <unistd.h>

#include "floor_bytes.h"

int main(void) {
    const ssize_t written = write(STDOUT_FILENO, floor_bytes, sizeof floor_bytes);
    return written == (ssize_t)sizeof floor_bytes ? 0 : 1;
}
