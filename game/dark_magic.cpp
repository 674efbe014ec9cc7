// Steps 458-537: dark magic. The spell's type, 5000 passes of the enemy's
// figure moved 7 pixels left, the cost of 2 and the damage.
#include "game/enemy_figures.h"
#include "game/banish.h"
#include "game/game.h"

namespace morvane {

Section dark_magic_cast(Game& g) {
    GameState& s = g.s;
    // With mp at or below 0 nothing is cast and the enemy gets its turn.
    if (g.test(458, s.mp <= 0)) return Section::battle_round;

    // "psy" stuns once per battle; "psn" poisons at every cast.
    if (g.test(459, s.dark_type_name == "psy")) {
        // Once psy_applied is 1 this test fails, so a repeat psy cast does not renew the 5 stun
        // turns.
        if (!g.test(460, s.psy_applied == 1)) {
            s.psy_applied = 1; g.check(461);
            s.stun_turns = 5;  g.check(462);
        }
        g.check(463);
    }
    // Poison then costs the enemy 256 HP per round in battle_round, besides this cast's damage.
    if (g.test(466, s.dark_type_name == "psn")) { s.poisoned = 1; g.check(466); }

    g.p.clear_screen(); g.check(467);
step_468:
    g.check(468);
    s.dark_anim_count = s.dark_anim_count + 1; g.check(469);
    if (g.test(470, s.poltergeist_roll == 1))
        enemy_figures::draw_runs(g, enemy_figures::moved_poltergeist_runs, enemy_figures::poltergeist_colour);
    if (g.test(488, s.devil_roll == 1))
        enemy_figures::draw_runs(g, enemy_figures::moved_devil_runs, enemy_figures::devil_colour);
    // After a finished cast the count is 0 again, so the next cast again loops until it is exactly
    // 5000.
    if (!g.test(516, s.dark_anim_count == 5000)) goto step_468;
    g.check(520);
    s.dark_anim_count = 0; g.check(521);

    s.mp = s.mp - 2; g.check(522);
    // Each present enemy loses dark_ap: devil_hp 1200 minus dark_ap 1500 leaves -300, which is
    // banished below.
    if (g.test(524, s.devil_roll == 1)) { s.devil_hp = s.devil_hp - s.dark_ap; g.check(524); }
    if (g.test(525, s.poltergeist_roll == 1)) { s.poltergeist_hp = s.poltergeist_hp - s.dark_ap; g.check(525); }
    // If both enemies fall in one cast, the devil's banish returns and the poltergeist's test is
    // not reached in this call.
    if (g.test(526, s.devil_roll == 1) && g.test(527, s.devil_hp <= 0)) {
        return banish(g, 528, s.devils_banished, 529, s.devil_roll);
    }
    if (g.test(534, s.poltergeist_roll == 1) && g.test(535, s.poltergeist_hp <= 0)) {
        return banish(g, 536, s.poltergeists_banished, 537, s.poltergeist_roll);
    }
    return Section::battle_round;
}

}  // namespace morvane
