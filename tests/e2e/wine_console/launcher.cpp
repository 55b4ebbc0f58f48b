// Starts a program with the standard handles a test asks for, waits for it
// and ends with its exit code.
//   usage: launcher.exe RETRY_LOG STDIN STDOUT STDERR PROGRAM
// Each handle is one of: "inherit" (the launcher's own), "null" (NULL: no
// handle at all), "invalid" (INVALID_HANDLE_VALUE), "conout" (the console's
// output opened for writing alone, as cmd's `> CON` opens it) or "nul" (the
// NUL device, for writing). RETRY_LOG is a file that gets a line for each
// start tried again; the program's standard error, which may be the
// launcher's own, stays the program's alone.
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

void log_retry(const char* log, const char* program, int attempt) {
    if (std::FILE* file = std::fopen(log, "a")) {
        const unsigned long error = ERROR_INTERNAL_ERROR;
        std::fprintf(file,
                     "launcher: start %d of %s died before it ran (error %lu); starting it again\n",
                     attempt,
                     program,
                     error);
        std::fclose(file);
    }
}

// Now and then, seldom, a new process under wine dies while wine's own Unix
// side still sets it up, before any Windows code runs in it, not even the
// loader's; CreateProcess then fails with ERROR_INTERNAL_ERROR. Nothing of
// the program has run, so nothing of it is tested: start it again, a few
// times at most. Each retry goes into the log, which the test shows when
// it fails, so that a fault that comes now and then does not stay hidden.
bool start(const char* log, const char* program, STARTUPINFOA& startup,
           PROCESS_INFORMATION& process) {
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
        log_retry(log, program, attempt);
    }
}

}  // namespace

int main(int argc, char** argv) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    if (argc != 6 || !handle_named(argv[2], STD_INPUT_HANDLE, startup.hStdInput) ||
        !handle_named(argv[3], STD_OUTPUT_HANDLE, startup.hStdOutput) ||
        !handle_named(argv[4], STD_ERROR_HANDLE, startup.hStdError)) {
        std::fprintf(stderr, "usage: launcher.exe RETRY_LOG STDIN STDOUT STDERR PROGRAM\n");
        return 2;
    }
    PROCESS_INFORMATION process{};
    if (!start(argv[1], argv[5], startup, process)) {
        std::fprintf(stderr, "launcher: cannot start %s: error %lu\n", argv[5], GetLastError());
        return 2;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 2;
    GetExitCodeProcess(process.hProcess, &code);
    return static_cast<int>(code);
}
