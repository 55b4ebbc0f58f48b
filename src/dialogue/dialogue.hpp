#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <numeric>
#include <string_view>

#include "console/console.hpp"
#include "invite/access_levels.hpp"

namespace torvikan {

inline constexpr std::string_view id_prompt = "ID: ";

namespace detail {

inline constexpr std::string_view level_separator = "/";
inline constexpr std::string_view prompt_end = ": ";

constexpr std::size_t level_prompt_size() {
    return std::accumulate(
        access_levels.begin(),
        access_levels.end(),
        prompt_end.size() + level_separator.size() * (access_levels.size() - 1),
        [](std::size_t size, const access_level& level) { return size + level.label.size(); });
}

// The labels in table order, so that the prompt names every level there is,
// in the order of the table, and nothing else.
constexpr std::array<char, level_prompt_size()> compose_level_prompt() {
    std::array<char, level_prompt_size()> text{};
    auto out = text.begin();
    for (const access_level& level : access_levels) {
        if (out != text.begin()) {
            out = std::ranges::copy(level_separator, out).out;
        }
        out = std::ranges::copy(level.label, out).out;
    }
    std::ranges::copy(prompt_end, out);
    return text;
}

inline constexpr std::array<char, level_prompt_size()> level_prompt_text = compose_level_prompt();

}  // namespace detail

inline constexpr std::string_view level_prompt{detail::level_prompt_text.data(),
                                               detail::level_prompt_text.size()};

enum class dialogue_end { input_ended, read_failed, write_failed };

// Runs cycles until input ends or a read or write fails, and says which.
dialogue_end run_cycles(console& io);

}  // namespace torvikan
