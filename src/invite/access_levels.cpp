#include "invite/access_levels.hpp"

#include <algorithm>
#include <cstddef>

#include "invite/permission_flags.hpp"

namespace torvikan {
namespace {

// permission_value reads the digits that follow tail_prefix.
constexpr bool is_prefix_and_digits(const access_level& level) {
    if (!level.tail.starts_with(tail_prefix)) {
        return false;
    }
    const std::string_view digits = level.tail.substr(tail_prefix.size());
    return !digits.empty() &&
           std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; });
}

static_assert(std::ranges::all_of(access_levels, is_prefix_and_digits),
              "every tail in access_levels must be tail_prefix followed by the digits of "
              "its permission value; a new scope goes into tail_prefix and every tail alike");

// Every bit that a level's value sets must name a flag of permission_flags,
// whose names the README's and the manual page's tables print. A bit that
// names none stops the build here, with the bit as the template argument of
// permission_bit_without_a_flag_name in the compiler's message.
constexpr std::size_t no_unnamed_bit = 64;

constexpr std::size_t first_unnamed_bit() {
    for (const access_level& level : access_levels) {
        if (!is_prefix_and_digits(level)) {
            continue;  // the check above stops the build, and there is no value to read
        }
        const std::uint64_t value = permission_value(level);
        for (std::size_t bit = 0; bit < no_unnamed_bit; ++bit) {
            if (((value >> bit) & 1U) != 0 && !names_a_flag(bit)) {
                return bit;
            }
        }
    }
    return no_unnamed_bit;
}

template <std::size_t bit>
struct permission_bit_without_a_flag_name {
    static_assert(bit == no_unnamed_bit,
                  "a level's permission value sets this bit, and permission_flags in "
                  "src/invite/permission_flags.hpp names no flag for it");
    static constexpr bool checked = true;
};
static_assert(permission_bit_without_a_flag_name<first_unnamed_bit()>::checked);

}  // namespace

const access_level* find_access_level(std::string_view text) noexcept {
    const auto found = std::ranges::find(access_levels, text, &access_level::label);
    return found == access_levels.end() ? nullptr : &*found;
}

std::array<std::string_view, 3> invite_link_pieces(std::string_view id,
                                                   const access_level& level) noexcept {
    return {as1, id, level.tail};
}

std::string compose_invite_link(std::string_view id, const access_level& level) {
    std::string link;
    for (const std::string_view piece : invite_link_pieces(id, level)) {
        link += piece;
    }
    return link;
}

}  // namespace torvikan
