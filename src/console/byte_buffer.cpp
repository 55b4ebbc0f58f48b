/*
 * Fills one heap block that grows on demand: append takes room from free_tail, which alone calls
 * reserve, then copies and commits.
 */
#include "console/byte_buffer.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace torvikan {

byte_buffer::~byte_buffer() { std::free(data_); }

void byte_buffer::append(std::string_view bytes) {
    // An empty view may hold a null pointer, which memcpy must not be given.
    if (bytes.empty()) {
        return;
    }
    const std::span<char> tail = free_tail(bytes.size());
    std::memcpy(tail.data(), bytes.data(), bytes.size());
    commit(bytes.size());
}

void byte_buffer::truncate(std::size_t size) noexcept { size_ = size; }

std::span<char> byte_buffer::free_tail(std::size_t count) {
    if (capacity_ - size_ < count) {
        constexpr std::size_t largest = std::numeric_limits<std::size_t>::max() / 2;
        // Tested before the arithmetic below, so neither size_ + count nor capacity_ * 2 can wrap.
        if (count > largest - size_ || capacity_ > largest) {
            throw std::bad_alloc();
        }
        // Doubling keeps the number of reallocations logarithmic.
        reserve(std::max(capacity_ * 2, size_ + count));
    }
    return {data_ + size_, capacity_ - size_};
}

void byte_buffer::commit(std::size_t count) noexcept { size_ += count; }

void byte_buffer::reserve(std::size_t capacity) {
    // A failed realloc leaves the old block allocated, so data_ keeps it until the check passes.
    void* grown = std::realloc(data_, capacity);
    if (grown == nullptr) {
        throw std::bad_alloc();
    }
    data_ = static_cast<char*>(grown);
    capacity_ = capacity;
}

}  // namespace torvikan
