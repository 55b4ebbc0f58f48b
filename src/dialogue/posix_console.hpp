#pragma once

#include <initializer_list>
#include <string_view>

#include "dialogue/console.hpp"
#include "dialogue/line_reader.hpp"

namespace torvikan {

// The console of the running program: standard input, standard output and
// the monotonic clock. Writes go straight to the file descriptor, so every
// prompt and line is visible as soon as it is written.
class posix_console final : public console {
public:
    posix_console();

    bool write(std::initializer_list<std::string_view> pieces) override;
    read_status read_line(byte_buffer& answer) override;
    void pause_one_second() override;

    // The errno of the read or write that failed.
    [[nodiscard]] int error() const noexcept { return error_; }

private:
    line_reader input_;
    int error_ = 0;
};

}  // namespace torvikan
