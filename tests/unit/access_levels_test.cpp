/*
 * Checks the table of access levels, the lookup by label and the invite link composed from an
 * identifier and a level's tail. Expected labels, heads and tails come through the fixtures
 * helpers, not from the table under test. The parameterised cases go from a label through the
 * lookup to the finished link; the tests after them check the table itself, down to the permission
 * number that ends each tail.
 */
#include "invite/access_levels.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "fixtures.hpp"
#include "whole_text.hpp"

namespace torvikan {
namespace {

using namespace std::string_literals;

struct link_case {
    std::string type;
    std::string id;
    bool names_a_level;  // the link is then the head, the id and that level's tail
};

// Names the case in test listings, with unprintable bytes escaped.
void PrintTo(const link_case& c, std::ostream* out) {
    for (const std::string* text : {&c.type, &c.id}) {
        *out << '[';
        for (const char byte : *text) {
            // Plain char may be signed, so a byte such as 0xF8 must become 248 before it is
            // compared and shifted; as a negative number it would index outside the digit string.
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

class invite_link_case : public testing::TestWithParam<link_case> {};

TEST_P(invite_link_case, is_composed_from_head_identifier_and_the_levels_tail) {
    const link_case& c = GetParam();
    const access_level* level = find_access_level(c.type);
    if (!c.names_a_level) {
        EXPECT_EQ(level, nullptr);
        return;
    }
    ASSERT_NE(level, nullptr);
    const invite_link link = compose_invite_link(c.id, *level);
    EXPECT_EQ(joined(link), fixtures::read("link_head.txt") + c.id + fixtures::tail_of(c.type));
    // The identifier's piece is the answer itself, not a copy of it.
    EXPECT_EQ(link[1].data(), c.id.data());
}

// A label must match exactly: other case, outer spaces, a trailing CR or a look-alike dash names
// no level. Identifiers go into the link unchanged, even when empty or not UTF-8. The s suffix
// keeps the NUL and what follows it; without it the label "ADMIN\0" would be plain "ADMIN" and
// name a level.
INSTANTIATE_TEST_SUITE_P(
    labels_and_identifiers, invite_link_case,
    testing::Values(link_case{"ADMIN", "42", true}, link_case{"NORMAL", "42", true},
                    link_case{"KICK-BAN", "42", true}, link_case{"ADMIN", "", true},
                    link_case{"NORMAL", "1234567890123456789", true},
                    link_case{"KICK-BAN", "a&b=c #d", true}, link_case{"ADMIN", " \t42 ", true},
                    link_case{"ADMIN", "bøt\xff\0x"s, true}, link_case{"admin", "42", false},
                    link_case{"Admin", "42", false}, link_case{" ADMIN", "42", false},
                    link_case{"ADMIN ", "42", false}, link_case{"ADMIN\r", "42", false},
                    link_case{"ADMI", "42", false}, link_case{"ADMINS", "42", false},
                    link_case{"normal", "42", false}, link_case{"KICK BAN", "42", false},
                    link_case{"KICK_BAN", "42", false},
                    link_case{"KICK\u2010BAN", "42", false},  // hyphen
                    link_case{"KICK\u2013BAN", "42", false},  // en dash
                    link_case{"KICK\u2212BAN", "42", false},  // minus sign
                    link_case{"ADMIN/NORMAL/KICK-BAN", "42", false},
                    link_case{"ADMIN\0"s, "42", false}, link_case{"", "42", false}));

TEST(access_levels, are_the_fixtures_levels_in_prompt_order) {
    const std::vector<fixtures::level_tail> expected = fixtures::link_tails();
    ASSERT_EQ(access_levels.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].label);
        EXPECT_EQ(access_levels.at(i).label, expected[i].label);
        EXPECT_EQ(access_levels.at(i).tail, expected[i].tail);
    }
}

// The level's permission bit set: the decimal number that ends its tail.
std::uint64_t permission_value(const access_level& level) {
    // A tail that ends in "=8" gives 8. Without an equals sign, npos + 1 wraps to 0 and the whole
    // tail goes to stoull, which throws if no number starts it.
    return std::stoull(std::string(level.tail.substr(level.tail.rfind('=') + 1)));
}

// The level that `label` names; a label renamed in the table fails the test
// that names it.
const access_level& level_named(std::string_view label) {
    const access_level* level = find_access_level(label);
    if (level == nullptr) {
        // ASSERT macros cannot be used in a function that returns a value, so an exception fails
        // the calling test.
        throw std::runtime_error(std::string(label) + " names no level in access_levels");
    }
    return *level;
}

TEST(access_levels, relate_as_kick_and_ban_added_and_every_bit_to_32) {
    const access_level& admin = level_named("ADMIN");
    const access_level& normal = level_named("NORMAL");
    const access_level& kick_ban = level_named("KICK-BAN");
    // Bits 0 to 32 all set, 8589934591; the shift needs a 64-bit operand.
    EXPECT_EQ(permission_value(normal), (std::uint64_t{1} << 33) - 1);
    // KICK-BAN is ADMIN plus kicking (bit 1) and banning (bit 2) members.
    EXPECT_EQ(permission_value(kick_ban), permission_value(admin) | 0b110U);
    // The OR above would also hold if ADMIN already had these bits.
    EXPECT_EQ(permission_value(admin) & 0b110U, 0U);
}

TEST(access_levels, are_found_as_the_rows_of_the_table) {
    for (const access_level& level : access_levels) {
        // Comparing addresses shows that the lookup gives the table's own row, and fails if two
        // rows share a label.
        EXPECT_EQ(find_access_level(level.label), &level);
    }
}

}  // namespace
}  // namespace torvikan
