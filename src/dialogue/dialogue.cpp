#include "dialogue/dialogue.hpp"

#include <optional>

#include "dialogue/title_banner.hpp"
#include "invite/access_levels.hpp"

namespace torvikan {
namespace {

constexpr std::string_view line_end = "\n";

// The dialogue stops at the first failed read or write; this carries why.
using stop = std::optional<dialogue_end>;

// `question` ends with the prompt; the banner before the first is written
// with it, in the same write.
stop ask(console& io, std::initializer_list<std::string_view> question, byte_buffer& answer) {
    if (!io.write(question)) {
        return dialogue_end::write_failed;
    }
    switch (io.read_line(answer)) {
        case read_status::line:
            return std::nullopt;
        case read_status::end_of_input:
            return dialogue_end::input_ended;
        case read_status::failed:
            break;
    }
    return dialogue_end::read_failed;
}

stop write_link(console& io, std::string_view ID, std::string_view TYPE) {
    const access_level* level = find_access_level(TYPE);
    if (level == nullptr) {
        return std::nullopt;
    }
    const auto [head, client_id, tail] = compose_invite_link(ID, *level);
    if (!io.write({head, client_id, tail, line_end})) {
        return dialogue_end::write_failed;
    }
    return std::nullopt;
}

stop count_down(console& io) {
    if (!io.write({"\n    Create\n    \n"})) {
        return dialogue_end::write_failed;
    }
    // The pause comes before each number, so at least three seconds pass between the heading and
    // the 3.
    for (const std::string_view step : {"1\n", "2\n", "3\n"}) {
        io.pause_one_second();
        if (!io.write({step})) {
            return dialogue_end::write_failed;
        }
    }
    return std::nullopt;
}

stop run_cycle(console& io) {
    // The two answers, which live for this cycle alone.
    byte_buffer ID;
    byte_buffer TYPE;
    if (const stop end = ask(io, {title_banner, line_end, id_prompt}, ID)) {
        return end;
    }
    if (const stop end = ask(io, {level_prompt}, TYPE)) {
        return end;
    }
    if (const stop end = write_link(io, ID.view(), TYPE.view())) {
        return end;
    }
    return count_down(io);
}

}  // namespace

dialogue_end run_cycles(console& io) {
    for (;;) {
        if (const stop end = run_cycle(io)) {
            return *end;
        }
    }
}

}  // namespace torvikan
