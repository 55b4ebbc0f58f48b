#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace torvikan {

struct permission_flag {
    std::string_view name;  // empty for a bit that Discord leaves unused
    bool elevated;          // needs the owner's two-factor authentication in some servers
};

// Discord's permission flags by bit, as its developer documentation names
// them, up to the highest bit it defines. The permission tables of the README
// and the manual page print these names, and a level's value may set only
// bits named here (access_levels.cpp checks it when it compiles).
inline constexpr std::array<permission_flag, 53> permission_flags{{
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
    {"MANAGE_EVENTS", false},
    {"MANAGE_THREADS", true},
    {"CREATE_PUBLIC_THREADS", false},
    {"CREATE_PRIVATE_THREADS", false},
    {"USE_EXTERNAL_STICKERS", false},
    {"SEND_MESSAGES_IN_THREADS", false},
    {"USE_EMBEDDED_ACTIVITIES", false},
    {"MODERATE_MEMBERS", true},
    {"VIEW_CREATOR_MONETIZATION_ANALYTICS", true},
    {"USE_SOUNDBOARD", false},
    {"CREATE_GUILD_EXPRESSIONS", false},
    {"CREATE_EVENTS", false},
    {"USE_EXTERNAL_SOUNDS", false},
    {"SEND_VOICE_MESSAGES", false},
    {"", false},
    {"SET_VOICE_CHANNEL_STATUS", false},
    {"SEND_POLLS", false},
    {"USE_EXTERNAL_APPS", false},
    {"PIN_MESSAGES", false},
    {"BYPASS_SLOWMODE", false},
}};

// Whether Discord names a flag for this bit.
constexpr bool names_a_flag(std::size_t bit) noexcept {
    return bit < permission_flags.size() && !permission_flags.at(bit).name.empty();
}

}  // namespace torvikan
