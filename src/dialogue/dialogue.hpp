#pragma once

#include <string_view>

#include "console/console.hpp"

namespace torvikan {

inline constexpr std::string_view id_prompt = "ID: ";
inline constexpr std::string_view level_prompt = "ADMIN/NORMAL/KICK-BAN: ";

enum class dialogue_end { input_ended, read_failed, write_failed };

// Runs cycles until input ends or a read or write fails, and says which.
dialogue_end run_dialogue(console& io);

}  // namespace torvikan
