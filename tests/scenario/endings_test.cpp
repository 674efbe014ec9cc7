// Game over (steps 797-803) and victory (steps 804-811): the line, the tune,
// 12 lives in the save file, the file closed, and the end-of-program prompt.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/tune.h"
#include "tests/support/save_bytes.h"
#include "tests/support/scenario.h"

namespace morvane {
namespace {

using test::number_at;
using test::Outcome;
using test::Scenario;

const char* const game_over_text = "You are out of lives. Game over. :(";
const char* const victory_text = "You have won! all devils have been banished!";

struct Ending {
    Section section;
    const char* text;
    std::vector<int> steps;  // event checks outside the tune's wait
    int write_step;
    std::int64_t tune_wait_ms;
};

const Ending endings[] = {
    {Section::game_over, game_over_text, {797, 798, 799, 800, 801, 802}, 801, 0},
    {Section::victory, victory_text, {804, 805, 806, 807, 808, 809, 810}, 809, 4492},
};

// A save file from an earlier game: lives, brute_ap, mp and potions at their
// 1-based positions 4, 8, 12 and 16, and bytes before and after them.
void write_save_file(const std::filesystem::path& path, float lives) {
    test::Bytes bytes(40, 0x5A);
    const float values[4] = {lives, 250, 7, 3};
    for (std::size_t i = 0; i < 4; ++i) test::put_number(bytes, 4 + 4 * i, values[i]);
    test::write_file(path, bytes);
}

class Endings : public ::testing::TestWithParam<Ending> {
protected:
    void open_save_file() {
        write_save_file(sc.folder / "hero.sav", 0);
        before = sc.save_bytes("hero.sav");
        sc.platform.open_file("hero.sav", 1);
        ASSERT_FALSE(sc.platform.error_pending());
    }

    // Records the step of every event check; at the section's first check
    // sets the colour that an earlier battle status would have left.
    void trace(int first_step, std::int64_t colour) {
        sc.platform.observe_event_checks([this, first_step, colour](int step) {
            if (step == first_step) sc.platform.set_color(colour);
            sc.steps.push_back(step);
        });
    }

    // Keys pressed at the host's sleeps from the given time on, once each.
    void press_while_sleeping(std::int64_t from_ms, const std::string& keys) {
        auto scenario_sleep = sc.host.on_sleep;
        sc.host.on_sleep = [this, scenario_sleep, from_ms, keys, next = std::size_t{0}](std::int64_t ms) mutable {
            scenario_sleep(ms);
            if (next < keys.size() && sc.host.now_ms >= from_ms)
                sc.platform.on_key_press(static_cast<unsigned char>(keys[next++]));
        };
    }

    std::vector<int> steps_outside_the_wait() const {
        std::vector<int> out;
        for (int step : sc.steps)
            if (step != 0) out.push_back(step);
        return out;
    }

    Scenario sc;
    std::vector<std::uint8_t> before;
};

TEST_P(Endings, ShowTheLineStoreTwelveLivesAndEndAfterAKey) {
    const Ending e = GetParam();
    open_save_file();
    trace(e.steps.front(), 7);
    sc.state.lives = -1;
    sc.idle(1);  // the prompt's drain finds nothing
    sc.press_after_wait("k");
    const Outcome outcome = sc.run_from(e.section);

    EXPECT_TRUE(outcome.halted);
    EXPECT_TRUE(outcome.program_ended);
    EXPECT_FALSE(outcome.script_ran_out);
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_TRUE(sc.host.boxes.empty());

    EXPECT_EQ(sc.row_text(1), e.text);
    for (int row = 2; row <= 24; ++row) EXPECT_EQ(sc.row_text(row), "") << row;
    EXPECT_EQ(sc.row_text(25), "Press any key to continue");
    EXPECT_EQ(sc.cell_foreground(1, 1), 7);  // no colour of its own

    EXPECT_EQ(sc.state.lives, 12.0f);
    const std::vector<std::uint8_t> after = sc.save_bytes("hero.sav");
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(number_at(after, 4), 12.0f);
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (i < 3 || i > 6) {
            EXPECT_EQ(after[i], before[i]) << "byte " << i;
        }
    }
    EXPECT_TRUE(sc.platform.file_number_table.empty());

    EXPECT_EQ(steps_outside_the_wait(), e.steps);
    // The tune's wait, then one 100 ms wait of the prompt.
    EXPECT_EQ(sc.host.slept_ms, e.tune_wait_ms + 100);
}

TEST_P(Endings, KeysPressedBeforeThePromptDoNotEndTheProgram) {
    const Ending e = GetParam();
    open_save_file();
    // During the tune's wait; and just before the prompt, at the close.
    if (e.tune_wait_ms > 0) press_while_sleeping(1000, "qwe");
    sc.platform.observe_event_checks([this](int step) {
        if (step == 802 || step == 810) sc.platform.on_key_press('r');
    });
    sc.idle(20);  // the prompt waits 20 times and finds no key
    const Outcome outcome = sc.run_from(e.section);
    EXPECT_TRUE(outcome.halted);
    EXPECT_FALSE(outcome.program_ended);  // still waiting when the script ran out
    EXPECT_TRUE(outcome.script_ran_out);
    EXPECT_EQ(sc.row_text(25), "Press any key to continue");
    EXPECT_GE(sc.host.slept_ms, e.tune_wait_ms + 20 * 100);
    EXPECT_EQ(number_at(sc.save_bytes("hero.sav"), 4), 12.0f);
}

TEST_P(Endings, WithoutASaveFileTheWriteFailsAndTheProgramStillEndsAfterAKey) {
    const Ending e = GetParam();
    sc.trace_steps();
    sc.idle(1);
    sc.press_after_wait("k");
    const Outcome outcome = sc.run_from(e.section);
    EXPECT_TRUE(outcome.halted);
    EXPECT_TRUE(outcome.program_ended);
    ASSERT_EQ(sc.host.boxes.size(), 1u);
    EXPECT_EQ(sc.host.boxes[0].caption, "Unhandled Error #52");
    EXPECT_EQ(sc.host.boxes[0].text,
              "Line: " + std::to_string(e.write_step) + " (in main module)\nBad file name or number\nContinue?");
    EXPECT_EQ(steps_outside_the_wait(), e.steps);
    EXPECT_EQ(sc.row_text(1), e.text);
    EXPECT_EQ(sc.row_text(25), "Press any key to continue");
}

INSTANTIATE_TEST_SUITE_P(BothEndings, Endings, ::testing::ValuesIn(endings),
                         [](const ::testing::TestParamInfo<Ending>& param) {
                             return std::string(param.param.section == Section::victory ? "Victory" : "GameOver");
                         });

TEST(Victory, KeysDuringTheTuneAreDrainedAndTheNextKeyEnds) {
    Scenario sc;
    sc.platform.open_file("hero.sav", 1);
    auto scenario_sleep = sc.host.on_sleep;
    bool pressed = false;
    sc.host.on_sleep = [&](std::int64_t ms) {
        scenario_sleep(ms);
        if (!pressed && sc.host.now_ms >= 2000) {
            pressed = true;
            for (char c : std::string("abc")) sc.platform.on_key_press(c);
        }
    };
    sc.idle(3);  // the drain's last polls, and the first wait's, find nothing
    sc.press_after_wait("k");
    const Outcome outcome = sc.run_from(Section::victory);
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(outcome.halted);
    EXPECT_TRUE(outcome.program_ended);
    EXPECT_FALSE(outcome.script_ran_out);
    EXPECT_GT(sc.host.slept_ms, 4492 + 100);  // the tune's keys did not end the prompt's wait
}

TEST(Victory, TheTuneIsHandedToTheStreamBeforeTheWait) {
    Scenario sc;
    sc.platform.open_file("hero.sav", 1);
    sc.idle(1);
    sc.press_after_wait("k");
    EXPECT_TRUE(sc.run_from(Section::victory).program_ended);
    TuneStream* stream = sc.platform.tune->stream.load();
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->waiting_blocks(), 220186u / 4096);  // no one played them here
}

TEST(Victory, ClosingTheWindowDuringTheTuneEndsAtOnceWithNothingWritten) {
    Scenario sc;
    write_save_file(sc.folder / "hero.sav", 3);
    sc.platform.open_file("hero.sav", 1);
    auto scenario_sleep = sc.host.on_sleep;
    sc.host.on_sleep = [&](std::int64_t ms) {
        scenario_sleep(ms);
        if (sc.host.now_ms >= 1000) {  // the housekeeping thread's stop
            sc.platform.control.stop_flag.store(1);
            sc.platform.control.event_flag.store(1);
        }
    };
    sc.press_after_wait("k");
    const Outcome outcome = sc.run_from(Section::victory);
    EXPECT_TRUE(outcome.halted);
    EXPECT_FALSE(outcome.program_ended);
    EXPECT_LT(sc.host.slept_ms, 1010);
    EXPECT_EQ(sc.row_text(25), "");
    sc.platform.close_all_files();
    EXPECT_EQ(number_at(sc.save_bytes("hero.sav"), 4), 3.0f);
}

}  // namespace
}  // namespace morvane
