// Starts a program with the standard handles a test asks for, waits for it
// and ends with its exit code.
//   usage: launcher.exe STDIN STDOUT STDERR PROGRAM
// Each handle is one of: "inherit" (the launcher's own), "null" (NULL: no
// handle at all), "invalid" (INVALID_HANDLE_VALUE), "conout" (the console's
// output opened for writing alone, as cmd's `> CON` opens it) or "nul" (the
// NUL device, for writing).
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

HANDLE open_for_writing(const wchar_t* name) {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    return CreateFileW(name,
                       GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &inherited,
                       OPEN_EXISTING,
                       0,
                       nullptr);
}

bool handle_named(const char* name, DWORD own, HANDLE& handle) {
    if (std::strcmp(name, "inherit") == 0) {
        handle = GetStdHandle(own);
    } else if (std::strcmp(name, "null") == 0) {
        handle = nullptr;
    } else if (std::strcmp(name, "invalid") == 0) {
        handle = INVALID_HANDLE_VALUE;
    } else if (std::strcmp(name, "conout") == 0) {
        handle = open_for_writing(L"CONOUT$");
    } else if (std::strcmp(name, "nul") == 0) {
        handle = open_for_writing(L"NUL");
    } else {
        return false;
    }
    return true;
}

// Now and then, seldom, a new process under wine dies while wine's own Unix
// side still sets it up, before any Windows code runs in it, not even the
// loader's; CreateProcess then fails with ERROR_INTERNAL_ERROR. Nothing of
// the program has run, so nothing of it is tested: start it again, a few
// times at most.
bool start(const char* program, STARTUPINFOA& startup, PROCESS_INFORMATION& process) {
    for (int attempt = 1;; ++attempt) {
        if (CreateProcessA(program,
                           nullptr,
                           nullptr,
                           nullptr,
                           TRUE,
                           0,
                           nullptr,
                           nullptr,
                           &startup,
                           &process) != 0) {
            return true;
        }
        if (GetLastError() != ERROR_INTERNAL_ERROR || attempt == 3) {
            return false;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    if (argc != 5 || !handle_named(argv[1], STD_INPUT_HANDLE, startup.hStdInput) ||
        !handle_named(argv[2], STD_OUTPUT_HANDLE, startup.hStdOutput) ||
        !handle_named(argv[3], STD_ERROR_HANDLE, startup.hStdError)) {
        std::fprintf(stderr, "usage: launcher.exe STDIN STDOUT STDERR PROGRAM\n");
        return 2;
    }
    PROCESS_INFORMATION process{};
    if (!start(argv[4], startup, process)) {
        std::fprintf(stderr, "launcher: cannot start %s: error %lu\n", argv[4], GetLastError());
        return 2;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 2;
    GetExitCodeProcess(process.hProcess, &code);
    return static_cast<int>(code);
}
