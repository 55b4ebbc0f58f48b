#include "dialogue/posix_console.hpp"

#include <poll.h>
#include <sys/uio.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "dialogue/dialogue.hpp"

namespace torvikan {
namespace {

constexpr std::size_t max_pieces = 8;

// A descriptor left in non-blocking mode by whoever opened it would make an
// empty or full pipe look like a failure. After EAGAIN this waits until the
// descriptor is ready, and says whether to try again.
bool ready_after_eagain(int fd, short events) {
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
        return false;
    }
    pollfd request{fd, events, 0};
    return ::poll(&request, 1, -1) >= 0 || errno == EINTR;
}

// Writes all the pieces to `fd` with as few system calls as the kernel
// allows, continuing partial and interrupted writes. Returns 0 or the errno
// of the failure.
int write_all(int fd, std::initializer_list<std::string_view> pieces) {
    std::array<iovec, max_pieces> vector{};
    int count = 0;
    for (const std::string_view piece : pieces) {
        if (!piece.empty()) {
            vector.at(static_cast<std::size_t>(count++)) =
                iovec{const_cast<char*>(piece.data()), piece.size()};
        }
    }
    iovec* next = vector.data();
    while (count > 0) {
        const ssize_t written = ::writev(fd, next, count);
        if (written < 0) {
            if (errno == EINTR || ready_after_eagain(fd, POLLOUT)) {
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

posix_console::posix_console()
    : input_([this](std::span<char> buffer) -> std::ptrdiff_t {
          for (;;) {
              const ssize_t count = ::read(STDIN_FILENO, buffer.data(), buffer.size());
              if (count >= 0) {
                  return count;
              }
              if (errno != EINTR && !ready_after_eagain(STDIN_FILENO, POLLIN)) {
                  error_ = errno;
                  return -1;
              }
          }
      }) {}

bool posix_console::write(std::initializer_list<std::string_view> pieces) {
    error_ = write_all(STDOUT_FILENO, pieces);
    return error_ == 0;
}

read_status posix_console::read_line(byte_buffer& answer) { return input_.read_line(answer); }

void posix_console::pause_one_second() {
    timespec deadline{};
    ::clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += 1;
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

namespace {

// Runs the dialogue on the standard streams and reports how it ended; the
// console is gone, and its buffers freed, when this returns.
int run_and_report() {
    posix_console io;
    const dialogue_end end = run_dialogue(io);
    // A diagnostic that cannot be written has nowhere else to go.
    write_all(STDERR_FILENO,
              {stop_message(end, ::isatty(STDERR_FILENO) == 1, std::strerror(io.error()))});
    return EXIT_FAILURE;
}

}  // namespace

void run_dialogue() {
    // A reader that goes away must surface as a failed write that is
    // reported, not as a silent death by SIGPIPE. Ignoring a valid signal
    // cannot fail.
    static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
    std::exit(run_and_report());
}

}  // namespace torvikan
