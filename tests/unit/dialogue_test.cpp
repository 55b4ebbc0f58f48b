/*
 * Runs the dialogue against a scripted console and compares the exact sequence of writes, reads
 * and pauses with one built from the fixture texts. The console hands out queued answers, then
 * reports the end of input or a failed read, and can be told to fail a given write. The helper
 * functions build the expected events for a cycle with or without a link and for the final prompt,
 * and the tests join these into whole runs.
 */
#include "dialogue/dialogue.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "first_difference.hpp"
#include "fixtures.hpp"

namespace torvikan {
namespace {

using test_texts::same_texts;

// A console that answers from a script and records what the dialogue does:
// each write as one event with its text, each read and each pause.
class fake_console final : public console {
public:
    explicit fake_console(std::deque<std::optional<std::string>> answers,
                          read_status at_end = read_status::end_of_input)
        : answers_(std::move(answers)), at_end_(at_end) {}

    bool write(std::initializer_list<std::string_view> pieces) override {
        // The count is tested before it is lowered: after fail_after_writes(2) two writes pass and
        // the third fails. The count is then -1, so further writes would succeed and be recorded,
        // which shows a dialogue that carried on after the failure.
        if (writes_left_ && (*writes_left_)-- == 0) {
            events.emplace_back("write failed");
            return false;
        }
        // The pieces of one call become one event, so text split over two writes does not match an
        // expected single write.
        std::string text;
        for (const std::string_view piece : pieces) {
            text += piece;
        }
        events.push_back(std::move(text));
        return true;
    }

    read_status read_line(byte_buffer& answer) override {
        events.emplace_back("<read>");
        // With the script used up, the answer is left untouched and every further read gives the
        // same status.
        if (answers_.empty()) {
            return at_end_;
        }
        answer.clear();
        // An answer without a value is read as an empty line.
        answer.append(answers_.front().value_or(""));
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

// The fixed texts, as the fixtures have them.
const std::string& banner() {
    // The file is read on the first call and kept for the later ones.
    static const std::string text = fixtures::read("title_banner.txt");
    return text;
}
const std::string& id_prompt_text() {
    static const std::string text = fixtures::read("id_prompt.txt");
    return text;
}
const std::string& level_prompt_text() {
    static const std::string text = fixtures::read("level_prompt.txt");
    return text;
}

std::string link(const std::string& id, std::string_view label) {
    return fixtures::read("link_head.txt") + id + fixtures::tail_of(label);
}

// Every cycle: the banner with the first prompt, in one write, the two
// prompts each with its read, then the "Create" block and the countdown's
// steps, each after a pause.
std::vector<std::string> cycle_without_link() {
    std::vector<std::string> events{banner() + id_prompt_text(),
                                    "<read>",
                                    level_prompt_text(),
                                    "<read>",
                                    fixtures::read("create_block.txt")};
    for (const std::string& step : fixtures::lines("countdown_steps.txt")) {
        events.emplace_back("<pause>");
        events.push_back(step);
    }
    return events;
}

std::vector<std::string> cycle_with_link(const std::string& link) {
    auto events = cycle_without_link();
    // The link comes after the first four events, the two prompts and their reads, and so before
    // the "Create" block.
    events.insert(events.begin() + 4, link + "\n");
    return events;
}

std::vector<std::string> last_prompt() { return {banner() + id_prompt_text(), "<read>"}; }

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

TEST(dialogue, runs_a_cycle_and_ends_when_input_ends_at_the_next_id_prompt) {
    fake_console io({"42", "KICK-BAN"});
    EXPECT_EQ(run_cycles(io), dialogue_end::input_ended);
    EXPECT_PRED_FORMAT2(
        same_texts, io.events, joined({cycle_with_link(link("42", "KICK-BAN")), last_prompt()}));
}

TEST(dialogue, writes_no_link_for_an_unknown_label_but_still_counts_down) {
    // The first cycle has an empty identifier and label, the second a label in the wrong case;
    // neither may write a link.
    fake_console io({"", "", "42", "admin"});
    EXPECT_EQ(run_cycles(io), dialogue_end::input_ended);
    EXPECT_PRED_FORMAT2(
        same_texts, io.events, joined({cycle_without_link(), cycle_without_link(), last_prompt()}));
}

TEST(dialogue, runs_one_full_cycle_for_each_pair_of_answers) {
    fake_console io({"1", "ADMIN", "2", "NORMAL", "3", "KICK-BAN"});
    EXPECT_EQ(run_cycles(io), dialogue_end::input_ended);
    EXPECT_PRED_FORMAT2(same_texts,
                        io.events,
                        joined({cycle_with_link(link("1", "ADMIN")),
                                cycle_with_link(link("2", "NORMAL")),
                                cycle_with_link(link("3", "KICK-BAN")),
                                last_prompt()}));
}

TEST(dialogue, ends_after_the_level_prompt_when_input_ends_there) {
    // The one answer serves the first prompt, so the read after the level prompt meets the end of
    // input. No "Create" block, pause or countdown step may follow.
    fake_console io({"42"});
    EXPECT_EQ(run_cycles(io), dialogue_end::input_ended);
    // The parentheses around the vector keep the preprocessor from splitting its braced list into
    // macro arguments at the commas.
    EXPECT_PRED_FORMAT2(same_texts,
                        io.events,
                        (std::vector<std::string>{
                            banner() + id_prompt_text(), "<read>", level_prompt_text(), "<read>"}));
}

TEST(dialogue, ends_at_once_when_a_read_fails) {
    fake_console io({}, read_status::failed);
    EXPECT_EQ(run_cycles(io), dialogue_end::read_failed);
    EXPECT_PRED_FORMAT2(same_texts, io.events, last_prompt());
}

// The writes of a cycle with a link: banner and first prompt, second
// prompt, link, "Create" block and each step. Failing any of them must end the dialogue there.
TEST(dialogue, ends_at_once_when_any_write_fails) {
    const auto full_cycle = cycle_with_link(link("42", "ADMIN"));
    // Reads and pauses are recorded among the events too, so they are left out to get the number
    // of writes.
    const auto writes_in_cycle = std::ranges::count_if(full_cycle, [](const std::string& event) {
        return event != "<read>" && event != "<pause>";
    });
    // Each round lets that many writes pass and fails the next, so the last round fails the
    // cycle's final countdown step.
    for (int writes = 0; writes < writes_in_cycle; ++writes) {
        // Answers for a second cycle are queued, so a dialogue that ignored the failure would not
        // be stopped by the end of input.
        fake_console io({"42", "ADMIN", "42", "ADMIN"});
        io.fail_after_writes(writes);
        EXPECT_EQ(run_cycles(io), dialogue_end::write_failed) << writes;
        ASSERT_FALSE(io.events.empty());
        EXPECT_EQ(io.events.back(), "write failed") << writes;
        // Without the failure marker, the events must be the start of a full cycle. With two
        // writes allowed, four events remain: the first prompt, its read, the level prompt and its
        // read. With none allowed, both lists are empty.
        io.events.pop_back();
        const std::vector<std::string> before(
            full_cycle.begin(), full_cycle.begin() + static_cast<std::ptrdiff_t>(io.events.size()));
        EXPECT_PRED_FORMAT2(same_texts, io.events, before) << writes;
    }
}

}  // namespace
}  // namespace torvikan
