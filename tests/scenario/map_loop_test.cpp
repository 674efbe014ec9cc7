#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/scenario.h"
#include "tests/support/trace.h"

using morvane::test::count_of;

namespace morvane {
namespace {

using test::Scenario;

class MapLoop : public ::testing::Test {
protected:
    MapLoop() {
        sc.state.player_x = 100;
        sc.state.player_y = 100;
    }
    Scenario sc;
};

TEST_F(MapLoop, FourKeysWaitingMoveTheAnchorOverFourPasses) {
    // All four keys are in the ring before the first poll.
    sc.then([this] {
        for (char c : std::string("6668")) sc.platform.on_key_press(c);
    });
    sc.run_from(Section::map_loop);
    EXPECT_EQ(sc.state.player_x, 103);
    EXPECT_EQ(sc.state.player_y, 99);
    EXPECT_EQ(sc.state.poll_count, 4);
    EXPECT_EQ(sc.state.key, "");  // the fifth poll found the ring empty
}

struct KeyCase {
    std::string key;
    float dx, dy;
};

TEST_F(MapLoop, EachKeyMovesOnePixelOrOnlyCounts) {
    const KeyCase cases[] = {{"8", 0, -1}, {"2", 0, 1}, {"4", -1, 0}, {"6", 1, 0}, {"a", 0, 0},
                             {"5", 0, 0},  {"9", 0, 0}, {"Q", 0, 0},  {"\r", 0, 0}};
    for (const KeyCase& c : cases) {
        Scenario s;
        s.state.player_x = 100;
        s.state.player_y = 100;
        s.state.from_battle = 1;
        s.press(c.key);
        s.run_from(Section::map_loop);
        EXPECT_EQ(s.state.player_x, 100 + c.dx) << c.key;
        EXPECT_EQ(s.state.player_y, 100 + c.dy) << c.key;
        EXPECT_EQ(s.state.poll_count, 1) << c.key;
        EXPECT_EQ(s.state.from_battle, 0) << c.key;
    }
}

TEST_F(MapLoop, AnExtendedKeyOnlyCounts) {
    sc.press_code(key_code::extended(0x48));  // arrow up
    sc.then([this] { EXPECT_EQ(sc.state.key, std::string("\0H", 2)); });
    sc.run_from(Section::map_loop);
    EXPECT_EQ(sc.state.player_x, 100);
    EXPECT_EQ(sc.state.player_y, 100);
    EXPECT_EQ(sc.state.poll_count, 1);
}

TEST_F(MapLoop, TheAnchorHasNoBounds) {
    sc.state.player_x = 0;
    sc.state.player_y = 0;
    sc.press("48");
    sc.run_from(Section::map_loop);
    EXPECT_EQ(sc.state.player_x, -1);
    EXPECT_EQ(sc.state.player_y, -1);
}

TEST_F(MapLoop, APassStepByStep) {
    sc.trace_steps();
    sc.press("8");
    sc.idle(1);
    sc.run_from(Section::map_loop);
    // A key pass, an empty pass, then the stop at the third poll.
    EXPECT_EQ(sc.steps, (std::vector<int>{552, 553, 555, 556, 556, 561, 562, 553, 555, 561, 562, 553, 555}));
}

TEST_F(MapLoop, OneOpensTheSpellBookWithoutCountingOrClearing) {
    sc.platform.open_file("book.sav", 1);
    sc.state.from_battle = 1;
    sc.state.poll_count = 10;
    sc.trace_steps();
    sc.press("1");
    sc.then([this] {
        // What the map loop left, seen at the spell book's first poll.
        EXPECT_EQ(sc.state.from_battle, 1);
        EXPECT_EQ(sc.state.poll_count, 10);
        EXPECT_EQ(sc.state.player_x, 100);
    });
    sc.run_from(Section::map_loop);
    const auto at = std::find(sc.steps.begin(), sc.steps.end(), 560);
    ASSERT_NE(at, sc.steps.end());
    ASSERT_NE(at + 1, sc.steps.end());
    EXPECT_EQ(*(at + 1), 567);
    EXPECT_EQ(count_of(sc.steps, 561), 0);
}

TEST_F(MapLoop, APollWithNoKeyClearsFromBattleAndCounts) {
    sc.state.from_battle = 1;
    sc.state.poll_count = 41;
    sc.idle(1);
    sc.run_from(Section::map_loop);
    EXPECT_EQ(sc.state.from_battle, 0);
    EXPECT_EQ(sc.state.poll_count, 42);
}

TEST_F(MapLoop, TheSixThousandthCountedPollRunsTheTick) {
    for (int polls : {5999, 6000}) {
        Scenario s;
        s.state.player_x = 100;
        s.state.player_y = 100;
        s.trace_steps();
        s.idle(polls);
        s.run_from(Section::map_loop);
        // 5999: the stop comes at the 6000th poll, before it is counted.
        // 6000: the tick ran, and its map loop's first poll met the stop.
        EXPECT_EQ(s.state.poll_count, polls == 6000 ? 0 : 5999);
        EXPECT_EQ(count_of(s.steps, 33), polls == 6000 ? 1 : 0);
        EXPECT_EQ(count_of(s.steps, 562), polls);
    }
    // The 6000th poll itself: the count goes to 0 and the tick follows.
    sc.trace_steps();
    sc.state.poll_count = 5999;
    sc.idle(1);
    sc.run_from(Section::map_loop);
    EXPECT_EQ(sc.state.poll_count, 0);
    EXPECT_GE(sc.steps.size(), 11u);
    EXPECT_EQ(std::vector<int>(sc.steps.begin(), sc.steps.begin() + 11),
              (std::vector<int>{552, 553, 555, 561, 562, 563, 563, 565, 33, 35, 36}));
}

TEST_F(MapLoop, ACountThatIsNotExactlySixThousandGoesOn) {
    // A count past 6000 never meets the exact test again.
    sc.state.poll_count = 6000;
    sc.trace_steps();
    sc.idle(3);
    sc.run_from(Section::map_loop);
    EXPECT_EQ(sc.state.poll_count, 6003);
    EXPECT_EQ(count_of(sc.steps, 33), 0);
}

}  // namespace
}  // namespace morvane
