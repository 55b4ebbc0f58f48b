// Prints the Markdown table in the README that decodes what each access
// level grants, bit by bit, from the level table the program itself uses.
// A test fails when the README's copy and this output disagree.
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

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
        out += "- `" + std::string(level.label) + "` grants " + std::to_string(granted) + " of " +
               std::to_string(flags.size()) + " flags; it withholds " +
               (withheld.empty() ? "none" : withheld) + ".\n";
    }
    return out;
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
