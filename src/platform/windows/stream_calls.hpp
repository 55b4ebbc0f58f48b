#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "console/unit_source.hpp"
#include "platform/system_console.hpp"

namespace torvikan {

// What the program makes of the results of the Windows calls on its standard
// handles, in plain code: windows_console.cpp makes only the calls, and the
// tests script them on every platform.

// The system's error codes that the program acts on, as winerror.h numbers
// them.
namespace windows_error {
inline constexpr std::uint32_t invalid_handle = 6;
inline constexpr std::uint32_t not_enough_memory = 8;
inline constexpr std::uint32_t write_fault = 29;
inline constexpr std::uint32_t broken_pipe = 109;
inline constexpr std::uint32_t no_data = 232;
inline constexpr std::uint32_t pipe_not_connected = 233;
inline constexpr std::uint32_t operation_aborted = 995;
}  // namespace windows_error

// What one call of ReadFile, ReadConsoleW, WriteFile or WriteConsoleW did:
// whether it succeeded, how many units it moved, and the last error it left
// (0 when it left none).
struct call_result {
    bool succeeded = false;
    std::size_t count = 0;
    std::uint32_t error = 0;
};

// The calls on one stream. `Unit` is char for a file or pipe and char16_t
// for a console.
template <class Unit>
class stream_calls {
public:
    stream_calls() = default;
    virtual ~stream_calls() = default;
    stream_calls(const stream_calls&) = delete;
    stream_calls& operator=(const stream_calls&) = delete;

    // One call that reads into `buffer`, or writes `units`, both not empty.
    virtual call_result read(std::span<Unit> buffer) = 0;
    virtual call_result write(std::basic_string_view<Unit> units) = 0;
    // Sleeps before the stream is tried again.
    virtual void wait(std::chrono::milliseconds time) = 0;
};

// A standard handle the process was started without (NULL, or
// INVALID_HANDLE_VALUE, which is also the process's own pseudo-handle):
// every read and write fails as one on a handle that is not valid.
class missing_stream final : public stream_calls<char> {
public:
    call_result read(std::span<char> buffer) override;
    call_result write(std::string_view units) override;
    void wait(std::chrono::milliseconds time) override;
};

[[nodiscard]] bool is_missing_handle(const void* handle) noexcept;

enum class stream_kind { missing, console, file };

// What a standard input handle is: a console when GetConsoleMode succeeds.
[[nodiscard]] stream_kind input_kind(bool missing, bool console_mode) noexcept;

// What a standard output or error handle is. GetConsoleMode needs read
// access, which a console opened for writing alone (cmd's `> CON`) lacks;
// such a handle is a character device that takes a console write of nothing.
// NUL is a character device that takes none, so it stays a file.
[[nodiscard]] stream_kind output_kind(bool missing, bool console_mode, bool character_device,
                                      bool takes_console_write) noexcept;

enum class read_outcome { units, end_of_input, retry, failed };

// A read from a pipe or file. A pipe whose writer has closed it ends the
// input; one in PIPE_NOWAIT mode with nothing in it is tried again.
[[nodiscard]] read_outcome file_read_outcome(const call_result& read) noexcept;

// A read from a console. A read of no characters that Ctrl-C or Ctrl-Break
// cut short (ERROR_OPERATION_ABORTED) is tried again: the console's handler
// is ending the process on a thread of its own, or the process ignores the
// key. Any other read of no characters is the end of the input.
[[nodiscard]] read_outcome console_read_outcome(const call_result& read) noexcept;

// How a stream's reads are taken, and how long to sleep before one that is
// tried again.
struct read_policy {
    read_outcome (*outcome_of)(const call_result& read) noexcept;
    std::chrono::milliseconds retry_wait;
};

// An empty pipe is tried again soon; a console cut short by Ctrl-C gives
// its handler time to end the process.
inline constexpr read_policy file_reads{file_read_outcome, std::chrono::milliseconds{10}};
inline constexpr read_policy console_reads{console_read_outcome, std::chrono::milliseconds{100}};

// A stream's reads as a reader's source.
template <class Unit>
class stream_source final : public unit_source<Unit> {
public:
    // `calls` must outlive this.
    stream_source(stream_calls<Unit>& calls, read_policy policy) : calls_(calls), policy_(policy) {}

    std::ptrdiff_t read_some(std::span<Unit> buffer) override;

    // The error of the read that failed.
    [[nodiscard]] std::uint32_t error() const noexcept { return error_; }

private:
    stream_calls<Unit>& calls_;
    read_policy policy_;
    std::uint32_t error_ = 0;
};

extern template class stream_source<char>;
extern template class stream_source<char16_t>;

// How long to sleep before a write that took nothing is tried again.
inline constexpr std::chrono::milliseconds full_pipe_wait{10};

// Writes every unit, in as many calls as the stream needs; a stream that
// takes nothing (a full pipe in PIPE_NOWAIT mode) is waited for and tried
// again. Returns 0 or the error of the call that failed.
std::uint32_t write_all(stream_calls<char>& calls, std::string_view bytes);

// The same for a console, in UTF-16: when it takes the first half of a
// surrogate pair, it is given the second half next, on its own, so that the
// character is completed before anything else is written.
std::uint32_t write_all(stream_calls<char16_t>& calls, std::u16string_view units);

// What standard output and standard error are, from what the calls found:
// the kind of each handle, whether the two are one file or pipe, and
// whether the console ended the line typed last (Ctrl-Z then Enter). There
// is one console, so two console handles are the same.
[[nodiscard]] output_streams windows_output_streams(stream_kind output, stream_kind error,
                                                    bool same_file, bool typed_line_ended) noexcept;

// Whether a write failed because the pipe's reader has gone: Windows says
// so in three ways (wine in the third).
[[nodiscard]] bool is_closed_pipe_error(std::uint32_t error) noexcept;

// A message of the system's (FormatMessageW's) as the end of a line of the
// program's: without the full stop, spaces and line end it comes with.
[[nodiscard]] std::string_view trim_system_message(std::string_view message) noexcept;

}  // namespace torvikan
