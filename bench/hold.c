/* The floor for holding a long answer: reads all of standard input straight
 * into one buffer grown with realloc, then writes it back in one call. Any
 * program that keeps a line until it is done with it pays at least this:
 * the first touch of every page that holds it, and the reads. glibc's
 * realloc moves a large block with mremap, so growing copies nothing. */
#include <stdlib.h>
#include <unistd.h>

int main(void) {
    size_t capacity = 64 * 1024;
    size_t size = 0;
    char* bytes = malloc(capacity);
    for (;;) {
        if (bytes == NULL) {
            return 1; /* the process ends: nothing to free */
        }
        const ssize_t count = read(STDIN_FILENO, bytes + size, capacity - size);
        if (count < 0) {
            return 1;
        }
        if (count == 0) {
            break;
        }
        size += (size_t)count;
        if (size == capacity) {
            capacity *= 2;
            bytes = realloc(bytes, capacity);
        }
    }
    return write(STDOUT_FILENO, bytes, size) == (ssize_t)size ? 0 : 1;
}
