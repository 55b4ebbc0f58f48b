#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>
#include <span>
#include <string>
#include <utility>

#include "console/unit_source.hpp"

namespace torvikan {

// Hands out the chunks one per read, as a pipe, a terminal or a console
// would: a chunk, or as much of it as the buffer holds. An empty chunk is a
// read that finds the end of the input, as Ctrl-D on a terminal; an empty
// deque is the end of the input for good, unless `fails_at_end` is set.
template <class Char>
struct scripted_reads final : unit_source<Char> {
    scripted_reads(std::deque<std::basic_string<Char>> script, bool fail_at_end = false)
        : chunks(std::move(script)), fails_at_end(fail_at_end) {}

    std::deque<std::basic_string<Char>> chunks;
    bool fails_at_end = false;
    int reads = 0;

    std::ptrdiff_t read_some(std::span<Char> buffer) override {
        ++reads;
        if (chunks.empty()) {
            return fails_at_end ? -1 : 0;
        }
        std::basic_string<Char>& chunk = chunks.front();
        const std::size_t count = std::min(buffer.size(), chunk.size());
        std::copy_n(chunk.begin(), count, buffer.begin());
        chunk.erase(0, count);
        if (chunk.empty()) {
            chunks.pop_front();
        }
        return static_cast<std::ptrdiff_t>(count);
    }
};

}  // namespace torvikan
