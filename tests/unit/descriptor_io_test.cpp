#include "platform/posix/descriptor_io.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>
#include <string_view>
#include <thread>

namespace torvikan {
namespace {

// A pipe whose reader takes everything on a thread of its own.
class pipe_reader {
public:
    pipe_reader() {
        EXPECT_EQ(::pipe(ends_.data()), 0);
        reader_ = std::thread([this] {
            std::array<char, 4096> buffer{};
            for (ssize_t count = 0; (count = ::read(ends_[0], buffer.data(), buffer.size())) > 0;) {
                received_.append(buffer.data(), static_cast<std::size_t>(count));
            }
        });
    }
    pipe_reader(const pipe_reader&) = delete;
    pipe_reader& operator=(const pipe_reader&) = delete;
    ~pipe_reader() {
        close_writer();
        if (reader_.joinable()) {
            reader_.join();
        }
        ::close(ends_[0]);
    }

    [[nodiscard]] int writer() const { return ends_[1]; }

    // Everything written, once the writer is closed.
    std::string received() {
        close_writer();
        reader_.join();
        return received_;
    }

private:
    void close_writer() {
        if (ends_[1] >= 0) {
            ::close(ends_[1]);
            ends_[1] = -1;
        }
    }

    std::array<int, 2> ends_{-1, -1};
    std::thread reader_;
    std::string received_;
};

TEST(write_all, writes_more_pieces_than_one_writev_takes_in_order) {
    const std::string big(200 * 1024, 'x');  // more than a pipe holds: partial writes
    pipe_reader pipe;
    ASSERT_EQ(
        write_all(
            pipe.writer(),
            {"1", "", "2", "3", big, "4", "", "5", "6", "7", "8", "9", "10", "", "11", big, "12"}),
        0);
    EXPECT_EQ(pipe.received(), "123" + big + "45678910" + "11" + big + "12");
}

TEST(write_all, reports_the_errno_of_a_failed_write) {
    pipe_reader pipe;
    const int closed = ::dup(pipe.writer());
    ASSERT_GE(closed, 0);
    ::close(closed);
    EXPECT_EQ(write_all(closed, {"a", "b"}), EBADF);
}

// A file system that accepts nothing: a write takes no byte of a request
// that is not empty. Were it called again, it would fail with EIO rather
// than let a test that tries again for ever hang.
int writes_offered = 0;
ssize_t take_nothing(int /*fd*/, const iovec* /*pieces*/, int /*count*/) {
    if (++writes_offered > 1) {
        errno = EIO;
        return -1;
    }
    return 0;
}

TEST(write_all, fails_as_a_full_device_when_a_write_takes_nothing) {
    writes_offered = 0;
    EXPECT_EQ(write_all(STDOUT_FILENO, {"ID: "}, take_nothing), ENOSPC);
    EXPECT_EQ(writes_offered, 1);
}

}  // namespace
}  // namespace torvikan
