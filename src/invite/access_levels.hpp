#pragma once

#include <array>
#include <string>
#include <string_view>

namespace torvikan {

// Head of every invite link; the client identifier follows it directly.
inline constexpr std::string_view as1 = "https://discord.com/oauth2/authorize?client_id=";

// Scheme and host of Discord's web application, without a trailing slash:
// the head up to the slash that begins its path, so the two cannot disagree.
inline constexpr std::string_view endpoint_origin =
    as1.substr(0, as1.find('/', as1.find("://") + 3));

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

// The three pieces of an invite link, in order; they point into `id` and
// into constants, so a long identifier is never copied to write its link.
std::array<std::string_view, 3> invite_link_pieces(std::string_view id,
                                                   const access_level& level) noexcept;

std::string compose_invite_link(std::string_view id, const access_level& level);

}  // namespace torvikan
