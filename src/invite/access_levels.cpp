#include "invite/access_levels.hpp"

#include <algorithm>

namespace torvikan {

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
