#include "invite/access_levels.hpp"

#include <algorithm>

namespace torvikan {

const access_level* find_access_level(std::string_view text) noexcept {
    const auto found = std::ranges::find(access_levels, text, &access_level::label);
    return found == access_levels.end() ? nullptr : &*found;
}

invite_link compose_invite_link(std::string_view ID, const access_level& level) noexcept {
    return {as1, ID, level.tail};
}

}  // namespace torvikan
