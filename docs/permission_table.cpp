// Prints what each access level grants, from the level table the program
// itself uses: with --readme the README's Markdown table, which decodes each
// level bit by bit, with --man the manual page's ACCESS LEVELS entries; both
// with what the levels set or leave out above bit 32.
// A test fails when the README's or the manual page's copy and this output
// disagree.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "invite/access_levels.hpp"
#include "invite/permission_flags.hpp"

namespace {

using torvikan::permission_flags;

// Bits 0 to 32, Discord's flags up to REQUEST_TO_SPEAK: the tables list each
// of them for every level. A flag above them gets a row of its own when some
// level's value sets it.
constexpr std::size_t listed_bits = 33;

constexpr std::size_t administrator_bit = 3;
static_assert(permission_flags.at(administrator_bit).name == "ADMINISTRATOR");

struct later_flag {
    std::size_t bit;
    std::string_view lacking;  // what a bot cannot do without it
};

// Flags above bit 32 whose absence a bot's users notice first; Discord
// defines more.
constexpr std::array<later_flag, 7> notable_later_flags{{
    {38, "post in threads and forum posts"},
    {35, "start public threads"},
    {36, "start private threads"},
    {40, "time members out"},
    {37, "use stickers from other servers"},
    {46, "send voice messages"},
    {49, "send polls"},
}};

bool grants(const torvikan::access_level& level, std::size_t bit) {
    return ((torvikan::permission_value(level) >> bit) & 1U) != 0;
}

std::vector<std::size_t> withheld_bits(const torvikan::access_level& level) {
    std::vector<std::size_t> bits;
    for (std::size_t bit = 0; bit < listed_bits; ++bit) {
        if (!grants(level, bit)) {
            bits.push_back(bit);
        }
    }
    return bits;
}

// The bits above bit 32 for which `sets(bit)` holds, lowest first.
template <typename Predicate>
std::vector<std::size_t> later_bits_where(Predicate sets) {
    std::vector<std::size_t> bits;
    for (std::size_t bit = listed_bits; bit < permission_flags.size(); ++bit) {
        if (sets(bit)) {
            bits.push_back(bit);
        }
    }
    return bits;
}

// The bits above bit 32 that the level's value sets itself.
std::vector<std::size_t> later_bits(const torvikan::access_level& level) {
    return later_bits_where([&level](std::size_t bit) { return grants(level, bit); });
}

// The bits above bit 32 that some level's value sets.
std::vector<std::size_t> later_bits_of_any_level() {
    return later_bits_where([](std::size_t bit) {
        return std::ranges::any_of(torvikan::access_levels,
                                   [bit](const auto& level) { return grants(level, bit); });
    });
}

std::string_view name_of(std::size_t bit) { return permission_flags.at(bit).name; }

std::string flag_name(std::size_t bit) {
    // Appended piece by piece: g++ 12 at -O3 warns wrongly (-Wrestrict) about
    // a string literal + std::string.
    std::string name = "`";
    name.append(name_of(bit)).append("`");
    return permission_flags.at(bit).elevated ? name + " \\*" : name;
}

// "a", "a and b", "a, b and c" (or "a, b or c")
std::string joined(const std::vector<std::string>& items, std::string_view last = "and") {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            if (i + 1 == items.size()) {
                out.append(" ").append(last).append(" ");
            } else {
                out += ", ";
            }
        }
        out += items[i];
    }
    return out;
}

std::string label_of(const torvikan::access_level& level) {
    return "`" + std::string(level.label) + "`";
}

// The levels by what they have above bit 32: the flags they set themselves,
// all of them only through ADMINISTRATOR (which implies every permission),
// or none. Each label as `label` makes it.
struct later_groups {
    std::vector<std::string> setting;
    std::vector<std::string> through_administrator;
    std::vector<std::string> without_any;
};

template <typename Label>
later_groups group_by_later_flags(Label label) {
    later_groups groups;
    for (const auto& level : torvikan::access_levels) {
        if (!later_bits(level).empty()) {
            groups.setting.push_back(label(level));
        } else if (grants(level, administrator_bit)) {
            groups.through_administrator.push_back(label(level));
        } else {
            groups.without_any.push_back(label(level));
        }
    }
    return groups;
}

// "a bot invited with either cannot what (NAME), ... or what (NAME)." for
// the levels given and the flags above bit 32 whose absence a bot's users
// notice first, each name as `name` writes it.
std::string cannot_without_later_flags(const std::vector<std::string>& levels,
                                       std::string (*name)(std::size_t bit)) {
    std::vector<std::string> lacking;
    lacking.reserve(notable_later_flags.size());
    for (const auto& flag : notable_later_flags) {
        lacking.push_back(std::string(flag.lacking) + " (" + name(flag.bit) + ")");
    }
    const std::string_view which = levels.size() == 2 ? "either" : "any of them";
    return "a bot invited with " + std::string(which) + " cannot " + joined(lacking, "or") + ".";
}

std::string quoted_name(std::size_t bit) {
    std::string name = "`";
    name.append(name_of(bit)).append("`");
    return name;
}

std::string plain_name(std::size_t bit) { return std::string(name_of(bit)); }

std::string above_bit_32() {
    const later_groups groups = group_by_later_flags(label_of);
    std::string out =
        groups.setting.empty()
            ? "Discord defines more flags above bit 32, and no level's value sets any of them."
            : "Discord defines more flags above bit 32. " + joined(groups.setting) +
                  " sets those in the table's rows past bit 32; no other level's value sets any.";
    if (!groups.through_administrator.empty()) {
        out += " " + joined(groups.through_administrator) +
               " gets them only through `ADMINISTRATOR`, which implies every permission.";
    }
    if (!groups.without_any.empty()) {
        out += " " + joined(groups.without_any) + " grant none of them: " +
               cannot_without_later_flags(groups.without_any, quoted_name);
    }
    return out + "\n";
}

std::string readme_table() {
    std::string out = "| bit | flag |";
    std::string rule = "|---:|---|";
    for (const auto& level : torvikan::access_levels) {
        out += " `" + std::string(level.label) + "` |";
        rule += ":---:|";
    }
    out += "\n" + rule + "\n";
    std::vector<std::size_t> rows(listed_bits);
    std::iota(rows.begin(), rows.end(), std::size_t{0});
    const std::vector<std::size_t> later = later_bits_of_any_level();
    rows.insert(rows.end(), later.begin(), later.end());
    for (const std::size_t bit : rows) {
        out += "| " + std::to_string(bit) + " | " + flag_name(bit) + " |";
        for (const auto& level : torvikan::access_levels) {
            out += grants(level, bit) ? " yes |" : " **no** |";
        }
        out += "\n";
    }
    out += "| | permission value |";
    for (const auto& level : torvikan::access_levels) {
        out.append(" ").append(std::to_string(torvikan::permission_value(level))).append(" |");
    }
    return out + "\n\n" + above_bit_32();
}

// The manual page's text, in roff.

// A hyphen-minus in roff is \-: a plain "-" may print as a hyphen, which
// cannot be copied as the label.
std::string roff_escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        out += c == '-' ? "\\-" : std::string(1, c);
    }
    return out;
}

// Words filled into lines of at most 78 columns, which keeps the page's
// source readable; roff fills them again. No line may begin with a period.
std::string filled(std::string_view text) {
    constexpr std::size_t width = 78;
    std::string out;
    std::size_t line_length = 0;
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        text = space == std::string_view::npos ? std::string_view{} : text.substr(space + 1);
        if (line_length > 0 && line_length + 1 + word.size() > width) {
            out += "\n";
            line_length = 0;
        } else if (line_length > 0) {
            out += " ";
            ++line_length;
        }
        if (line_length == 0 && (word.starts_with('.') || word.starts_with('\''))) {
            out += "\\&";  // would be read as a request
        }
        out += word;
        line_length += word.size();
    }
    return out + "\n";
}

// The withheld flags by name, ADMINISTRATOR first: it is the one that
// matters most.
std::vector<std::string> withheld_names(const torvikan::access_level& level) {
    std::vector<std::string> names;
    for (const std::size_t bit : withheld_bits(level)) {
        const auto at = bit == administrator_bit ? names.begin() : names.end();
        names.insert(at, std::string(name_of(bit)));
    }
    return names;
}

// "Above bit 32 it grants A and B.", or nothing for a level that sets none.
std::string man_later_flags(const torvikan::access_level& level) {
    std::vector<std::string> names;
    for (const std::size_t bit : later_bits(level)) {
        names.emplace_back(name_of(bit));
    }
    return names.empty() ? "" : filled("Above bit 32 it grants " + joined(names) + ".");
}

// A level before this one in the table whose flags are all among its own,
// so that this one reads as that one plus a few.
const torvikan::access_level* smaller_level_before(const torvikan::access_level& level) {
    const std::uint64_t value = torvikan::permission_value(level);
    for (const auto& other : torvikan::access_levels) {
        if (&other == &level) {
            break;
        }
        const std::uint64_t smaller = torvikan::permission_value(other);
        if (smaller != value && (smaller & value) == smaller) {
            return &other;
        }
    }
    return nullptr;
}

std::string man_level(const torvikan::access_level& level) {
    std::string out = ".TP\n.B " + roff_escaped(level.label) + "\npermission value " +
                      std::to_string(torvikan::permission_value(level)) + ":";
    const std::vector<std::size_t> withheld = withheld_bits(level);
    if (withheld.empty()) {
        return out + " every flag from bit 0 to bit " + std::to_string(listed_bits - 1) +
               ",\n.I including ADMINISTRATOR.\n" + man_later_flags(level);
    }
    if (const torvikan::access_level* smaller = smaller_level_before(level)) {
        std::vector<std::string> added;
        for (std::size_t bit = 0; bit < permission_flags.size(); ++bit) {
            if (grants(level, bit) && !grants(*smaller, bit)) {
                added.emplace_back(name_of(bit));
            }
        }
        return out + "\n.B " + roff_escaped(smaller->label) + "\n" +
               filled("plus " + joined(added) + ".");
    }
    const std::size_t granted = listed_bits - withheld.size();
    return out + " " + std::to_string(granted) + " of the " + std::to_string(listed_bits) +
           " flags in bits 0 to " + std::to_string(listed_bits - 1) + ".\nIt does\n.I not\n" +
           filled("grant " + joined(withheld_names(level), "or") + ".") + man_later_flags(level);
}

// Bold labels in a sentence: "A", "A and B", "A, B and C".
std::string man_labels(const std::vector<std::string>& labels) {
    std::string out;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (i > 0 && i + 1 == labels.size()) {
            out += "and\n";
        }
        out += (i + 2 < labels.size() ? ".BR " + labels[i] + " ," : ".B " + labels[i]) + "\n";
    }
    return out;
}

std::string man_above_bit_32() {
    const later_groups groups = group_by_later_flags(
        [](const torvikan::access_level& level) { return roff_escaped(level.label); });
    std::string out = groups.setting.empty()
                          ? ".PP\nDiscord defines more flags above bit 32, and no level's value "
                            "sets any of\nthem.\n"
                          : ".PP\nDiscord defines more flags above bit 32.\n" +
                                man_labels(groups.setting) +
                                "sets those its entry names; no other level's value sets any.\n";
    if (!groups.through_administrator.empty()) {
        out += man_labels(groups.through_administrator) +
               "gets them only through ADMINISTRATOR, which implies every permission.\n";
    }
    if (!groups.without_any.empty()) {
        out += man_labels(groups.without_any);
        out += filled("grant none of them: " +
                      cannot_without_later_flags(groups.without_any, plain_name));
    }
    return out;
}

std::string man_entries() {
    std::string out;
    for (const auto& level : torvikan::access_levels) {
        out += man_level(level);
    }
    return out + man_above_bit_32();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view format = argc == 2 ? argv[1] : "";
    if (format != "--readme" && format != "--man") {
        (void)std::fputs("usage: permission_table --readme | --man\n", stderr);
        return 2;
    }
    const std::string text = format == "--man" ? man_entries() : readme_table();
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
                   std::fflush(stdout) == 0
               ? 0
               : 1;
}
