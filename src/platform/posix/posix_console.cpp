#include <sys/select.h>
#include <sys/uio.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <new>
#include <string>

#include "console/line_reader.hpp"
#include "platform/posix/descriptor_writer.hpp"
#include "platform/system_console.hpp"

namespace torvikan {
namespace {

// More than any write of the dialogue has, and far below IOV_MAX.
constexpr std::size_t batch_pieces = 8;

enum class readiness { input, output };

// A descriptor left in non-blocking mode by whoever opened it would make an
// empty or full pipe look like a failure. After EAGAIN this waits until the
// descriptor is ready, and says whether to try again. select() rather than
// poll(): macOS's poll() fails at once on a terminal. Descriptors 0 and 1
// are always below FD_SETSIZE.
bool ready_after_eagain(int fd, readiness wanted) {
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
        return false;
    }
    fd_set descriptors;
    FD_ZERO(&descriptors);
    FD_SET(fd, &descriptors);
    fd_set* const readable = wanted == readiness::input ? &descriptors : nullptr;
    fd_set* const writable = wanted == readiness::output ? &descriptors : nullptr;
    return ::select(fd + 1, readable, writable, nullptr, nullptr) >= 0 || errno == EINTR;
}

// The monotonic clock, which no change of the system's time moves.
std::chrono::nanoseconds monotonic_now() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::chrono::seconds{now.tv_sec} + std::chrono::nanoseconds{now.tv_nsec};
}

// Writes the iovecs, continuing partial and interrupted writes. Returns 0
// or the errno of the failure.
int write_vector(int fd, iovec* next, int count) {
    while (count > 0) {
        const ssize_t written = ::writev(fd, next, count);
        if (written < 0) {
            if (errno == EINTR || ready_after_eagain(fd, readiness::output)) {
                continue;
            }
            return errno;
        }
        auto left = static_cast<std::size_t>(written);
        while (count > 0 && left >= next->iov_len) {
            left -= next->iov_len;
            ++next;
            --count;
        }
        if (count > 0) {
            next->iov_base = static_cast<char*>(next->iov_base) + left;
            next->iov_len -= left;
        }
    }
    return 0;
}

}  // namespace

// The pieces go out in batches of up to `batch_pieces`, each batch in one
// writev where the kernel takes it whole.
int write_all(int fd, std::initializer_list<std::string_view> pieces) {
    std::array<iovec, batch_pieces> batch{};
    int count = 0;
    for (const std::string_view piece : pieces) {
        if (piece.empty()) {
            continue;
        }
        if (count == static_cast<int>(batch.size())) {
            if (const int error = write_vector(fd, batch.data(), count)) {
                return error;
            }
            count = 0;
        }
        batch[static_cast<std::size_t>(count++)] =
            iovec{const_cast<char*>(piece.data()), piece.size()};
    }
    return write_vector(fd, batch.data(), count);
}

namespace {

// Standard input as the descriptor delivers it, continuing interrupted reads.
class descriptor_source final : public byte_source {
public:
    std::ptrdiff_t read_some(std::span<char> buffer) override {
        for (;;) {
            const ssize_t count = ::read(STDIN_FILENO, buffer.data(), buffer.size());
            if (count >= 0) {
                return count;
            }
            if (errno != EINTR && !ready_after_eagain(STDIN_FILENO, readiness::input)) {
                error_ = errno;
                return -1;
            }
        }
    }

    // errno of the read that failed.
    [[nodiscard]] int error() const noexcept { return error_; }

private:
    int error_ = 0;
};

// The console on file descriptors 0 and 1 and the monotonic clock. Writes
// go straight to the descriptor, so every prompt and line is visible as soon
// as it is written.
class posix_console final : public system_console {
public:
    bool write(std::initializer_list<std::string_view> pieces) override {
        error_ = write_all(STDOUT_FILENO, pieces);
        return error_ == 0;
    }

    read_status read_line(byte_buffer& answer) override {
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

    // A signal may end a sleep early; the next sleeps what is left, so the
    // pause is never shorter than a second.
    void pause_one_second() override {
        using std::chrono::nanoseconds;
        using std::chrono::seconds;
        const nanoseconds deadline = monotonic_now() + seconds{1};
        for (nanoseconds left = seconds{1}; left > nanoseconds::zero();
             left = deadline - monotonic_now()) {
            const auto whole = std::chrono::duration_cast<seconds>(left);
            const timespec wait{static_cast<std::time_t>(whole.count()),
                                static_cast<long>((left - whole).count())};
            ::nanosleep(&wait, nullptr);
        }
    }

    [[nodiscard]] std::string failure_reason() const override { return std::strerror(error_); }

    // A terminal leaves the cursor where the input ended: after the prompt,
    // or after what was typed before Ctrl-D.
    [[nodiscard]] bool stop_needs_fresh_line() const override {
        return ::isatty(STDERR_FILENO) == 1;
    }

private:
    descriptor_source stdin_;
    line_reader input_{stdin_};
    int error_ = 0;  // errno of the read or write that failed
};

}  // namespace

std::unique_ptr<system_console> open_system_console() { return std::make_unique<posix_console>(); }

void write_error(std::string_view message) {
    static_cast<void>(write_all(STDERR_FILENO, {message}));
}

}  // namespace torvikan
