#pragma once

#include <array>
#include <string_view>

namespace torvikan {

// Head of every invite link: the origin of Discord's web application
// (https://discord.com), its authorization path and the first query key. The
// client identifier follows it directly.
inline constexpr std::string_view as1 = "https://discord.com/oauth2/authorize?client_id=";

// What each level's link carries after the client identifier.
inline constexpr std::string_view as2 = "&scope=bot&permissions=7784619969";
inline constexpr std::string_view asn3 = "&scope=bot&permissions=8589934591";
inline constexpr std::string_view asn4 = "&scope=bot&permissions=7784619975";

struct access_level {
    std::string_view label;
    std::string_view tail;
};

// In the order in which the prompt names them. A new row is a new level:
// the prompt and the lookup come from here. The documents' permission tables
// come from its line in tests/fixtures/link_tails.txt, which the unit tests
// hold to this table.
inline constexpr auto access_levels = std::to_array<access_level>({
    {"ADMIN", as2},
    {"NORMAL", asn3},
    {"KICK-BAN", asn4},
});

// The level whose label equals the text exactly, or nullptr.
const access_level* find_access_level(std::string_view text) noexcept;

// An invite link as its pieces, in order: the head, the identifier and the
// level's tail. They point into the identifier and into constants, so a long
// identifier is never copied to write its link.
using invite_link = std::array<std::string_view, 3>;

// The link for the client identifier `ID`, as typed, and `level`.
invite_link compose_invite_link(std::string_view ID, const access_level& level) noexcept;

}  // namespace torvikan
