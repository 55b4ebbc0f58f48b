// Prints the input and output code pages of the console it runs in, as
// "code pages: INPUT OUTPUT". The console suite runs it beside torvikan.exe
// in one console: cmd's own chcp shows only the input code page under wine.
#include <windows.h>

#include <cstdio>

int main() {
    std::printf("code pages: %u %u\n", GetConsoleCP(), GetConsoleOutputCP());
    return 0;
}
