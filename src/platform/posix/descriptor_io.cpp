// Reading and writing the process's file descriptors, straight, with no
// stdio buffer in between.
#include "platform/posix/descriptor_io.hpp"

#include <sys/select.h>
#include <unistd.h>

#include <array>
#include <cerrno>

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

// Writes the iovecs, continuing partial and interrupted writes. Returns 0
// or the errno of the failure.
int write_batch(int fd, iovec* next, int count, vector_write writev_call) {
    while (count > 0) {
        const ssize_t written = writev_call(fd, next, count);
        if (written == 0) {  // every piece left is non-empty: it would take nothing for ever
            return ENOSPC;
        }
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
int write_all(int fd, std::initializer_list<std::string_view> pieces, vector_write writev_call) {
    std::array<iovec, batch_pieces> batch{};
    int count = 0;
    for (const std::string_view piece : pieces) {
        if (piece.empty()) {
            continue;
        }
        if (count == static_cast<int>(batch.size())) {
            if (const int error = write_batch(fd, batch.data(), count, writev_call)) {
                return error;
            }
            count = 0;
        }
        batch[static_cast<std::size_t>(count++)] =
            iovec{const_cast<char*>(piece.data()), piece.size()};
    }
    return write_batch(fd, batch.data(), count, writev_call);
}

std::ptrdiff_t descriptor_source::read_some(std::span<char> buffer) {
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

}  // namespace torvikan
