#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>
#include <string>
#include <thread>

#include "console/line_reader.hpp"
#include "platform/posix/descriptor_io.hpp"
#include "platform/posix/process.hpp"
#include "platform/system_console.hpp"

namespace torvikan {
namespace {

// Whether the two descriptors are one terminal, file or pipe. A terminal
// (any character device) is known by its device number, which every name
// and every opening of it shares.
bool same_stream(int first, int second) {
    struct stat one {};
    struct stat other {};
    if (::fstat(first, &one) != 0 || ::fstat(second, &other) != 0) {
        return false;
    }
    if (S_ISCHR(one.st_mode) && S_ISCHR(other.st_mode)) {
        return one.st_rdev == other.st_rdev;
    }
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// The console on file descriptors 0 and 1. Writes go straight to the
// descriptor, so every prompt and line is visible as soon as it is written.
class posix_console final : public system_console {
public:
    bool write(std::initializer_list<std::string_view> pieces) override {
        error_ = write_all(STDOUT_FILENO, pieces);
        return error_ == 0;
    }

    read_status read_line(byte_buffer& answer) override {
        const waiting_at_prompt waiting;
        try {
            const read_status status = input_.read_line(answer);
            if (status == read_status::failed) {
                error_ = stdin_.error();
            }
            return status;
        } catch (const std::bad_alloc&) {
            // An answer too long to hold fails its read like any other error.
            error_ = ENOMEM;
            return read_status::failed;
        }
    }

    // libstdc++ and libc++ both sleep with nanosleep, again for the time
    // left after a signal handler cuts it short, so the pause is never
    // shorter than a second.
    void pause_one_second() override { std::this_thread::sleep_for(std::chrono::seconds{1}); }

    [[nodiscard]] std::string failure_reason() const override { return std::strerror(error_); }

    // A terminal leaves the cursor where the input ended, after the prompt
    // or after what was typed before Ctrl-D: it never ends the line itself.
    [[nodiscard]] output_streams outputs() const override {
        return {.output_on_terminal = ::isatty(STDOUT_FILENO) == 1,
                .error_is_output = same_stream(STDOUT_FILENO, STDERR_FILENO)};
    }

private:
    descriptor_source stdin_;
    line_reader input_{stdin_};
    int error_ = 0;  // errno of the read or write that failed
};

}  // namespace

std::unique_ptr<system_console> open_system_console() { return std::make_unique<posix_console>(); }

void write_error(std::initializer_list<std::string_view> pieces) {
    static_cast<void>(write_all(STDERR_FILENO, pieces));
}

}  // namespace torvikan
