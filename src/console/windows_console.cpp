// The console of the running program on Windows: the standard handles,
// UTF-8 output and LF written as the platform's CR LF.
#include <windows.h>

#include <array>
#include <new>
#include <string>
#include <utility>

#include "console/line_reader.hpp"
#include "console/system_console.hpp"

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
        // A write that succeeds without taking a byte (a full pipe in
        // PIPE_NOWAIT mode does that) would be tried again forever.
        if (written == 0) {
            return ERROR_WRITE_FAULT;
        }
        bytes.remove_prefix(written);
    }
    return 0;
}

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

class windows_console final : public system_console {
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
          }) {
        // The banner is UTF-8; a console shows it only in the UTF-8 code page.
        original_output_code_page = GetConsoleOutputCP();
        if (original_output_code_page != 0 && SetConsoleOutputCP(CP_UTF8) != 0) {
            SetConsoleCtrlHandler(restore_code_page, TRUE);
        }
    }

    ~windows_console() override {
        if (original_output_code_page != 0) {
            SetConsoleOutputCP(original_output_code_page);
        }
    }

    // Writes each LF as CR LF, through a buffer of bounded size: a text up
    // to its size goes out in one call, and a long link needs no copy.
    bool write(std::initializer_list<std::string_view> pieces) override {
        std::size_t used = 0;
        const auto flush = [&] {
            error_ = write_bytes(out_, {line_ends_.data(), std::exchange(used, 0)});
            return error_ == 0;
        };
        for (const std::string_view piece : pieces) {
            for (const char byte : piece) {
                if (used + 2 > line_ends_.size() && !flush()) {
                    return false;
                }
                if (byte == '\n') {
                    line_ends_[used++] = '\r';
                }
                line_ends_[used++] = byte;
            }
        }
        return flush();
    }

    read_status read_line(byte_buffer& answer) override {
        try {
            return input_.read_line(answer);
        } catch (const std::bad_alloc&) {
            // An answer too long to hold fails its read like any other error.
            error_ = ERROR_NOT_ENOUGH_MEMORY;
            return read_status::failed;
        }
    }

    void pause_one_second() override {
        const ULONGLONG deadline = GetTickCount64() + 1000;
        for (ULONGLONG now = GetTickCount64(); now < deadline; now = GetTickCount64()) {
            Sleep(static_cast<DWORD>(deadline - now));
        }
    }

    [[nodiscard]] std::string failure_reason() const override { return describe(error_); }

private:
    HANDLE in_;
    HANDLE out_;
    DWORD error_ = 0;
    line_reader input_;
    std::array<char, std::size_t{64} * 1024> line_ends_{};
};

}  // namespace

std::unique_ptr<system_console> open_system_console() {
    return std::make_unique<windows_console>();
}

bool error_stream_is_terminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

}  // namespace torvikan
