// Calls a function on the deny list, so that the portability check's own
// test can show it is caught.
#include <ctime>

int sleep_a_little() {
    timespec wait{0, 1};
    return ::clock_nanosleep(CLOCK_MONOTONIC, 0, &wait, nullptr);
}
