#pragma once
// Traces every step of a scenario and keeps the state as it stood when
// control first left a battle: at the entry of the world tick, the spell-book
// screen or game over. What those sections do afterwards is not the battle's.

#include <cstddef>

#include "tests/support/scenario.h"
#include "tests/support/trace.h"

namespace morvane::test {

class BattleWatch {
public:
    explicit BattleWatch(Scenario& sc) : sc_(sc) {
        sc.platform.observe_event_checks([this](int step) {
            sc_.steps.push_back(step);
            if (step >= 299 && step <= 551) in_battle_ = true;
            const bool leaves = step == world_tick_entry || step == spell_screen_entry || step == game_over_entry;
            if (in_battle_ && !left_ && leaves) {
                left_ = true;
                state_ = sc_.state;
                boxes_ = sc_.host.boxes.size();
            }
        });
    }
    const morvane::GameState& state() const { return left_ ? state_ : sc_.state; }
    std::size_t boxes() const { return left_ ? boxes_ : sc_.host.boxes.size(); }

private:
    Scenario& sc_;
    bool in_battle_ = false;
    bool left_ = false;
    morvane::GameState state_;
    std::size_t boxes_ = 0;
};

}  // namespace morvane::test
