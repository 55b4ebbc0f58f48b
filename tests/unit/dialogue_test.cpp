#include "dialogue/dialogue.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "dialogue/title_banner.hpp"

namespace torvikan {
namespace {

// A console that answers from a script and records what the dialogue does:
// each write as one event with its text, each read and each pause.
class fake_console final : public console {
public:
    explicit fake_console(std::deque<std::optional<std::string>> answers,
                          read_status at_end = read_status::end_of_input)
        : answers_(std::move(answers)), at_end_(at_end) {}

    bool write(std::initializer_list<std::string_view> pieces) override {
        if (writes_left_ && (*writes_left_)-- == 0) {
            events.emplace_back("write failed");
            return false;
        }
        std::string text;
        for (const std::string_view piece : pieces) {
            text += piece;
        }
        events.push_back(std::move(text));
        return true;
    }

    read_status read_line(byte_buffer& answer) override {
        events.emplace_back("<read>");
        if (answers_.empty()) {
            return at_end_;
        }
        answer.assign(answers_.front().value_or(""));
        answers_.pop_front();
        return read_status::line;
    }

    void pause_one_second() override { events.emplace_back("<pause>"); }

    void fail_after_writes(int count) { writes_left_ = count; }

    std::vector<std::string> events;

private:
    std::deque<std::optional<std::string>> answers_;
    read_status at_end_;
    std::optional<int> writes_left_;
};

const std::string banner = std::string(title_banner) + "\n";
const std::string countdown = "\n    Create\n    \n";

std::vector<std::string> cycle_without_link() {
    return {banner,
            "ID: ",
            "<read>",
            "ADMIN/NORMAL/KICK-BAN: ",
            "<read>",
            countdown,
            "<pause>",
            "1\n",
            "<pause>",
            "2\n",
            "<pause>",
            "3\n"};
}

std::vector<std::string> cycle_with_link(const std::string& link) {
    auto events = cycle_without_link();
    events.insert(events.begin() + 5, link + "\n");
    return events;
}

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

TEST(dialogue, runs_a_cycle_and_ends_when_input_ends_at_the_next_id_prompt) {
    fake_console io({"42", "KICK-BAN"});
    EXPECT_EQ(run_dialogue(io), dialogue_end::input_ended);
    EXPECT_EQ(io.events,
              joined({cycle_with_link("https://discord.com/oauth2/authorize?client_id=42"
                                      "&scope=bot&permissions=7784619975"),
                      {banner, "ID: ", "<read>"}}));
}

TEST(dialogue, writes_no_link_for_an_unknown_label_but_still_counts_down) {
    fake_console io({"", "", "42", "admin"});
    EXPECT_EQ(run_dialogue(io), dialogue_end::input_ended);
    EXPECT_EQ(io.events,
              joined({cycle_without_link(), cycle_without_link(), {banner, "ID: ", "<read>"}}));
}

TEST(dialogue, runs_one_full_cycle_for_each_pair_of_answers) {
    fake_console io({"1", "ADMIN", "2", "NORMAL", "3", "KICK-BAN"});
    EXPECT_EQ(run_dialogue(io), dialogue_end::input_ended);
    const std::string head = "https://discord.com/oauth2/authorize?client_id=";
    EXPECT_EQ(io.events,
              joined({cycle_with_link(head + "1&scope=bot&permissions=7784619969"),
                      cycle_with_link(head + "2&scope=bot&permissions=8589934591"),
                      cycle_with_link(head + "3&scope=bot&permissions=7784619975"),
                      {banner, "ID: ", "<read>"}}));
}

TEST(dialogue, ends_after_the_level_prompt_when_input_ends_there) {
    fake_console io({"42"});
    EXPECT_EQ(run_dialogue(io), dialogue_end::input_ended);
    EXPECT_EQ(
        io.events,
        (std::vector<std::string>{banner, "ID: ", "<read>", "ADMIN/NORMAL/KICK-BAN: ", "<read>"}));
}

TEST(dialogue, ends_at_once_when_a_read_fails) {
    fake_console io({}, read_status::failed);
    EXPECT_EQ(run_dialogue(io), dialogue_end::read_failed);
    EXPECT_EQ(io.events, (std::vector<std::string>{banner, "ID: ", "<read>"}));
}

// The writes of a cycle with a link: banner, two prompts, link, "Create"
// block, "1", "2", "3". Failing any of them must end the dialogue there.
TEST(dialogue, ends_at_once_when_any_write_fails) {
    const auto full_cycle = cycle_with_link(
        "https://discord.com/oauth2/authorize?client_id=42&scope=bot&permissions=7784619969");
    for (int writes = 0; writes < 8; ++writes) {
        fake_console io({"42", "ADMIN", "42", "ADMIN"});
        io.fail_after_writes(writes);
        EXPECT_EQ(run_dialogue(io), dialogue_end::write_failed) << writes;
        ASSERT_FALSE(io.events.empty());
        EXPECT_EQ(io.events.back(), "write failed") << writes;
        io.events.pop_back();
        const std::vector<std::string> before(
            full_cycle.begin(), full_cycle.begin() + static_cast<std::ptrdiff_t>(io.events.size()));
        EXPECT_EQ(io.events, before) << writes;
    }
}

}  // namespace
}  // namespace torvikan
