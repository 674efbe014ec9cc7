// Loading and starting a game: the save file that a new game leaves, what a
// load takes from a file, and every error that the open, the reads and the
// writes of steps 19 to 30 can meet, each in the dialog of its own step.
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/save_file.h"
#include "tests/support/save_bytes.h"
#include "tests/support/scenario.h"
#include "tests/support/immutable_file.h"
#include "tests/support/trace.h"
#include "tests/support/unprivileged.h"

using morvane::test::between;
using morvane::test::ImmutableFile;
using morvane::test::run_unprivileged;

namespace morvane {
namespace {

namespace fs = std::filesystem;
using test::bits_of;
using test::Bytes;
using test::number_bytes;
using test::Outcome;
using test::Scenario;
using test::write_file;

// Carriage return, the key that start() presses to end the typed name.
constexpr char enter = 13;

// Joins the byte runs in the order given; an empty list gives an empty Bytes. Used to build whole
// file images from header bytes and stored numbers.
Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The menu key, the typed name and Enter; the game then plays its first
// world tick and stops at the map loop's first poll.
void start(Scenario& sc, char menu_key, const std::string& name) {
    sc.press(std::string(1, menu_key));
    sc.press(name);
    // Without this Enter the name is never finished, and the run halts during name entry before
    // any open, as AStopWhileTypingTheNameHaltsBeforeTheOpen checks.
    sc.press(std::string(1, enter));
}

// Every dialog as "caption @ step".
std::vector<std::string> dialogs(const std::vector<test::ShownBox>& boxes) {
    std::vector<std::string> out;
    for (const test::ShownBox& b : boxes) {
        // Each box text begins "Line: N (in main module)". The search for a space from index 6
        // skips the space after "Line:", so the cut ends right after the step number. For "Line:
        // 19 (in main module)" the cut is "Line: 19", and substr(6) leaves "19". A text with no
        // later space is kept whole.
        const std::string line = b.text.substr(0, b.text.find(' ', 6));
        out.push_back(b.caption + " @ " + line.substr(6));
    }
    return out;
}

// Builds the expected list for one caption at several steps, in the order given and in the same
// "caption @ step" form that dialogs() produces.
std::vector<std::string> repeat(const std::string& caption, std::initializer_list<int> steps) {
    std::vector<std::string> out;
    for (int step : steps) out.push_back(caption + " @ " + std::to_string(step));
    return out;
}

// Appends b after a. Because a is taken by value, neither operand changes, so the case table can
// join two error lists inline.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// What a new game leaves in a file that did not exist.
const Bytes new_game_file = concat({{0, 0, 0}, number_bytes(12), number_bytes(100), number_bytes(25)});

TEST(NewGame, AMissingFileIsCreatedWithTheThreeStartValues) {
    Scenario sc;
    sc.trace_steps();
    start(sc, '2', "hero.sav");
    const Outcome outcome = sc.run();
    EXPECT_TRUE(outcome.halted);
    EXPECT_TRUE(outcome.script_ran_out);
    EXPECT_TRUE(sc.host.boxes.empty());
    EXPECT_EQ(sc.save_bytes("hero.sav"), new_game_file);
    EXPECT_EQ(new_game_file.size(), 15u);
    // The trace goes straight from the open at 27 through the three writes at 28 to 30 into the
    // world tick at 33.
    EXPECT_EQ(between(sc.steps, 25, 33), (std::vector<int>{25, 26, 26, 26, 27, 28, 29, 30, 33}));
    EXPECT_EQ(sc.state.save_name, "hero.sav");
    EXPECT_EQ(sc.state.lives, 12.0f);
    EXPECT_EQ(sc.state.mp, 25.0f);
    EXPECT_EQ(sc.state.brute_ap, 100.0f);
    EXPECT_EQ(sc.state.potions, 0.0f);
    // The file stays open for the rest of the run.
    EXPECT_TRUE(sc.platform.file_number_table.contains(1));
    // writable shows that the file number was opened for writing and not only for reading.
    EXPECT_TRUE(sc.platform.file_number_table.at(1)->writable);
}

TEST(NewGame, AnExistingFileKeepsItsPotionsAndItsSpellBook) {
    Scenario sc;
    Bytes old;
    // 3 + 4 * 4 + 32 * 2 + 5 = 88 bytes of a counting pattern, so any byte the new game changed
    // would differ from the old file.
    for (int i = 0; i < 3 + 4 * 4 + 32 * 2 + 5; ++i) old.push_back(static_cast<std::uint8_t>(0xA0 + i));
    const Bytes stored_potions = number_bytes(7);
    // Offset 15 (position 16) holds the potion count, after 3 header bytes and three 4-byte
    // numbers.
    std::copy(stored_potions.begin(), stored_potions.end(), old.begin() + 15);
    write_file(sc.folder / "old.sav", old);

    start(sc, '2', "old.sav");
    sc.run();
    EXPECT_TRUE(sc.host.boxes.empty());
    Bytes expected = old;
    const Bytes written = concat({number_bytes(12), number_bytes(100), number_bytes(25)});
    // The new game overwrites only bytes 3 to 14, the three start values. The potions at 15 and
    // the rest of the file stay as they were.
    std::copy(written.begin(), written.end(), expected.begin() + 3);
    EXPECT_EQ(sc.save_bytes("old.sav"), expected);
    EXPECT_EQ(sc.state.potions, 0.0f);  // play starts without the stored potions
}

TEST(NewGame, TheNameSeparatesFoldersWithEitherSlash) {
    for (const std::string name : {"saves\\one.sav", "saves/one.sav"}) {
        SCOPED_TRACE(name);
        Scenario sc;
        fs::create_directories(sc.folder / "saves");
        start(sc, '2', name);
        sc.run();
        EXPECT_TRUE(sc.host.boxes.empty());
        // Both separators must reach the same file inside the test folder.
        EXPECT_EQ(sc.save_bytes("saves/one.sav"), new_game_file);
        EXPECT_EQ(sc.state.save_name, name);  // kept as typed
    }
}

struct LoadCase {
    const char* label;
    // The file contents are written to the test folder before the keys run.
    std::optional<Bytes> file;  // none: no file of that name
    // These follow the order of the state checks, not the file order: in the file mp is stored
    // before potions.
    float lives, brute_ap, potions, mp;
};

TEST(LoadGame, TheFourValuesComeFromTheirPositions) {
    const float huge = 1e30f;
    // Each image is 3 header bytes, then lives, brute_ap, mp and potions at offsets 3, 7, 11 and
    // 15. So in the second case -250.75 is mp and -0.0 is potions, and in the third 3e-40f is mp
    // and 2 is potions. Bytes missing at the end give zero, with no dialog.
    const LoadCase cases[] = {
        {"a file written by a new game only", new_game_file, 12, 100, 0, 25},
        {"fractions and negative values",
         concat({{1, 2, 3}, number_bytes(-1.5f), number_bytes(0.1f), number_bytes(-250.75f), number_bytes(-0.0f)}),
         -1.5f, 0.1f, -0.0f, -250.75f},
        {"huge values",
         concat({{0, 0, 0}, number_bytes(huge), number_bytes(-huge), number_bytes(3e-40f), number_bytes(2)}), huge,
         -huge, 2, 3e-40f},
        // Position 16 is cut after two bytes: the low bytes from the file, the high ones zero.
        {"a file of 17 bytes", concat({{0, 0, 0}, number_bytes(3), number_bytes(4), number_bytes(5), {0x34, 0x12}}), 3,
         4, test::number_at(Bytes{0x34, 0x12, 0, 0}, 1), 5},
        {"an empty file", Bytes{}, 0, 0, 0, 0},
        {"no file at all", std::nullopt, 0, 0, 0, 0},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.label);
        Scenario sc;
        sc.trace_steps();
        if (c.file) write_file(sc.folder / "game.sav", *c.file);
        start(sc, '1', "game.sav");
        const Outcome outcome = sc.run();
        EXPECT_TRUE(outcome.halted);
        EXPECT_TRUE(sc.host.boxes.empty());
        // Same shape as a new game: the open at 19, the four reads at 20 to 23, then the tick at
        // 33.
        EXPECT_EQ(between(sc.steps, 17, 33), (std::vector<int>{17, 18, 18, 18, 19, 20, 21, 22, 23, 33}));
        EXPECT_EQ(bits_of(sc.state.lives), bits_of(c.lives));
        EXPECT_EQ(bits_of(sc.state.brute_ap), bits_of(c.brute_ap));
        EXPECT_EQ(bits_of(sc.state.potions), bits_of(c.potions));
        EXPECT_EQ(bits_of(sc.state.mp), bits_of(c.mp));
        // hp and book_pos are not taken from the file. hp keeps its start value, and book_pos is 0
        // after any load.
        EXPECT_EQ(sc.state.hp, 10000.0f);
        EXPECT_EQ(sc.state.book_pos, 0.0f);
        // A load changes nothing in the file; a missing one is created empty.
        EXPECT_TRUE(fs::exists(sc.folder / "game.sav"));
        EXPECT_EQ(sc.save_bytes("game.sav"), c.file.value_or(Bytes{}));
    }
}

TEST(LoadGame, AStopWhileTypingTheNameHaltsBeforeTheOpen) {
    Scenario sc;
    sc.trace_steps();
    sc.press("1");
    sc.press("half");  // the script runs out before Enter
    const Outcome outcome = sc.run();
    EXPECT_TRUE(outcome.halted);
    EXPECT_FALSE(fs::exists(sc.folder / "half"));
    EXPECT_TRUE(sc.platform.file_number_table.empty());
    // The last traced step is 18, before the open at 19.
    EXPECT_EQ(sc.steps.back(), 18);
}

// An error case: the name typed (or made by `prepare` in the test folder),
// and the dialogs that follow, all answered Yes.
struct ErrorCase {
    const char* label;
    char menu_key;
    std::string name;
    // Empty for cases that need nothing made. Otherwise it is called with the scenario folder
    // before the keys are queued.
    std::function<void(const fs::path&)> prepare;
    // In the order shown and in the form that dialogs() builds.
    std::vector<std::string> expected;
};

// After a failed open on a load, each of the four reads at 20 to 23 raises #52, the "Bad file name
// or number" box that TheDialogNamesTheStepAndTheMessage shows.
const std::vector<std::string> load_after_failed_open = repeat("Unhandled Error #52", {20, 21, 22, 23});
// After a failed open on a new game, the three writes at 28 to 30 each fail in the same way.
const std::vector<std::string> new_after_failed_open = repeat("Unhandled Error #52", {28, 29, 30});

void make_folder(const fs::path& folder) { fs::create_directories(folder / "saves"); }
// An ASSERT in a void helper returns only from the helper, so a failed mkfifo is reported but the
// case still runs.
void make_fifo(const fs::path& folder) { ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0666), 0); }

TEST(SaveFileErrors, EachInTheDialogOfItsOwnStep) {
    // Open errors (#76, #70, #68, #64) are shown at the open step, followed by #52 at every
    // transfer. Device errors (#75, #54) come after an open that worked, so only the transfer
    // steps report them.
    const ErrorCase cases[] = {
        {"empty name, load", '1', "", {}, repeat("Unhandled Error #76", {19}) + load_after_failed_open},
        {"empty name, new game", '2', "", {}, repeat("Unhandled Error #76", {27}) + new_after_failed_open},
        {"missing folder", '1', "nowhere\\x.sav", {}, repeat("Unhandled Error #76", {19}) + load_after_failed_open},
        {"a folder's name, load", '1', "saves", make_folder, repeat("Unhandled Error #70", {19}) + load_after_failed_open},
        {"a folder's name, new game", '2', "saves", make_folder,
         repeat("Unhandled Error #70", {27}) + new_after_failed_open},
        {"full disk, new game", '2', "/dev/full", {}, repeat("Unhandled Error #75", {28, 29, 30})},
        {"full disk, load: reads give zeros", '1', "/dev/full", {}, {}},
        {"screen device, load", '1', "SCRN:", {}, repeat("Unhandled Error #75", {20, 21, 22, 23})},
        {"screen device, new game", '2', "scrn:", {}, repeat("Unhandled Error #75", {28, 29, 30})},
        {"serial port", '2', "COM1:", {}, repeat("Unhandled Error #68", {27}) + new_after_failed_open},
        {"serial port with settings", '1', "\"com2:9600,n,8,1\"", {},
         repeat("Unhandled Error #68", {19}) + load_after_failed_open},
        {"malformed serial port", '1', "COM300:", {}, repeat("Unhandled Error #64", {19}) + load_after_failed_open},
        {"malformed serial settings", '2', "COM1:fast", {}, repeat("Unhandled Error #64", {27}) + new_after_failed_open},
        {"FIFO, load", '1', "pipe", make_fifo, repeat("Unhandled Error #54", {20, 21, 22, 23})},
        {"FIFO, new game", '2', "pipe", make_fifo, repeat("Unhandled Error #54", {28, 29, 30})},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.label);
        Scenario sc;
        if (c.prepare) c.prepare(sc.folder);
        start(sc, c.menu_key, c.name);
        const Outcome outcome = sc.run();
        EXPECT_TRUE(outcome.halted);
        EXPECT_TRUE(outcome.script_ran_out);  // every Yes went on to the world tick
        EXPECT_EQ(dialogs(sc.host.boxes), c.expected);
        // Only a load that showed a dialog had failing reads. The /dev/full load shows none, so it
        // is left out here.
        if (c.menu_key == '1' && !c.expected.empty()) {
            // Every read failed: the start values stay.
            EXPECT_EQ(sc.state.lives, 12.0f);
            EXPECT_EQ(sc.state.brute_ap, 100.0f);
            EXPECT_EQ(sc.state.mp, 25.0f);
            EXPECT_EQ(sc.state.potions, 0.0f);
        }
    }
}

TEST(SaveFileErrors, TheDialogNamesTheStepAndTheMessage) {
    Scenario sc;
    start(sc, '1', "");
    sc.run();
    // Both boxes come from one empty-name load: the failed open at 19, then the first read at 20.
    ASSERT_GE(sc.host.boxes.size(), 2u);
    EXPECT_EQ(sc.host.boxes[0].caption, "Unhandled Error #76");
    // The text has three lines: the step, the message, and the question that the Yes/No answer
    // replies to.
    EXPECT_EQ(sc.host.boxes[0].text, "Line: 19 (in main module)\nPath not found\nContinue?");
    EXPECT_EQ(sc.host.boxes[0].type, BoxType::yes_no);
    EXPECT_EQ(sc.host.boxes[1].text, "Line: 20 (in main module)\nBad file name or number\nContinue?");
}

TEST(SaveFileErrors, NoAfterAFailedOpenEndsTheProgram) {
    Scenario sc;
    sc.trace_steps();
    // The only queued answer is No, so it answers the first box shown.
    sc.host.answers.push_back(BoxAnswer::no);
    start(sc, '2', "saves");
    // The folder is made after the keys are queued. Only its presence when the run starts matters.
    make_folder(sc.folder);
    const Outcome outcome = sc.run();
    EXPECT_TRUE(outcome.halted);
    EXPECT_TRUE(outcome.program_ended);
    EXPECT_EQ(dialogs(sc.host.boxes), repeat("Unhandled Error #70", {27}));
    // The run ends at the open, before any write or the tick.
    EXPECT_EQ(sc.steps.back(), 27);
}

struct ReadOnlyRun {
    std::vector<std::string> dialogs;
    // These stay 0 when the report cannot be decoded.
    float lives = 0, brute_ap = 0, potions = 0, mp = 0;
};

// Runs the scenario as user and group 65534 and brings back its dialogs and
// the four values; nullopt when that is not possible.
std::optional<ReadOnlyRun> run_read_only(Scenario& sc) {
    // The lambda packs its result as text: each dialog followed by a newline, a bar, then the 4
    // raw bytes of lives, brute_ap, potions and mp. A run that throws returns a text with no bar
    // instead.
    const auto report = run_unprivileged([&sc]() -> std::string {
        try {
            sc.run();
        } catch (...) {
            return "the scenario failed";
        }
        std::string text;
        for (const std::string& d : dialogs(sc.host.boxes)) text += d + "\n";
        text += "|";
        for (float v : {sc.state.lives, sc.state.brute_ap, sc.state.potions, sc.state.mp})
            text.append(reinterpret_cast<const char*>(&v), 4);
        return text;
    });
    // No report means running unprivileged was not possible here, and the caller gives up on that
    // way.
    if (!report) return std::nullopt;
    ReadOnlyRun run;
    const std::size_t bar = report->rfind('|');
    // A good report has exactly 16 bytes after the bar. Anything else, such as the exception text
    // with no bar, is turned into the single dialog "the child failed".
    if (bar == std::string::npos || report->size() != bar + 17) {
        run.dialogs = {"the child failed"};
        return run;
    }
    // Every dialog was written with a trailing newline, so the split ends exactly at the bar. With
    // no dialogs, bar is 0 and the loop does not run.
    for (std::size_t from = 0; from < bar;) {
        const std::size_t nl = report->find('\n', from);
        run.dialogs.push_back(report->substr(from, nl - from));
        from = nl + 1;
    }
    float* values[] = {&run.lives, &run.brute_ap, &run.potions, &run.mp};
    // Value i sits at bar + 1 + 4 * i. memcpy copies those bytes back into the float, the reverse
    // of the raw append in the lambda.
    for (int i = 0; i < 4; ++i) std::memcpy(values[i], report->data() + bar + 1 + 4 * i, 4);
    return run;
}

// Header 9, 9, 9, then lives 3, brute_ap 40, mp 5 and potions 2. None of these equals a start
// value, so a real load is easy to tell apart.
const Bytes stored = concat({{9, 9, 9}, number_bytes(3), number_bytes(40), number_bytes(5), number_bytes(2)});

TEST(SaveFileErrors, AReadOnlyFileLoadsAndRefusesEveryWriteOfANewGame) {
    // Counts the setups that could be made. The test is skipped only when there are none.
    int ways = 0;
    // Root: an immutable file.
    for (char menu_key : {'1', '2'}) {
        Scenario sc;
        write_file(sc.folder / "locked.sav", stored);
        ImmutableFile immutable(sc.folder / "locked.sav");
        // If the immutable flag cannot be set, the whole root loop is left, not only this key.
        if (!immutable.set()) break;
        ++ways;
        SCOPED_TRACE(std::string("immutable, menu key ") + menu_key);
        start(sc, menu_key, "locked.sav");
        sc.run();
        // A load only reads, so the locked file yields its values with no dialog. A new game opens
        // it, but each of the three writes at 28 to 30 fails with #75 and the start values stay.
        if (menu_key == '1') {
            EXPECT_TRUE(sc.host.boxes.empty());
            EXPECT_EQ(sc.state.lives, 3.0f);
            EXPECT_EQ(sc.state.brute_ap, 40.0f);
            EXPECT_EQ(sc.state.mp, 5.0f);
            EXPECT_EQ(sc.state.potions, 2.0f);
        } else {
            EXPECT_EQ(dialogs(sc.host.boxes), repeat("Unhandled Error #75", {28, 29, 30}));
            EXPECT_EQ(sc.state.lives, 12.0f);
        }
        sc.platform.close_all_files();
        // Neither menu key changed the stored bytes.
        EXPECT_EQ(sc.save_bytes("locked.sav"), stored);
    }
    // An unprivileged user: the permission bits.
    for (char menu_key : {'1', '2'}) {
        Scenario sc;
        write_file(sc.folder / "ro.sav", stored);
        // Mode 0444 lets everyone read and no one write, which an unprivileged user cannot
        // override.
        fs::permissions(sc.folder / "ro.sav", fs::perms(0444));
        start(sc, menu_key, "ro.sav");
        // The keys were queued before this call, and the run itself happens as user 65534.
        const auto run = run_read_only(sc);
        // Leaves the loop when running unprivileged is not possible, so that way is not counted.
        if (!run) break;
        ++ways;
        SCOPED_TRACE(std::string("unprivileged, menu key ") + menu_key);
        if (menu_key == '1') {
            EXPECT_EQ(run->dialogs, std::vector<std::string>{});
            EXPECT_EQ(run->lives, 3.0f);
            EXPECT_EQ(run->brute_ap, 40.0f);
            EXPECT_EQ(run->mp, 5.0f);
            EXPECT_EQ(run->potions, 2.0f);
        } else {
            EXPECT_EQ(run->dialogs, repeat("Unhandled Error #75", {28, 29, 30}));
            EXPECT_EQ(run->lives, 12.0f);
        }
        // Checked after the unprivileged run has finished: the file must still hold exactly the
        // stored bytes.
        EXPECT_EQ(sc.save_bytes("ro.sav"), stored);
    }
    if (ways == 0) GTEST_SKIP() << "neither an immutable file nor an unprivileged user is possible here";
}

}  // namespace
}  // namespace morvane
