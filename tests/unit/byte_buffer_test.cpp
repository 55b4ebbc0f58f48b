/*
 * Checks that byte_buffer keeps its contents while it grows, shrinks, is reused or fails to grow.
 * Bytes enter either through append or by filling the span from free_tail and then calling commit,
 * and are read back through view.
 */
#include "console/byte_buffer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <new>
#include <string>

namespace torvikan {
namespace {

// Past glibc's threshold for mapping a block on its own, so growth goes
// through the kernel's page moving as well as the heap.
constexpr std::size_t large = std::size_t{4} << 20;

std::string pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        // The letters repeat every 23 bytes, a period that shares no factor with a power of two,
        // so a block moved by a whole page would show.
        bytes[i] = static_cast<char>('a' + i % 23);
    }
    return bytes;
}

TEST(byte_buffer, keeps_every_byte_while_it_grows) {
    const std::string expected = pattern(large);
    byte_buffer buffer;
    for (std::size_t at = 0; at < expected.size();) {
        const std::size_t count = std::min<std::size_t>(4093, expected.size() - at);
        const std::span<char> tail = buffer.free_tail(count);
        ASSERT_GE(tail.size(), count);
        std::copy_n(expected.data() + at, count, tail.data());
        // The tail may be longer than asked for, so just the bytes written are committed.
        buffer.commit(count);
        at += count;
    }
    EXPECT_EQ(buffer.view(), expected);
}

TEST(byte_buffer, append_truncate_clear_and_assign) {
    byte_buffer buffer;
    EXPECT_TRUE(buffer.empty());
    buffer.append("ADMIN");
    buffer.append("");
    buffer.append(std::string(1000, 'x'));
    EXPECT_EQ(buffer.view(), "ADMIN" + std::string(1000, 'x'));
    buffer.truncate(3);
    EXPECT_EQ(buffer.view(), "ADM");
    buffer.clear();
    EXPECT_TRUE(buffer.empty());
    buffer.append("KICK-BAN");
    EXPECT_EQ(buffer.view(), "KICK-BAN");
}

TEST(byte_buffer, throws_bad_alloc_and_keeps_its_bytes_when_it_cannot_grow) {
    byte_buffer buffer;
    buffer.append("42");
    // Added to the 2 bytes held, these sizes wrap to 1 and 0, so a plain sum would pass for a
    // small request.
    EXPECT_THROW(buffer.free_tail(std::numeric_limits<std::size_t>::max()), std::bad_alloc);
    EXPECT_THROW(buffer.free_tail(std::numeric_limits<std::size_t>::max() - 1), std::bad_alloc);
    EXPECT_EQ(buffer.view(), "42");
    buffer.append("7");
    EXPECT_EQ(buffer.view(), "427");
}

}  // namespace
}  // namespace torvikan
