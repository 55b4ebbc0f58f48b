#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <iterator>
#include <string>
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
        begin_output_write();
        error_ = write_all(STDOUT_FILENO, pieces);
        end_output_write(leaves_line_open(pieces));
        return error_ == 0;
    }

    read_status read_line(byte_buffer& answer) override {
        const read_status status = input_.read_line_within_memory(answer);
        if (status == read_status::failed) {
            error_ = input_.out_of_memory() ? ENOMEM : stdin_.error();
        }
        if (status == read_status::line) {
            end_typed_line();
        }
        return status;
    }

    // libstdc++ and libc++ both sleep with nanosleep, again for the time
    // left after a signal handler cuts it short, so the pause is never
    // shorter than a second.
    void pause_one_second() override { std::this_thread::sleep_for(std::chrono::seconds{1}); }

    [[nodiscard]] std::string failure_reason() const override { return std::strerror(error_); }

    // A terminal leaves the cursor where the input ended: after the prompt.
    [[nodiscard]] output_streams outputs() const override { return posix_output_streams(); }

private:
    static bool leaves_line_open(std::initializer_list<std::string_view> pieces) {
        for (auto piece = std::rbegin(pieces); piece != std::rend(pieces); ++piece) {
            if (!piece->empty()) {
                return piece->back() != '\n';
            }
        }
        return false;
    }

    // An answer typed on a terminal ends the line there with its line end.
    // One ended by Ctrl-D, twice, after the last character leaves the cursor
    // after it: a line end written here takes its place, as if the user had
    // typed one. A file or pipe gets nothing: what the program writes there
    // stays as it was.
    void end_typed_line() {
        if (!input_.terminator().empty()) {
            note_typed_line_end();
        } else if (is_terminal(STDIN_FILENO) && is_terminal(STDOUT_FILENO)) {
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
