// The binary file operations on a real file system: open and its fallbacks,
// 4-byte reads and writes at 1-based positions, close, and the error numbers.
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/support/scripted_host.h"
#include "tests/support/immutable_file.h"
#include "tests/support/save_bytes.h"
#include "tests/support/unprivileged.h"

using morvane::test::bits_at;
using morvane::test::bits_of;
using morvane::test::Bytes;
using morvane::test::file_bytes;
using morvane::test::ImmutableFile;
using morvane::test::run_unprivileged;
using morvane::test::write_file;

namespace morvane {
namespace {

namespace fs = std::filesystem;

// Byte i holds 0x10 + i, so any offset can be checked by its value: offset 3 holds 0x13, and
// offset 15 holds 0x1F.
Bytes counting_bytes(int n) {
    Bytes b;
    for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(0x10 + i));
    return b;
}

class Files : public ::testing::Test {
protected:
    // Each test gets its own folder under the system temporary directory, named with a random
    // number, so tests do not share files.
    Files() {
        std::random_device entropy;
        dir = fs::temp_directory_path() / ("morvane-files-" + std::to_string(entropy()));
        fs::create_directories(dir);
        fs::permissions(dir, fs::perms::all);  // reachable by an unprivileged child
    }
    ~Files() override {
        // Closes every platform slot before the folder is removed, so no handle the platform
        // opened stays open past the test.
        p.close_all_files();
        // The error_code overload reports a failed removal into ignored instead of throwing out of
        // the destructor.
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // The pending error number, which is then cleared as a Yes would.
    std::uint32_t take_error() { return p.control.pending_error.exchange(0); }

    // The absolute name of a file in the test folder, as open_file is given it.
    std::string path(const std::string& name) const { return (dir / name).string(); }

    // host is declared before p because p is built from it, and members are initialised in
    // declaration order.
    test::ScriptedHost host;
    Platform p{host};
    fs::path dir;
};

TEST_F(Files, AMissingFileIsCreatedEmptyAndReadsAsZeros) {
    // The name does not exist yet, so open_file has to create it, and number 1 then refers to that
    // file.
    p.open_file(path("new.sav"), 1);
    ASSERT_EQ(take_error(), 0u);
    ASSERT_TRUE(fs::exists(dir / "new.sav"));
    EXPECT_EQ(fs::file_size(dir / "new.sav"), 0u);
    // The new file's mode is 0666 less the process umask. The lambda reads the umask by setting it
    // to 0 and at once putting the old value back, because umask can only be read that way.
    EXPECT_EQ(fs::status(dir / "new.sav").permissions() & fs::perms::all, fs::perms(0666 & ~[] {
                  const mode_t m = umask(0);
                  umask(m);
                  return m;
              }()));
    // Every position, even one far past the empty file, reads back four zero bytes with no error.
    // v starts at 7, so a value the read left untouched would show.
    for (std::int64_t pos : {1, 4, 16, 1000000}) {
        float v = 7;
        p.get_bytes(1, pos, byte_view(v));
        EXPECT_EQ(take_error(), 0u);
        EXPECT_EQ(bits_of(v), 0u) << "position " << pos;
    }
    EXPECT_EQ(fs::file_size(dir / "new.sav"), 0u);  // reads do not grow the file
}

TEST_F(Files, OpenKeepsExistingBytesAndReadsThemRaw) {
    write_file(dir / "old.sav", counting_bytes(20));
    p.open_file(path("old.sav"), 1);
    ASSERT_EQ(take_error(), 0u);
    EXPECT_EQ(file_bytes(dir / "old.sav"), counting_bytes(20));
    // slot is a reference into the table and is read again after get_bytes, so the test relies on
    // number 1's slot staying the same object while it is open.
    const FileSlot& slot = *p.file_number_table.at(1);
    EXPECT_TRUE(slot.readable);
    EXPECT_TRUE(slot.writable);
    EXPECT_FALSE(slot.screen_device);
    // offset is 0-based, and a fresh slot stands at the start of the file.
    EXPECT_EQ(slot.offset, 0);

    float v = 0;
    p.get_bytes(1, 4, byte_view(v));  // offsets 3 to 6, little-endian
    EXPECT_EQ(take_error(), 0u);
    // Position 4 is offset 3. Offsets 3 to 6 hold 0x13 to 0x16, and read little-endian they give
    // 0x16151413.
    EXPECT_EQ(bits_of(v), 0x16151413u);
    // After the read the offset stands just past the last byte read: 3 + 4 = 7.
    EXPECT_EQ(slot.offset, 7);
}

TEST_F(Files, AReadCutByTheEndOfTheFileIsFilledWithZeros) {
    write_file(dir / "short.sav", counting_bytes(17));
    p.open_file(path("short.sav"), 1);
    float v = 0;
    // In a 17-byte file the offsets run from 0 to 16. Position 16 asks for offsets 15 to 18; only
    // 0x1F and 0x20 exist, and the other two bytes come back as zeros.
    p.get_bytes(1, 16, byte_view(v));  // offsets 15 and 16 exist
    EXPECT_EQ(take_error(), 0u);
    EXPECT_EQ(bits_of(v), bits_at(Bytes{0x1F, 0x20, 0, 0}, 1));
    // The offset moves only past the two bytes that were there: 15 + 2 = 17.
    EXPECT_EQ(p.file_number_table.at(1)->offset, 17);

    v = 5;
    p.get_bytes(1, 30, byte_view(v));  // wholly past the end
    EXPECT_EQ(take_error(), 0u);
    EXPECT_EQ(bits_of(v), 0u);
    // Nothing is read at position 30, so the offset stays where the move put it: 30 - 1 = 29.
    EXPECT_EQ(p.file_number_table.at(1)->offset, 29);
}

TEST_F(Files, AWriteBeyondTheEndGrowsTheFileWithZerosBetween) {
    write_file(dir / "grow.sav", counting_bytes(16));
    p.open_file(path("grow.sav"), 1);
    float v = -2.5f;
    // Position 20 covers offsets 19 to 22 of a 16-byte file, so the file grows to 23 bytes.
    p.put_bytes(1, 20, byte_view(v));
    EXPECT_EQ(take_error(), 0u);
    // 19 + 4 = 23, just past the written bytes.
    EXPECT_EQ(p.file_number_table.at(1)->offset, 23);
    // With the system at once: no buffer to flush.
    Bytes expected = counting_bytes(16);
    // Three zero bytes fill offsets 16 to 18, and the four bytes of v follow.
    expected.insert(expected.end(), {0, 0, 0, 0x00, 0x00, 0x20, 0xC0});
    EXPECT_EQ(file_bytes(dir / "grow.sav"), expected);

    float back = 0;
    p.get_bytes(1, 20, byte_view(back));
    EXPECT_EQ(back, -2.5f);
    // Position 17 covers offsets 16 to 19: the three gap zeros and the first byte of v, which is
    // 0x00 here. The whole value therefore reads as zero bits.
    p.get_bytes(1, 17, byte_view(back));
    EXPECT_EQ(bits_of(back), 0u);
    EXPECT_EQ(take_error(), 0u);
}

TEST_F(Files, EveryBitPatternSurvivesAWriteAndARead) {
    p.open_file(path("bits.sav"), 1);
    // Results are compared as bit patterns through bits_of, not as floats, since a NaN never
    // compares equal to itself.
    const std::uint32_t patterns[] = {0x7FC00000u, 0xFFC00001u, 0x7F800000u, 0xFF800000u, 0x80000000u, 0x00000001u,
                                      0x7F7FFFFFu, 0x7FA00000u /* a signalling NaN */};
    std::int64_t pos = 4;
    for (std::uint32_t bits : patterns) {
        float v;
        // memcpy puts the bits into v without any float arithmetic on the way.
        std::memcpy(&v, &bits, 4);
        p.put_bytes(1, pos, byte_view(v));
        float back = 0;
        p.get_bytes(1, pos, byte_view(back));
        EXPECT_EQ(bits_of(back), bits) << std::hex << bits;
        // Each pattern gets its own four bytes, at positions 4, 8 and so on up to 32, so no
        // pattern is overwritten before it is read back.
        pos += 4;
    }
    EXPECT_EQ(take_error(), 0u);
}

TEST_F(Files, BackslashAndSlashBothSeparateFoldersInARelativeName) {
    fs::create_directories(dir / "saves");
    // The names below are relative, so the working folder moves into the test folder. It is put
    // back before any check, which leaves later tests in the folder they began in.
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    const Text name = "saves\\game.sav";
    // Number 2 tries the forward slash beside number 1's backslash. Both stay open until the
    // fixture closes all slots.
    p.open_file(name, 1);
    p.open_file("saves/other.sav", 2);
    fs::current_path(before);
    EXPECT_EQ(take_error(), 0u);
    EXPECT_EQ(name, "saves\\game.sav");  // the caller's text is not changed
    EXPECT_TRUE(fs::exists(dir / "saves" / "game.sav"));
    EXPECT_TRUE(fs::exists(dir / "saves" / "other.sav"));
    // The backslash became a folder separator and did not stay as a literal character in a file
    // name.
    EXPECT_FALSE(fs::exists(dir / "saves\\game.sav"));
}

TEST_F(Files, NoExtensionIsAddedAndCaseIsKept) {
    p.open_file(path("MyGame"), 1);
    EXPECT_EQ(take_error(), 0u);
    EXPECT_TRUE(fs::exists(dir / "MyGame"));
    // On a case-sensitive file system, this shows that the name was used with its letter case
    // exactly as given.
    EXPECT_FALSE(fs::exists(dir / "mygame"));
}

// An open that fails leaves the number free and names the failure.
struct OpenCase {
    // SCOPED_TRACE shows the label, so a failing expectation names its case.
    const char* label;
    std::function<std::string(const fs::path&)> name;  // made in the test folder
    // The error number that open_file must leave pending for this name.
    std::uint32_t error;
};

TEST_F(Files, OpenFailuresRaiseTheirNumbersAndLeaveTheNumberFree) {
    // Serial names with a port from 1 to 255 and well-formed settings, in any letter case, expect
    // 68. A missing or out-of-range port, a bad setting, an extra field or a blank expects 64.
    const OpenCase cases[] = {
        {"empty name", [](const fs::path&) { return std::string(); }, 76},
        {"missing folder", [](const fs::path& d) { return (d / "nowhere" / "x.sav").string(); }, 76},
        {"a file used as a folder", [](const fs::path& d) {
             // A plain file named plain makes the parent of x.sav something that is not a folder.
             write_file(d / "plain", {1});
             return (d / "plain" / "x.sav").string();
         }, 76},
        {"a folder's name", [](const fs::path& d) {
             fs::create_directories(d / "folder");
             // Opening a folder as a file gives 70, not the 76 of the missing paths above.
             return (d / "folder").string();
         }, 70},
        {"a folder's name with a backslash", [](const fs::path& d) {
             fs::create_directories(d / "folder2");
             // The trailing backslash counts as a separator, so this is also a folder's name and
             // gives the same 70.
             return (d / "folder2").string() + "\\";
         }, 70},
        {"a zero byte in the name", [](const fs::path& d) { return (d / "cut").string() + std::string(1, '\0') + "off"; }, 53},
        {"a name part too long", [](const fs::path& d) { return (d / std::string(300, 'n')).string(); }, 53},
        {"a socket", [](const fs::path& d) {
             // Binding a UNIX socket to this name leaves a socket entry in the folder after the
             // descriptor closes. The open therefore meets a socket, not a missing name.
             const std::string s = (d / "sock").string();
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un addr{};
             addr.sun_family = AF_UNIX;
             // addr was zero-filled by {}, and strncpy copies at most one byte less than sun_path
             // holds, so the path always ends in a zero byte.
             std::strncpy(addr.sun_path, s.c_str(), sizeof addr.sun_path - 1);
             ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
             ::close(fd);
             return s;
         }, 68},
        {"COM1:", [](const fs::path&) { return std::string("COM1:"); }, 68},
        {"com255: with settings", [](const fs::path&) { return std::string("com255:9600,n,8,1"); }, 68},
        {"COM7: with some settings empty", [](const fs::path&) { return std::string("CoM7:,E,,1.5"); }, 68},
        {"COM: no port number", [](const fs::path&) { return std::string("COM:"); }, 64},
        {"COM256:", [](const fs::path&) { return std::string("COM256:"); }, 64},
        {"COM1000:", [](const fs::path&) { return std::string("COM1000:"); }, 64},
        {"COM99999999999999999999:", [](const fs::path&) { return std::string("COM99999999999999999999:"); }, 64},
        {"COM1: bad speed", [](const fs::path&) { return std::string("COM1:fast"); }, 64},
        {"COM1: bad parity", [](const fs::path&) { return std::string("COM1:9600,X"); }, 64},
        {"COM1: bad data bits", [](const fs::path&) { return std::string("COM1:9600,N,9"); }, 64},
        {"COM1: bad stop bits", [](const fs::path&) { return std::string("COM1:9600,N,8,3"); }, 64},
        {"COM1: too many fields", [](const fs::path&) { return std::string("COM1:9600,N,8,1,X"); }, 64},
        {"COM1: a blank", [](const fs::path&) { return std::string("COM1: 9600"); }, 64},
    };
    // Every case reuses number 1, which works only because a failed open leaves that number free.
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.label);
        p.open_file(c.name(dir), 1);
        EXPECT_EQ(take_error(), c.error);
        EXPECT_FALSE(p.file_number_table.contains(1));
        float v = 3;
        // With number 1 not open, both accesses give 52, and v keeps its 3.
        p.get_bytes(1, 4, byte_view(v));
        EXPECT_EQ(take_error(), 52u);
        EXPECT_EQ(v, 3.0f);
        p.put_bytes(1, 4, byte_view(v));
        EXPECT_EQ(take_error(), 52u);
    }
    // The name with a zero byte was refused whole: no file named by the part before the zero was
    // made.
    EXPECT_FALSE(fs::exists(dir / "cut"));
}

TEST_F(Files, NamesThatOnlyLookLikeSerialPortsAreFiles) {
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    // Each name breaks the serial pattern in one way: port 0, a leading zero, no colon, a letter
    // after the number, a letter as the port, no port at all, or a character before COM.
    for (const char* name : {"COM0:", "COM01:", "COM1", "COM1x:", "COMA:", "com", "xCOM1:"}) {
        p.open_file(name, 1);
        EXPECT_EQ(take_error(), 0u) << name;
        // The working folder is the test folder, so each name becomes a file there.
        EXPECT_TRUE(fs::exists(dir / name)) << name;
        // Frees number 1 for the next name.
        p.close_file(1);
    }
    fs::current_path(before);
}

TEST_F(Files, TheScreenDeviceOpensAndThenRefusesEveryAccess) {
    // The device name matches in any letter case, and whatever follows the colon is ignored.
    for (const char* name : {"SCRN:", "scrn:", "ScRn:anything"}) {
        SCOPED_TRACE(name);
        const fs::path before = fs::current_path();
        // With the working folder moved, a file wrongly made for the name would land in the test
        // folder, and the is_empty check below would catch it.
        fs::current_path(dir);
        p.open_file(name, 1);
        fs::current_path(before);
        ASSERT_EQ(take_error(), 0u);
        EXPECT_TRUE(fs::is_empty(dir));  // no system file
        const FileSlot& slot = *p.file_number_table.at(1);
        EXPECT_TRUE(slot.screen_device);
        // The screen-device slot holds no system handle.
        EXPECT_EQ(slot.handle, -1);
        float v = 9;
        p.get_bytes(1, 4, byte_view(v));
        // Reads and writes on it both give 75 and leave v as it was.
        EXPECT_EQ(take_error(), 75u);
        EXPECT_EQ(v, 9.0f);
        p.put_bytes(1, 4, byte_view(v));
        EXPECT_EQ(take_error(), 75u);
        p.close_file(1);
        EXPECT_FALSE(p.file_number_table.contains(1));
    }
    p.open_file(path("SCRN"), 1);  // without the colon: a file
    EXPECT_EQ(take_error(), 0u);
    EXPECT_TRUE(fs::exists(dir / "SCRN"));
}

TEST_F(Files, NumberAndPositionChecksComeBeforeAnyAccess) {
    write_file(dir / "f.sav", counting_bytes(8));
    // Numbers below 1 are refused with 52 before any file is touched.
    p.open_file(path("f.sav"), 0);
    EXPECT_EQ(take_error(), 52u);
    p.open_file(path("f.sav"), -3);
    EXPECT_EQ(take_error(), 52u);
    p.open_file(path("f.sav"), 1);
    EXPECT_EQ(take_error(), 0u);
    // Number 1 is taken, so the open gives 55. The check comes before the create, so other.sav
    // must not exist.
    p.open_file(path("other.sav"), 1);
    EXPECT_EQ(take_error(), 55u);
    EXPECT_FALSE(fs::exists(dir / "other.sav"));

    struct Access {
        std::int64_t number, position;
        std::uint32_t error;
    };
    // Numbers that are not open give 52. On an open number, positions below 1 give 63, even the
    // minimum, for which position - 1 would not fit in an int64.
    const Access accesses[] = {{0, 4, 52}, {-1, 4, 52}, {2, 4, 52}, {1, 0, 63}, {1, -7, 63},
                               {1, std::numeric_limits<std::int64_t>::min(), 63}};
    for (const Access& a : accesses) {
        SCOPED_TRACE(testing::Message() << "number " << a.number << " position " << a.position);
        float v = 1.25f;
        p.get_bytes(a.number, a.position, byte_view(v));
        EXPECT_EQ(take_error(), a.error);
        EXPECT_EQ(v, 1.25f);
        p.put_bytes(a.number, a.position, byte_view(v));
        EXPECT_EQ(take_error(), a.error);
    }
    // None of the refused accesses read, wrote or moved the slot's offset.
    EXPECT_EQ(file_bytes(dir / "f.sav"), counting_bytes(8));
    EXPECT_EQ(p.file_number_table.at(1)->offset, 0);
}

TEST_F(Files, APendingErrorMakesEveryOperationDoNothing) {
    write_file(dir / "f.sav", counting_bytes(8));
    p.open_file(path("f.sav"), 1);
    // Leaves an error pending, as an earlier failed operation would.
    p.raise_error(70);
    p.open_file(path("fresh.sav"), 2);
    // The open of number 2 did nothing, so no file was created.
    EXPECT_FALSE(fs::exists(dir / "fresh.sav"));
    float v = 4;
    p.get_bytes(1, 1, byte_view(v));
    EXPECT_EQ(v, 4.0f);
    p.put_bytes(1, 1, byte_view(v));
    EXPECT_EQ(file_bytes(dir / "f.sav"), counting_bytes(8));
    p.close_file(1);
    // Even close_file does nothing while an error waits. close_all_files, in a later test, still
    // closes slots in that state.
    EXPECT_TRUE(p.file_number_table.contains(1));
    EXPECT_EQ(take_error(), 70u);  // the first error still waits
}

TEST_F(Files, CloseFreesTheNumberAndItsHandleAndNeverRaises) {
    p.open_file(path("a.sav"), 1);
    // The slot keeps the raw descriptor, which the checks below examine through fcntl.
    const int fd = p.file_number_table.at(1)->handle;
    ASSERT_GE(fd, 0);
    EXPECT_NE(::fcntl(fd, F_GETFD), -1);
    // The descriptor is opened close-on-exec, so a program started later does not inherit it.
    EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC);
    p.close_file(0);
    p.close_file(-1);
    // Numbers that are invalid or not open are ignored without raising an error.
    p.close_file(5);
    EXPECT_TRUE(p.file_number_table.contains(1));
    p.close_file(1);
    EXPECT_FALSE(p.file_number_table.contains(1));
    // F_GETFD fails once the descriptor is closed. No other open happens in between, so the number
    // cannot have been reused.
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
    p.close_file(1);  // again: nothing
    EXPECT_EQ(take_error(), 0u);
    // The same number and file can be opened again after the close.
    p.open_file(path("a.sav"), 1);  // free again
    EXPECT_EQ(take_error(), 0u);
}

TEST_F(Files, CloseAllClosesEveryNumberEvenWithAnErrorPending) {
    // Large numbers are fine: the table holds only the numbers in use.
    const std::int64_t numbers[] = {1, 3, 1'000'000'000'000'000};
    std::vector<int> handles;
    for (std::int64_t n : numbers) {
        // Each number gets its own file: n1, n3 and so on.
        p.open_file(path("n" + std::to_string(n)), n);
        ASSERT_EQ(take_error(), 0u);
        handles.push_back(p.file_number_table.at(n)->handle);
    }
    // A slot without a handle must also go when all slots are closed.
    p.open_file("SCRN:", 2);
    p.raise_error(75);  // a No leaves its error pending into the shutdown
    // Unlike close_file, this clears every slot even though 75 is still pending.
    p.close_all_files();
    EXPECT_TRUE(p.file_number_table.empty());
    // Each system descriptor is closed, not only its table entry.
    for (int fd : handles) EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
}

TEST_F(Files, AFullDiskRaises75AtEveryWriteAndReadsGoOn) {
    // /dev/full accepts opens and reads, and every write to it fails for lack of space.
    p.open_file("/dev/full", 1);
    ASSERT_EQ(take_error(), 0u);
    float v = 12;
    p.put_bytes(1, 4, byte_view(v));
    EXPECT_EQ(take_error(), 75u);
    p.put_bytes(1, 8, byte_view(v));
    // A failed write does not mark the slot: the next write raises 75 again.
    EXPECT_EQ(take_error(), 75u);
    p.get_bytes(1, 4, byte_view(v));
    EXPECT_EQ(take_error(), 0u);
    // Reads from /dev/full give zero bytes, so the read succeeds and v becomes 0.
    EXPECT_EQ(v, 0.0f);
}

TEST_F(Files, AFifoNeverHoldsTheGame) {
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0666), 0);
    p.open_file(path("pipe"), 1);  // would block without a writer if opened blocking read-only
    ASSERT_EQ(take_error(), 0u);
    float v = 6;
    p.get_bytes(1, 4, byte_view(v));  // a pipe has no positions: the move is refused
    EXPECT_EQ(take_error(), 54u);
    EXPECT_EQ(v, 6.0f);
    p.put_bytes(1, 4, byte_view(v));
    EXPECT_EQ(take_error(), 54u);
    // The refused move leaves the offset at 0.
    EXPECT_EQ(p.file_number_table.at(1)->offset, 0);
}

TEST_F(Files, ATerminalNeverHoldsTheGame) {
    // Opens a pseudo-terminal pair. The platform opens the slave end named by ptsname, and nothing
    // is ever written to the master.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) GTEST_SKIP() << "no pseudo-terminal";
    p.open_file(::ptsname(master), 1);
    ASSERT_EQ(take_error(), 0u);
    float v = 6;
    p.get_bytes(1, 4, byte_view(v));  // nothing typed: no wait
    // Any error is accepted here; the point is that get_bytes returns at once instead of waiting
    // for input.
    EXPECT_NE(take_error(), 0u);
    EXPECT_EQ(v, 6.0f);
    // Closes the platform's handle on the slave before the master is closed.
    p.close_all_files();
    ::close(master);
}

// The checks as the unprivileged child makes them; a failure adds a line.
struct Report {
    // Holds one line per failed check, so an empty text means every check in the child held.
    std::string text;
    // Only failures add text, so the parent can compare the whole report with the empty string.
    void check(bool holds, const std::string& what) {
        if (!holds) text += what + "\n";
    }
};

TEST_F(Files, WithoutTheRightToWriteTheOpenFallsBackToReadOnly) {
    write_file(dir / "ro.sav", counting_bytes(8));
    // ro.sav can only be read, wo.sav can only be written, and none.sav can be neither read nor
    // written.
    fs::permissions(dir / "ro.sav", fs::perms(0444));
    write_file(dir / "wo.sav", counting_bytes(8));
    fs::permissions(dir / "wo.sav", fs::perms(0222));
    write_file(dir / "none.sav", counting_bytes(8));
    fs::permissions(dir / "none.sav", fs::perms(0));
    fs::create_directories(dir / "locked");
    // Without write permission on locked, no file can be created inside it.
    fs::permissions(dir / "locked", fs::perms(0555));
    // FIFOs that only the fallbacks can open: a blocking open would wait for
    // the other end for ever.
    ASSERT_EQ(::mkfifo(path("ro.fifo").c_str(), 0444), 0);
    // mkfifo applies the umask to its mode, so chmod afterwards sets the exact mode.
    ASSERT_EQ(::chmod(path("ro.fifo").c_str(), 0444), 0);
    ASSERT_EQ(::mkfifo(path("wo.fifo").c_str(), 0222), 0);
    ASSERT_EQ(::chmod(path("wo.fifo").c_str(), 0222), 0);

    // Permission bits do not stop root, so the checks run through run_unprivileged. It returns the
    // child's report, or nothing when privileges cannot be dropped.
    const auto report = run_unprivileged([this] {
        Report r;
        test::ScriptedHost child_host;
        // The child works on its own host and platform, not on the fixture's p.
        Platform q{child_host};
        auto error = [&q] { return q.control.pending_error.exchange(0); };

        q.open_file(path("ro.sav"), 1);
        // The read-write open is refused, and the open falls back to read-only without raising an
        // error.
        r.check(error() == 0, "read-only open raised");
        r.check(q.file_number_table.contains(1) && q.file_number_table.at(1)->readable &&
                    !q.file_number_table.at(1)->writable,
                "read-only slot flags");
        float v = 0;
        q.get_bytes(1, 1, byte_view(v));
        // Position 1 covers offsets 0 to 3, which hold 0x10 to 0x13, giving 0x13121110.
        r.check(error() == 0 && bits_of(v) == 0x13121110u, "read from the read-only file");
        q.put_bytes(1, 1, byte_view(v));
        // Writes to a read-only slot raise 75 every time, at any position.
        r.check(error() == 75, "write to the read-only file did not raise 75");
        q.put_bytes(1, 20, byte_view(v));
        r.check(error() == 75, "second write to the read-only file did not raise 75");

        q.open_file(path("wo.sav"), 2);
        r.check(error() == 0, "write-only open raised");
        r.check(q.file_number_table.contains(2) && !q.file_number_table.at(2)->readable &&
                    q.file_number_table.at(2)->writable,
                "write-only slot flags");
        v = 5;
        q.get_bytes(2, 1, byte_view(v));
        // A write-only slot refuses reads with 75 and leaves v unchanged.
        r.check(error() == 75 && v == 5.0f, "read from the write-only file did not raise 75");
        q.put_bytes(2, 1, byte_view(v));
        // Writes 5.0 over the first four bytes, which the parent checks after the child ends.
        r.check(error() == 0, "write to the write-only file raised");

        q.open_file(path("none.sav"), 3);
        // With neither right, every fallback fails and the open raises 70.
        r.check(error() == 70, "open without any right did not raise 70");
        q.open_file(path("locked/new.sav"), 3);
        r.check(error() == 70, "create in a folder without the right did not raise 70");
        // A read-only FIFO with no writer opens without waiting.
        q.open_file(path("ro.fifo"), 4);
        r.check(error() == 0 && q.file_number_table.contains(4) && q.file_number_table.at(4)->readable,
                "read-only FIFO");
        q.open_file(path("wo.fifo"), 5);
        // A write-only FIFO with no reader cannot be opened without waiting, so the open is
        // refused with 68 instead.
        r.check(error() == 68, "write-only FIFO without a reader did not raise 68");
        q.close_all_files();
        return r.text;
    });
    if (!report) GTEST_SKIP() << "cannot drop privileges";
    EXPECT_EQ(*report, "");
    // The failed writes left the read-only file as it was.
    EXPECT_EQ(file_bytes(dir / "ro.sav"), counting_bytes(8));
    Bytes written = counting_bytes(8);
    written[0] = 0, written[1] = 0, written[2] = 0xA0, written[3] = 0x40;  // 5.0
    EXPECT_EQ(file_bytes(dir / "wo.sav"), written);
    // The refused create left nothing in the locked folder.
    EXPECT_FALSE(fs::exists(dir / "locked" / "new.sav"));
}

TEST_F(Files, AnImmutableFileOpensReadOnlyEvenForRoot) {
    write_file(dir / "imm.sav", counting_bytes(8));
    ImmutableFile immutable(dir / "imm.sav");
    // set() tries to give the file the immutable attribute, and the test is skipped where that
    // fails.
    if (!immutable.set()) GTEST_SKIP() << "no immutable files here";
    // Root can pass permission bits but cannot write an immutable file. The read-write open
    // therefore fails, and the fallback gives a read-only slot.
    p.open_file(path("imm.sav"), 1);
    ASSERT_EQ(take_error(), 0u);
    EXPECT_TRUE(p.file_number_table.at(1)->readable);
    EXPECT_FALSE(p.file_number_table.at(1)->writable);
    float v = 0;
    p.get_bytes(1, 5, byte_view(v));
    EXPECT_EQ(take_error(), 0u);
    // Position 5 covers offsets 4 to 7, which hold 0x14 to 0x17, giving 0x17161514.
    EXPECT_EQ(bits_of(v), 0x17161514u);
    p.put_bytes(1, 5, byte_view(v));
    EXPECT_EQ(take_error(), 75u);
    p.close_all_files();
    EXPECT_EQ(file_bytes(dir / "imm.sav"), counting_bytes(8));
}

// Halfway cases go to the even neighbour, so 2.5 gives 2, 3.5 gives 4 and -0.5 gives 0. Any value
// outside the int64 range, an infinity or a NaN gives the int64 minimum.
TEST(RoundToInteger, NearestWithTiesToEvenAndASoundResultOutOfRange) {
    constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float x;
        std::int64_t expected;
    } cases[] = {
        {1.5f, 2},
        {2.5f, 2},
        {3.5f, 4},
        {0.5f, 0},
        {-0.5f, 0},
        {-0.0f, 0},
        {-1.5f, -2},
        {-2.5f, -2},
        {52.49f, 52},
        {1e10f, 10000000000},
        {9223371487098961920.0f, 9223371487098961920},  // the largest float below 2^63
        {-9223372036854775808.0f, lowest},              // -2^63 itself is in range
        {9223372036854775808.0f, lowest},                // 2^63 is not
        {inf, lowest},
        {-inf, lowest},
        {std::numeric_limits<float>::quiet_NaN(), lowest},
        {-std::numeric_limits<float>::quiet_NaN(), lowest},
        {std::numeric_limits<float>::max(), lowest},
        {std::numeric_limits<float>::lowest(), lowest},
    };
    // The input is printed so a failure shows its case.
    for (const auto& c : cases) EXPECT_EQ(Platform::round_to_integer(c.x), c.expected) << c.x;
}

TEST_F(Files, PositionsFromNumbersThatRoundBelowOneRaise63) {
    p.open_file(path("r.sav"), 1);
    // 0.5 and -0.0 round to 0, while NaN and infinity give the int64 minimum. Every result is
    // below 1, so both accesses raise 63.
    for (float pos : {0.5f, -0.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        float v = 2;
        p.get_bytes(1, Platform::round_to_integer(pos), byte_view(v));
        EXPECT_EQ(take_error(), 63u) << pos;
        p.put_bytes(1, Platform::round_to_integer(pos), byte_view(v));
        EXPECT_EQ(take_error(), 63u) << pos;
    }
    // No write reached the file.
    EXPECT_EQ(fs::file_size(dir / "r.sav"), 0u);
}

TEST_F(Files, TheFarthestPositionsFailWithoutHarm) {
    p.open_file(path("far.sav"), 1);
    const struct {
        std::int64_t position;
        std::uint32_t read_error, write_error;
    } cases[] = {
        {std::int64_t{1} << 62, 0, 75},                    // past the end: zeros; beyond the largest file
        {std::numeric_limits<std::int64_t>::max(), 54, 54},  // the last byte would lie beyond any offset
    };
    // At 2^62 a read lies past the end and gives zeros, but a write cannot make a file that large
    // and raises 75. At the int64 maximum the offsets would run from max - 1 to max + 2, so both
    // accesses are refused with 54.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        float v = 8;
        p.get_bytes(1, c.position, byte_view(v));
        EXPECT_EQ(take_error(), c.read_error);
        // A failed read leaves v at 8, and a successful one replaces it with zeros.
        EXPECT_EQ(v, c.read_error == 0 ? 0.0f : 8.0f);
        p.put_bytes(1, c.position, byte_view(v));
        EXPECT_EQ(take_error(), c.write_error);
    }
    // Neither case grew the file.
    EXPECT_EQ(fs::file_size(dir / "far.sav"), 0u);
}

TEST_F(Files, AViewOfNegativeLengthMovesNothing) {
    write_file(dir / "v.sav", counting_bytes(8));
    p.open_file(path("v.sav"), 1);
    float v = 3;
    // A ByteView of length -4. Both calls still move the offset to 2 - 1 = 1, but they transfer
    // nothing and raise nothing.
    p.get_bytes(1, 2, ByteView{&v, -4});
    p.put_bytes(1, 2, ByteView{&v, -4});
    EXPECT_EQ(take_error(), 0u);
    EXPECT_EQ(v, 3.0f);
    EXPECT_EQ(file_bytes(dir / "v.sav"), counting_bytes(8));
    EXPECT_EQ(p.file_number_table.at(1)->offset, 1);
}

}  // namespace
}  // namespace morvane
