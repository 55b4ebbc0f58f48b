#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/windows/stream_calls.hpp"

namespace torvikan {

// The calls on a Windows stream, scripted: each call takes the next of
// `results`; once they run out, a read finds the end of the input and a
// write takes up to `most_taken` units. Records what every write was given
// and took, and every wait.
template <class Unit>
struct scripted_stream final : stream_calls<Unit> {
    std::deque<call_result> results;
    std::size_t most_taken = SIZE_MAX;
    std::vector<std::basic_string<Unit>> offered;
    std::vector<std::basic_string<Unit>> taken;
    std::vector<std::chrono::milliseconds> waits;

    call_result read(std::span<Unit> buffer) override {
        const call_result result = next({true, 0, 0});
        std::fill_n(buffer.begin(), std::min(result.count, buffer.size()), Unit{'x'});
        return result;
    }

    call_result write(std::basic_string_view<Unit> units) override {
        offered.emplace_back(units);
        const call_result result = next({true, std::min(units.size(), most_taken), 0});
        if (result.succeeded) {
            taken.emplace_back(units.substr(0, std::min(result.count, units.size())));
        }
        return result;
    }

    void wait(std::chrono::milliseconds time) override { waits.push_back(time); }

    [[nodiscard]] std::basic_string<Unit> all_taken() const {
        std::basic_string<Unit> all;
        for (const auto& units : taken) {
            all += units;
        }
        return all;
    }

private:
    call_result next(call_result otherwise) {
        if (results.empty()) {
            return otherwise;
        }
        const call_result result = results.front();
        results.pop_front();
        return result;
    }
};

}  // namespace torvikan
