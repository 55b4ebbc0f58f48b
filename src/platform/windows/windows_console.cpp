// The console of the running program on Windows: the calls into the system
// on the standard handles. What the program makes of their results is plain
// code beside this file (stream_calls, text_output, wide_input), tested on
// every platform. A console window gets its text in UTF-16, so that every
// character shows and reads back as it is, whatever the console's code
// pages; those are never changed. Pipes and files get the bytes as they are.
#include <windows.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>

#include "console/line_reader.hpp"
#include "console/utf_conversion.hpp"
#include "platform/system_console.hpp"
#include "platform/windows/stream_calls.hpp"
#include "platform/windows/text_output.hpp"
#include "platform/windows/wide_input.hpp"

namespace torvikan {

static_assert(windows_error::invalid_handle == ERROR_INVALID_HANDLE);
static_assert(windows_error::not_enough_memory == ERROR_NOT_ENOUGH_MEMORY);
static_assert(windows_error::write_fault == ERROR_WRITE_FAULT);
static_assert(windows_error::broken_pipe == ERROR_BROKEN_PIPE);
static_assert(windows_error::no_data == ERROR_NO_DATA);
static_assert(windows_error::pipe_not_connected == ERROR_PIPE_NOT_CONNECTED);
static_assert(windows_error::operation_aborted == ERROR_OPERATION_ABORTED);

namespace {

// The most one call is asked to move: far below what a DWORD counts.
constexpr std::size_t most_per_call = std::size_t{1} << 30;

DWORD call_size(std::size_t count) { return static_cast<DWORD>(std::min(count, most_per_call)); }

// The calls on one handle: ReadFile and WriteFile on a pipe or file, which
// move bytes, or ReadConsoleW and WriteConsoleW on a console, which move
// UTF-16 units. A console read that Ctrl-C cuts short succeeds or fails with
// ERROR_OPERATION_ABORTED as its last error, which an earlier call may have
// left too, so every call starts with the last error cleared.
template <class Unit>
class handle_calls final : public stream_calls<Unit> {
public:
    explicit handle_calls(HANDLE handle) : handle_(handle) {}

    call_result read(std::span<Unit> buffer) override {
        return call(ReadFile, ReadConsoleW, buffer);
    }

    call_result write(std::basic_string_view<Unit> units) override {
        return call(WriteFile, WriteConsoleW, units);
    }

    void wait(std::chrono::milliseconds time) override { Sleep(static_cast<DWORD>(time.count())); }

private:
    // Makes the file's call or the console's on `units`; the two take the
    // same arguments.
    call_result call(auto file_call, auto console_call, auto units) {
        DWORD count = 0;
        SetLastError(0);
        BOOL succeeded = FALSE;
        if constexpr (std::is_same_v<Unit, char16_t>) {
            succeeded =
                console_call(handle_, units.data(), call_size(units.size()), &count, nullptr);
        } else {
            succeeded = file_call(handle_, units.data(), call_size(units.size()), &count, nullptr);
        }
        return {succeeded != 0, count, GetLastError()};
    }

    HANDLE handle_;
};

using file_calls = handle_calls<char>;
using console_calls = handle_calls<char16_t>;

bool has_console_mode(HANDLE handle) {
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0;
}

bool takes_console_write(HANDLE handle) {
    DWORD count = 0;
    return WriteConsoleW(handle, L"", 0, &count, nullptr) != 0;
}

stream_kind kind_of_input(HANDLE handle) {
    const bool missing = is_missing_handle(handle);
    return input_kind(missing, !missing && has_console_mode(handle));
}

// A missing handle is never probed; output_kind decides.
stream_kind kind_of_output(HANDLE handle) {
    const bool missing = is_missing_handle(handle);
    const bool console_mode = !missing && has_console_mode(handle);
    const bool character_device =
        !missing && !console_mode && GetFileType(handle) == FILE_TYPE_CHAR;
    return output_kind(
        missing, console_mode, character_device, character_device && takes_console_write(handle));
}

// One output stream, on the handle it turned out to be.
class output_stream {
public:
    explicit output_stream(DWORD which)
        : handle_(GetStdHandle(which)),
          kind_(kind_of_output(handle_)),
          file_(handle_),
          console_(handle_),
          text_(kind_ == stream_kind::console ? text_output(console_)
                : kind_ == stream_kind::file  ? text_output(file_)
                                              : text_output(missing_)) {}

    // The text output holds the address of the calls beside it.
    output_stream(const output_stream&) = delete;
    output_stream& operator=(const output_stream&) = delete;
    ~output_stream() = default;

    DWORD write(std::initializer_list<std::string_view> pieces, std::span<char> staging) {
        return text_.write(pieces, staging);
    }

    [[nodiscard]] HANDLE handle() const noexcept { return handle_; }
    [[nodiscard]] stream_kind kind() const noexcept { return kind_; }

private:
    HANDLE handle_;
    stream_kind kind_;
    file_calls file_;
    console_calls console_;
    missing_stream missing_;
    text_output text_;
};

// Standard error, found out once: whether it is a console takes a probe of
// the handle, which both the stop message and the question where the
// prompt's line is ended would otherwise make.
output_stream& standard_error() {
    static output_stream stream(STD_ERROR_HANDLE);
    return stream;
}

// Whether two handles are one file or pipe: the same handle, or the same
// file identifier on the same volume. Windows 7 has no identifiers, and a
// pipe may have none; then only the same handle counts.
bool same_file(HANDLE first, HANDLE second) {
    if (first == second) {
        return true;
    }
    FILE_ID_INFO one{};
    FILE_ID_INFO other{};
    const bool identified =
        GetFileInformationByHandleEx(first, FileIdInfo, &one, sizeof one) != 0 &&
        GetFileInformationByHandleEx(second, FileIdInfo, &other, sizeof other) != 0;
    const FILE_ID_128 none{};
    return identified && std::memcmp(&one.FileId, &none, sizeof none) != 0 &&
           one.VolumeSerialNumber == other.VolumeSerialNumber &&
           std::memcmp(&one.FileId, &other.FileId, sizeof one.FileId) == 0;
}

// The longest system message taken whole, in UTF-16 units; the system's
// messages for read and write errors are a line or two.
constexpr DWORD message_units = 512;

// What the system says about an error, in UTF-8, to end a line with; written
// into `out`, since a process out of memory must still say why it stopped.
// "error N" where the system has no words for it.
std::string_view describe(DWORD error,
                          std::span<char, utf16_to_utf8::max_bytes(message_units)> out) {
    std::array<wchar_t, message_units> text{};
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr,
                                        error,
                                        0,
                                        text.data(),
                                        message_units,
                                        nullptr);
    if (length == 0) {
        constexpr std::string_view prefix = "error ";
        std::ranges::copy(prefix, out.begin());
        const auto digits =
            std::to_chars(out.data() + prefix.size(), out.data() + out.size(), error);
        return {out.data(), digits.ptr};
    }
    utf16_to_utf8 converter;
    std::size_t size =
        converter.convert({reinterpret_cast<const char16_t*>(text.data()), length}, out);
    size += converter.finish(out.subspan(size));
    return trim_system_message({out.data(), size});
}

class windows_console final : public system_console {
public:
    windows_console()
        : in_(GetStdHandle(STD_INPUT_HANDLE)),
          in_kind_(kind_of_input(in_)),
          file_(in_),
          console_(in_),
          file_source_(
              in_kind_ == stream_kind::missing ? static_cast<stream_calls<char>&>(missing_) : file_,
              file_reads),
          console_source_(console_, console_reads),
          typed_(console_source_),
          input_(in_kind_ == stream_kind::console ? static_cast<byte_source&>(typed_)
                                                  : file_source_) {}

    bool write(std::initializer_list<std::string_view> pieces) override {
        error_ = out_.write(pieces, staging_);
        return error_ == 0;
    }

    read_status read_line(byte_buffer& answer) override {
        const read_status status = input_.read_line_within_memory(answer);
        if (status == read_status::failed) {
            error_ = input_.out_of_memory()             ? ERROR_NOT_ENOUGH_MEMORY
                     : in_kind_ == stream_kind::console ? console_source_.error()
                                                        : file_source_.error();
        }
        return status;
    }

    // Against the tick count, which no change of the system's time moves:
    // std::this_thread::sleep_for in MinGW's libstdc++ ("win32" threads)
    // waits by the time of day, and so as long again as the clock is set back.
    void pause_one_second() override {
        const ULONGLONG deadline = GetTickCount64() + 1000;
        for (ULONGLONG now = GetTickCount64(); now < deadline; now = GetTickCount64()) {
            Sleep(static_cast<DWORD>(deadline - now));
        }
    }

    [[nodiscard]] std::string_view failure_reason() override { return describe(error_, reason_); }

    [[nodiscard]] bool reader_gone() const override { return is_closed_pipe_error(error_); }

    [[nodiscard]] output_streams outputs() const override {
        const output_stream& error = standard_error();
        const bool typed_line_ended =
            in_kind_ == stream_kind::console && typed_.ended_on_new_line();
        return windows_output_streams(
            out_.kind(), error.kind(), same_file(out_.handle(), error.handle()), typed_line_ended);
    }

private:
    HANDLE in_;
    stream_kind in_kind_;
    file_calls file_;
    console_calls console_;
    missing_stream missing_;
    stream_source<char> file_source_;
    stream_source<char16_t> console_source_;
    wide_input typed_;
    line_reader input_;
    output_stream out_{STD_OUTPUT_HANDLE};
    DWORD error_ = 0;
    std::array<char, std::size_t{64} * 1024> staging_{};
    std::array<char, utf16_to_utf8::max_bytes(message_units)> reason_{};
};

}  // namespace

system_console& open_system_console() {
    static windows_console console;
    return console;
}

// Windows delivers no signal that would end the process without a word.
void prepare_process() {}

void write_error(std::initializer_list<std::string_view> pieces) {
    std::array<char, 1024> staging{};
    standard_error().write(pieces, staging);
}

}  // namespace torvikan
