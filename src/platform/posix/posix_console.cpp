#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>
#include <thread>

#include "console/line_reader.hpp"
#include "platform/posix/descriptor_io.hpp"
#include "platform/posix/process.hpp"
#include "platform/system_console.hpp"

namespace torvikan {
namespace {

// The console on file descriptors 0 and 1. Writes go straight to the
// descriptor, so every prompt and line is visible as soon as it is written.
class posix_console final : public system_console {
public:
    bool write(std::initializer_list<std::string_view> pieces) override {
        error_ = write_all(STDOUT_FILENO, pieces);
        return error_ == 0;
    }

    read_status read_line(byte_buffer& answer) override {
        const read_status status = input_.read_line_within_memory(answer);
        if (status == read_status::failed) {
            error_ = input_.out_of_memory() ? ENOMEM : stdin_.error();
        }
        if (status == read_status::line && input_.terminator().empty()) {
            end_unterminated_answer();
        }
        return status;
    }

    // libstdc++ and libc++ both sleep with nanosleep, again for the time
    // left after a signal handler cuts it short, so the pause is never
    // shorter than a second.
    void pause_one_second() override { std::this_thread::sleep_for(std::chrono::seconds{1}); }

    [[nodiscard]] std::string_view failure_reason() override { return std::strerror(error_); }

    [[nodiscard]] bool reader_gone() const override { return error_ == EPIPE; }

    // A terminal leaves the cursor where the input ended: after the prompt.
    [[nodiscard]] output_streams outputs() const override { return posix_output_streams(); }

private:
    // An answer typed on a terminal ends the line there with its line end;
    // one ended by Ctrl-D, twice, after its last character leaves the cursor
    // after it. A line end written here takes the place of the one the user
    // did not type. A file or pipe gets nothing: what the program writes
    // there stays as it was.
    void end_unterminated_answer() {
        if (is_terminal(STDIN_FILENO) && is_terminal(STDOUT_FILENO)) {
            // Were it to fail, so does the next write, which says so.
            static_cast<void>(write({"\n"}));
        }
    }

    descriptor_source stdin_;
    line_reader input_{stdin_};
    int error_ = 0;  // errno of the read or write that failed
};

}  // namespace

system_console& open_system_console() {
    static posix_console console;
    return console;
}

void write_error(std::initializer_list<std::string_view> pieces) {
    static_cast<void>(write_all(STDERR_FILENO, pieces));
}

}  // namespace torvikan
