// Steps 424-551: the battle's key loop and its actions. Dark magic, steps
// 458-537, is dark_magic_cast (dark_magic.cpp).
#include "game/banish.h"
#include "game/game.h"
#include "game/save_file.h"

namespace morvane {

// Each handled key returns a section; battle_round gives the enemy its next strike, so an action
// that changes nothing, such as z with no MP or x with no potions, still costs a turn.
Section battle_keys(Game& g) {
    GameState& s = g.s;
step_424:
    g.check(424);
    s.key = g.p.read_key(); g.check(425);

    // While an error is pending g.test holds, so this branch is taken whatever the key.
    if (g.test(426, s.key == " ")) {
        // Brute force reaches only a devil; against anything else the turn
        // passes with no damage.
        if (g.test(427, s.devil_roll == 1)) { s.devil_hp = s.devil_hp - s.brute_ap; g.check(427); }
        if (g.test(429, s.devil_roll == 1)) {
            // The devil survives while its HP stays above 0: 300 minus 100 brute AP leaves 200 and
            // the round repeats.
            if (!g.test(430, s.devil_hp <= 0)) return Section::battle_round;
            return banish(g, 431, s.devils_banished, 432, s.devil_roll);
        }
        return Section::battle_round;
    }

    if (g.test(440, s.key == "b")) {
        s.poltergeist_roll = 0; g.check(442);
        s.devil_roll = 0;       g.check(442);
        s.poisoned = 0;         g.check(442);
        s.psy_applied = 0;      g.check(442);
        s.stun_turns = 0;       g.check(442);
        return Section::world_tick;
    }

    if (g.test(445, s.key == "v")) {
        s.from_battle = 1; g.check(446);
        return Section::spell_screen;
    }

    if (g.test(450, s.key == "z")) {
        if (g.test(451, s.mp <= 0)) return Section::battle_round;
        s.mp = s.mp - 1; g.check(452);
        // Only MP is written to the save file here; the healed hit points are not.
        g.write(453, save_file::mp_position, s.mp);
        s.hp = s.hp + s.light_ap; g.check(454);
        return Section::battle_round;
    }

    if (g.test(457, s.key == "m")) return dark_magic_cast(g);

    if (g.test(544, s.key == "x")) {
        if (!g.test(545, s.potions == 0)) {
            s.mp = s.mp + 3;           g.check(546);
            s.potions = s.potions - 1; g.check(547);
        }
        g.check(548);
        return Section::battle_round;
    }

    // Any other key reads again; the loop leaves only through a handled key.
    goto step_424;
}

}  // namespace morvane
