/*
 * Starts the game routine: opening runs once, then a loop dispatches each returned Section to its
 * function until an ending halts the program.
 */
#include "game/game.h"

namespace morvane {

void game_main(Platform& p, GameState& s) {
    Game g{p, s};
    // opening runs outside the loop because no Section names it; its result, title_menu, starts
    // the dispatch.
    run_sections(g, opening(g));
}

void run_sections(Game& g, Section next) {
    for (;;) {
        switch (next) {
            case Section::title_menu: next = title_menu(g); break;
            case Section::load_game: next = load_game(g); break;
            case Section::new_game: next = new_game(g); break;
            case Section::world_tick: next = world_tick(g); break;
            case Section::battle_setup: next = battle_setup(g); break;
            case Section::battle_round: next = battle_round(g); break;
            case Section::battle_status: next = battle_status(g); break;
            case Section::battle_keys: next = battle_keys(g); break;
            case Section::map_loop: next = map_loop(g); break;
            case Section::spell_screen: next = spell_screen(g); break;
            // game_over and victory are noreturn, so these cases need no break.
            case Section::game_over: game_over(g);
            case Section::victory: victory(g);
        }
    }
}

}  // namespace morvane
