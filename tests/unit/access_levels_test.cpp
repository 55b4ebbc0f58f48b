#include "invite/access_levels.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace torvikan {
namespace {

using namespace std::string_literals;

const std::string head = "https://discord.com/oauth2/authorize?client_id=";

struct link_case {
    std::string type;
    std::string id;
    std::optional<std::string> link;  // nullopt: the label names no level
};

// Names the case in test listings, with unprintable bytes escaped.
void PrintTo(const link_case& c, std::ostream* out) {
    for (const std::string* text : {&c.type, &c.id}) {
        *out << '[';
        for (const char byte : *text) {
            const auto code = static_cast<unsigned char>(byte);
            if (code >= 0x20 && code < 0x7F) {
                *out << byte;
            } else {
                *out << "\\x"
                     << "0123456789abcdef"[code >> 4] << "0123456789abcdef"[code & 15];
            }
        }
        *out << ']';
    }
}

class invite_link : public testing::TestWithParam<link_case> {};

TEST_P(invite_link, is_composed_from_head_identifier_and_the_levels_tail) {
    const link_case& c = GetParam();
    const access_level* level = find_access_level(c.type);
    if (!c.link) {
        EXPECT_EQ(level, nullptr);
        return;
    }
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(compose_invite_link(c.id, *level), *c.link);
}

INSTANTIATE_TEST_SUITE_P(
    labels_and_identifiers, invite_link,
    testing::Values(
        link_case{"ADMIN", "42", head + "42&scope=bot&permissions=7784619969"},
        link_case{"NORMAL", "42", head + "42&scope=bot&permissions=8589934591"},
        link_case{"KICK-BAN", "42", head + "42&scope=bot&permissions=7784619975"},
        link_case{"ADMIN", "", head + "&scope=bot&permissions=7784619969"},
        link_case{"NORMAL",
                  "1234567890123456789",
                  head + "1234567890123456789&scope=bot&permissions=8589934591"},
        link_case{"KICK-BAN", "a&b=c #d", head + "a&b=c #d&scope=bot&permissions=7784619975"},
        link_case{"ADMIN", " \t42 ", head + " \t42 &scope=bot&permissions=7784619969"},
        link_case{"ADMIN", "bøt\xff\0x"s, head + "bøt\xff\0x&scope=bot&permissions=7784619969"s},
        link_case{"admin", "42", std::nullopt}, link_case{"Admin", "42", std::nullopt},
        link_case{" ADMIN", "42", std::nullopt}, link_case{"ADMIN ", "42", std::nullopt},
        link_case{"ADMIN\r", "42", std::nullopt}, link_case{"ADMI", "42", std::nullopt},
        link_case{"ADMINS", "42", std::nullopt}, link_case{"normal", "42", std::nullopt},
        link_case{"KICK BAN", "42", std::nullopt}, link_case{"KICK_BAN", "42", std::nullopt},
        link_case{"KICK\u2010BAN", "42", std::nullopt},  // hyphen
        link_case{"KICK\u2013BAN", "42", std::nullopt},  // en dash
        link_case{"KICK\u2212BAN", "42", std::nullopt},  // minus sign
        link_case{"ADMIN/NORMAL/KICK-BAN", "42", std::nullopt},
        link_case{"ADMIN\0"s, "42", std::nullopt}, link_case{"", "42", std::nullopt}));

TEST(access_levels, are_in_prompt_order_with_33_bit_permission_values) {
    ASSERT_EQ(access_levels.size(), 3U);
    EXPECT_EQ(access_levels[0].label, "ADMIN");
    EXPECT_EQ(access_levels[1].label, "NORMAL");
    EXPECT_EQ(access_levels[2].label, "KICK-BAN");
    EXPECT_EQ(permission_value(access_levels[0]), 7784619969U);
    EXPECT_EQ(permission_value(access_levels[1]), (std::uint64_t{1} << 33) - 1);
    // KICK-BAN is ADMIN plus kicking (bit 1) and banning (bit 2) members.
    EXPECT_EQ(permission_value(access_levels[2]), permission_value(access_levels[0]) | 0b110U);
}

TEST(access_levels, are_found_as_the_rows_of_the_table) {
    for (const access_level& level : access_levels) {
        EXPECT_EQ(find_access_level(level.label), &level);
    }
}

}  // namespace
}  // namespace torvikan
