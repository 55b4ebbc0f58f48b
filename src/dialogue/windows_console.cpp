// The console of the running program on Windows: the standard handles,
// UTF-8 output and LF written as the platform's CR LF.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "dialogue/dialogue.hpp"
#include "dialogue/line_reader.hpp"

namespace torvikan {
namespace {

// Writes every byte, in as many calls as the handle needs. Returns 0 or
// the error code of the failure.
DWORD write_bytes(HANDLE handle, std::string_view bytes) {
    while (!bytes.empty()) {
        const auto count = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 30));
        DWORD written = 0;
        if (WriteFile(handle, bytes.data(), count, &written, nullptr) == 0) {
            return GetLastError();
        }
        bytes.remove_prefix(written);
    }
    return 0;
}

// The text with each LF written as CR LF.
std::string with_platform_line_ends(std::initializer_list<std::string_view> pieces) {
    std::string text;
    for (const std::string_view piece : pieces) {
        for (const char byte : piece) {
            if (byte == '\n') {
                text += '\r';
            }
            text += byte;
        }
    }
    return text;
}

class windows_console final : public console {
public:
    windows_console()
        : in_(GetStdHandle(STD_INPUT_HANDLE)),
          out_(GetStdHandle(STD_OUTPUT_HANDLE)),
          input_([this](std::span<char> buffer) -> std::ptrdiff_t {
              const auto wanted =
                  static_cast<DWORD>(std::min<std::size_t>(buffer.size(), 1U << 30));
              DWORD count = 0;
              if (ReadFile(in_, buffer.data(), wanted, &count, nullptr) != 0) {
                  return static_cast<std::ptrdiff_t>(count);
              }
              error_ = GetLastError();
              // A pipe whose writer has closed it ends the input.
              return error_ == ERROR_BROKEN_PIPE ? 0 : -1;
          }) {}

    bool write(std::initializer_list<std::string_view> pieces) override {
        error_ = write_bytes(out_, with_platform_line_ends(pieces));
        return error_ == 0;
    }

    read_status read_line(byte_buffer& answer) override { return input_.read_line(answer); }

    void pause_one_second() override {
        const ULONGLONG deadline = GetTickCount64() + 1000;
        for (ULONGLONG now = GetTickCount64(); now < deadline; now = GetTickCount64()) {
            Sleep(static_cast<DWORD>(deadline - now));
        }
    }

    [[nodiscard]] DWORD error() const noexcept { return error_; }

private:
    HANDLE in_;
    HANDLE out_;
    DWORD error_ = 0;
    line_reader input_;
};

std::string describe(DWORD error) {
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr,
        error,
        0,
        reinterpret_cast<char*>(&text),
        0,
        nullptr);
    std::string message =
        length == 0 ? "error " + std::to_string(error) : std::string(text, length);
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.')) {
        message.pop_back();
    }
    return message;
}

UINT original_output_code_page = 0;

// The console keeps its code page after the program ends, so put it back on
// every way out, Ctrl-C included; the default handler then ends the process.
BOOL WINAPI restore_code_page(DWORD) {
    SetConsoleOutputCP(original_output_code_page);
    return FALSE;
}

int run_and_report() {
    windows_console io;
    const dialogue_end end = run_dialogue(io);
    const HANDLE error_stream = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    const bool on_console = GetConsoleMode(error_stream, &mode) != 0;
    // A diagnostic that cannot be written has nowhere else to go.
    write_bytes(error_stream,
                with_platform_line_ends({stop_message(end, on_console, describe(io.error()))}));
    return EXIT_FAILURE;
}

}  // namespace

void run_dialogue() {
    // The banner is UTF-8; a console shows it only in the UTF-8 code page.
    original_output_code_page = GetConsoleOutputCP();
    if (original_output_code_page != 0 && SetConsoleOutputCP(CP_UTF8) != 0) {
        SetConsoleCtrlHandler(restore_code_page, TRUE);
    }
    const int status = run_and_report();
    if (original_output_code_page != 0) {
        SetConsoleOutputCP(original_output_code_page);
    }
    std::exit(status);
}

}  // namespace torvikan
