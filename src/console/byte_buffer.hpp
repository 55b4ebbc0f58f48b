#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace torvikan {

// A growable run of bytes that owns its storage: one answer, or bytes read
// ahead of it. Storage comes from malloc and grows with realloc, which for a
// large block asks the kernel to move its pages (mremap) rather than copy
// them, so a huge answer is never copied while it grows. Neither copyable
// nor movable: each answer has exactly one owner.
//
// Growing throws std::bad_alloc when memory runs out; the stored bytes are
// then left as they were.
class byte_buffer {
public:
    byte_buffer() noexcept = default;
    byte_buffer(const byte_buffer&) = delete;
    byte_buffer& operator=(const byte_buffer&) = delete;
    ~byte_buffer();

    [[nodiscard]] std::string_view view() const noexcept { return {data_, size_}; }
    [[nodiscard]] std::size_t size() const noexcept { return size_; }
    [[nodiscard]] bool empty() const noexcept { return size_ == 0; }

    void clear() noexcept { size_ = 0; }
    void append(std::string_view bytes);

    // Keeps the first `size` bytes; `size` is at most size().
    void truncate(std::size_t size) noexcept;

    // The storage after the stored bytes, at least `count` bytes of it, for
    // the caller to fill; commit(n) then keeps the first n of them.
    std::span<char> free_tail(std::size_t count);
    void commit(std::size_t count) noexcept;

private:
    void reserve(std::size_t capacity);

    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace torvikan
