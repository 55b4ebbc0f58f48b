// Prints the Markdown table in the README that decodes what each access
// level grants, bit by bit, and what the levels leave out above bit 32, from
// the level table the program itself uses.
// A test fails when the README's copy and this output disagree.
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "invite/access_levels.hpp"

namespace {

struct permission_flag {
    std::string_view name;
    bool elevated;  // needs the owner's two-factor authentication in some servers
};

// Discord's permission flags by bit, as its developer documentation names them.
constexpr std::array<permission_flag, 33> flags{{
    {"CREATE_INSTANT_INVITE", false},
    {"KICK_MEMBERS", true},
    {"BAN_MEMBERS", true},
    {"ADMINISTRATOR", true},
    {"MANAGE_CHANNELS", true},
    {"MANAGE_GUILD", true},
    {"ADD_REACTIONS", false},
    {"VIEW_AUDIT_LOG", false},
    {"PRIORITY_SPEAKER", false},
    {"STREAM", false},
    {"VIEW_CHANNEL", false},
    {"SEND_MESSAGES", false},
    {"SEND_TTS_MESSAGES", false},
    {"MANAGE_MESSAGES", true},
    {"EMBED_LINKS", false},
    {"ATTACH_FILES", false},
    {"READ_MESSAGE_HISTORY", false},
    {"MENTION_EVERYONE", false},
    {"USE_EXTERNAL_EMOJIS", false},
    {"VIEW_GUILD_INSIGHTS", false},
    {"CONNECT", false},
    {"SPEAK", false},
    {"MUTE_MEMBERS", false},
    {"DEAFEN_MEMBERS", false},
    {"MOVE_MEMBERS", false},
    {"USE_VAD", false},
    {"CHANGE_NICKNAME", false},
    {"MANAGE_NICKNAMES", false},
    {"MANAGE_ROLES", true},
    {"MANAGE_WEBHOOKS", true},
    {"MANAGE_GUILD_EXPRESSIONS", true},
    {"USE_APPLICATION_COMMANDS", false},
    {"REQUEST_TO_SPEAK", false},
}};

constexpr std::size_t administrator_bit = 3;
static_assert(flags.at(administrator_bit).name == "ADMINISTRATOR");

struct later_flag {
    std::string_view name;
    std::string_view lacking;  // what a bot cannot do without it
};

// Flags above bit 32 whose absence a bot's users notice first; Discord
// defines more.
constexpr std::array<later_flag, 7> notable_later_flags{{
    {"SEND_MESSAGES_IN_THREADS", "post in threads and forum posts"},
    {"CREATE_PUBLIC_THREADS", "start public threads"},
    {"CREATE_PRIVATE_THREADS", "start private threads"},
    {"MODERATE_MEMBERS", "time members out"},
    {"USE_EXTERNAL_STICKERS", "use stickers from other servers"},
    {"SEND_VOICE_MESSAGES", "send voice messages"},
    {"SEND_POLLS", "send polls"},
}};

bool grants(const torvikan::access_level& level, std::size_t bit) {
    return ((torvikan::permission_value(level) >> bit) & 1U) != 0;
}

std::string flag_name(std::size_t bit) {
    // Appended piece by piece: g++ 12 at -O3 warns wrongly (-Wrestrict) about
    // a string literal + std::string.
    std::string name = "`";
    name.append(flags.at(bit).name).append("`");
    return flags.at(bit).elevated ? name + " \\*" : name;
}

// "a", "a and b", "a, b and c"
std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            out += i + 1 == items.size() ? " and " : ", ";
        }
        out += items[i];
    }
    return out;
}

std::string label_of(const torvikan::access_level& level) {
    return "`" + std::string(level.label) + "`";
}

// No level sets a bit above 32 (main checks), so a level has those flags
// only when it grants ADMINISTRATOR, which implies every permission.
std::string above_bit_32() {
    std::vector<std::string> without_any;
    std::vector<std::string> through_administrator;
    for (const auto& level : torvikan::access_levels) {
        (grants(level, administrator_bit) ? through_administrator : without_any)
            .push_back(label_of(level));
    }
    std::string out =
        "Discord defines more flags above bit 32, and no level's value sets any of them.";
    if (!through_administrator.empty()) {
        out += " " + joined(through_administrator) +
               " gets them only through `ADMINISTRATOR`, which implies every permission.";
    }
    if (!without_any.empty()) {
        out +=
            " " + joined(without_any) + " grant none of them, and a bot without them cannot:\n\n";
        for (const auto& flag : notable_later_flags) {
            out += "- " + std::string(flag.lacking) + " (`" + std::string(flag.name) + "`)\n";
        }
    }
    return out;
}

std::string table() {
    std::string out = "| bit | flag |";
    std::string rule = "|---:|---|";
    for (const auto& level : torvikan::access_levels) {
        out += " `" + std::string(level.label) + "` |";
        rule += ":---:|";
    }
    out += "\n" + rule + "\n";
    for (std::size_t bit = 0; bit < flags.size(); ++bit) {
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
    out += "\n\n";
    for (const auto& level : torvikan::access_levels) {
        std::string withheld;
        std::size_t granted = 0;
        for (std::size_t bit = 0; bit < flags.size(); ++bit) {
            if (grants(level, bit)) {
                ++granted;
            } else {
                withheld += (withheld.empty() ? "" : ", ") + flag_name(bit);
            }
        }
        out += "- " + label_of(level) + " grants " + std::to_string(granted) + " of the " +
               std::to_string(flags.size()) + " flags in bits 0 to " +
               std::to_string(flags.size() - 1) + "; it withholds " +
               (withheld.empty() ? "none" : withheld) + ".\n";
    }
    return out + "\n" + above_bit_32();
}

}  // namespace

int main() {
    for (const auto& level : torvikan::access_levels) {
        if (torvikan::permission_value(level) >> flags.size() != 0) {
            return 1;  // a granted bit without a name
        }
    }
    const std::string text = table();
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
                   std::fflush(stdout) == 0
               ? 0
               : 1;
}
