// The console of the running program on Windows: the standard handles, with
// LF written as the platform's CR LF. A console window gets its text in
// UTF-16, so that every character shows and reads back as it is, whatever
// the console's code pages; those are never changed. Pipes and files get
// the bytes as they are.
#include <windows.h>

#include <algorithm>
#include <array>
#include <new>
#include <string>
#include <utility>

#include "console/line_reader.hpp"
#include "platform/system_console.hpp"
#include "platform/windows/utf_conversion.hpp"
#include "platform/windows/wide_input.hpp"

namespace torvikan {
namespace {

bool is_console(HANDLE handle) {
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0;
}

// The units of UTF-16 text as the system's wide characters, which are the
// same 16 bits.
wchar_t* as_wide(char16_t* units) { return reinterpret_cast<wchar_t*>(units); }
const wchar_t* as_wide(const char16_t* units) { return reinterpret_cast<const wchar_t*>(units); }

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

// The same for UTF-16 text on a console. Each call is given whole
// characters, never half of a surrogate pair.
DWORD write_units(HANDLE handle, std::u16string_view units) {
    while (!units.empty()) {
        DWORD written = 0;
        if (WriteConsoleW(handle,
                          as_wide(units.data()),
                          static_cast<DWORD>(units.size()),
                          &written,
                          nullptr) == 0) {
            return GetLastError();
        }
        if (written == 0) {
            return ERROR_WRITE_FAULT;
        }
        units.remove_prefix(written);
    }
    return 0;
}

// One output stream. Text is staged with each LF as CR LF in a buffer of
// bounded size, so that a text up to that size goes out in one call and a
// long link needs no copy of its own. A console gets it in UTF-16, a
// bounded slice at a time: bytes that are not UTF-8 (an identifier piped
// in from a file, say) show as U+FFFD, and a character that a slice or the
// staging buffer cut in two is kept whole for the next call.
class output_stream {
public:
    explicit output_stream(DWORD which)
        : handle_(GetStdHandle(which)), console_(is_console(handle_)) {}

    // Writes the pieces in order, staged in `staging`. Returns 0 or the
    // error code of the failure.
    DWORD write(std::initializer_list<std::string_view> pieces, std::span<char> staging) {
        std::size_t used = 0;
        for (const std::string_view piece : pieces) {
            for (const char byte : piece) {
                if (used + 2 > staging.size()) {
                    if (const DWORD error = put({staging.data(), std::exchange(used, 0)})) {
                        return error;
                    }
                }
                if (byte == '\n') {
                    staging[used++] = '\r';
                }
                staging[used++] = byte;
            }
        }
        if (const DWORD error = put({staging.data(), used})) {
            return error;
        }
        return console_ ? put_units(to_utf16_.finish(units_)) : 0;
    }

private:
    // Small enough for any console to take in one call.
    static constexpr std::size_t slice_bytes = 4096;

    DWORD put(std::string_view bytes) {
        if (!console_) {
            return write_bytes(handle_, bytes);
        }
        while (!bytes.empty()) {
            const std::string_view slice = bytes.substr(0, slice_bytes);
            bytes.remove_prefix(slice.size());
            if (const DWORD error = put_units(to_utf16_.convert(slice, units_))) {
                return error;
            }
        }
        return 0;
    }

    DWORD put_units(std::size_t count) { return write_units(handle_, {units_.data(), count}); }

    HANDLE handle_;
    bool console_;
    utf8_to_utf16 to_utf16_;
    std::array<char16_t, utf8_to_utf16::max_units(slice_bytes)> units_{};
};

// What the system says about an error, in UTF-8, without the full stop and
// line end it comes with.
std::string describe(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr,
        error,
        0,
        reinterpret_cast<wchar_t*>(&text),
        0,
        nullptr);
    std::string message = length == 0 ? "error " + std::to_string(error)
                                      : to_utf8({reinterpret_cast<const char16_t*>(text), length});
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.')) {
        message.pop_back();
    }
    return message;
}

// Standard input that is not a console: the bytes as they come.
class file_source final : public byte_source {
public:
    explicit file_source(HANDLE handle) : handle_(handle) {}

    std::ptrdiff_t read_some(std::span<char> buffer) override {
        const auto wanted = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), 1U << 30));
        DWORD count = 0;
        if (ReadFile(handle_, buffer.data(), wanted, &count, nullptr) != 0) {
            return static_cast<std::ptrdiff_t>(count);
        }
        error_ = GetLastError();
        // A pipe whose writer has closed it ends the input.
        return error_ == ERROR_BROKEN_PIPE ? 0 : -1;
    }

    [[nodiscard]] DWORD error() const noexcept { return error_; }

private:
    HANDLE handle_;
    DWORD error_ = 0;
};

// A console: what was typed, in UTF-16.
class console_source final : public unit_source<char16_t> {
public:
    explicit console_source(HANDLE handle) : handle_(handle) {}

    std::ptrdiff_t read_some(std::span<char16_t> units) override {
        for (;;) {
            DWORD count = 0;
            SetLastError(0);
            const BOOL read = ReadConsoleW(
                handle_, as_wide(units.data()), static_cast<DWORD>(units.size()), &count, nullptr);
            if (read != 0 && count > 0) {
                return static_cast<std::ptrdiff_t>(count);
            }
            const DWORD last_error = GetLastError();
            if (read == 0 && last_error != ERROR_OPERATION_ABORTED) {
                error_ = last_error;
                return -1;
            }
            // Ctrl-C (or Ctrl-Break) cut the read short: that is neither an
            // answer nor the end of the input. The console's default handler
            // is ending the process on a thread of its own, with
            // STATUS_CONTROL_C_EXIT and no word from the program; wait for
            // it, and read on if someone had told the process to ignore it.
            Sleep(100);
        }
    }

    [[nodiscard]] DWORD error() const noexcept { return error_; }

private:
    HANDLE handle_;
    DWORD error_ = 0;
};

class windows_console final : public system_console {
public:
    windows_console()
        : in_(GetStdHandle(STD_INPUT_HANDLE)),
          in_is_console_(is_console(in_)),
          file_(in_),
          console_(in_),
          typed_(console_),
          input_(in_is_console_ ? static_cast<byte_source&>(typed_) : file_) {}

    bool write(std::initializer_list<std::string_view> pieces) override {
        error_ = out_.write(pieces, staging_);
        return error_ == 0;
    }

    read_status read_line(byte_buffer& answer) override {
        try {
            const read_status status = input_.read_line(answer);
            if (status == read_status::failed) {
                error_ = in_is_console_ ? console_.error() : file_.error();
            }
            return status;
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
    bool in_is_console_;
    file_source file_;
    console_source console_;
    wide_input typed_;
    line_reader input_;
    output_stream out_{STD_OUTPUT_HANDLE};
    DWORD error_ = 0;
    std::array<char, std::size_t{64} * 1024> staging_{};
};

}  // namespace

std::unique_ptr<system_console> open_system_console() {
    return std::make_unique<windows_console>();
}

// Windows delivers no signal that would end the process without a word.
void prepare_process() {}

bool error_stream_is_terminal() { return is_console(GetStdHandle(STD_ERROR_HANDLE)); }

void write_error(std::string_view message) {
    std::array<char, 1024> staging{};
    output_stream(STD_ERROR_HANDLE).write({message}, staging);
}

}  // namespace torvikan
