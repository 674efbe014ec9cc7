// The key ring between its one producer (the window's key callbacks) and its
// one consumer (the game's polls), on two real threads.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "tests/support/real_time_host.h"

namespace morvane {
namespace {

bool ring_full(const KeyboardRing& ring) {
    return (ring.tail.load(std::memory_order_acquire) + 1) % 16 == ring.head.load(std::memory_order_acquire);
}

TEST(ThreadsKeyRing, EveryKeyArrivesOnceAndInOrder) {
    test::RealTimeHost host;  // only its yields are used: read_key makes one on every poll
    Platform p{host};
    p.empty_keyboard_ring();

    // Letters and an extended key in turn, so both slot bytes travel.
    std::vector<int> presses;
    std::vector<std::string> expected;
    for (int i = 0; i < 3000; ++i) {
        if (i % 3 == 2) {
            presses.push_back(key_code::extended(0x48));
            expected.push_back(std::string("\0H", 2));
        } else {
            const char c = static_cast<char>('a' + i % 26);
            presses.push_back(c);
            expected.push_back(std::string(1, c));
        }
    }

    std::thread producer([&] {
        for (const int code : presses) {
            // A full ring drops the press, so wait for room first.
            while (ring_full(p.keyboard_ring)) std::this_thread::yield();
            p.on_key_press(code);
        }
    });
    std::vector<std::string> received;
    received.reserve(expected.size());
    while (received.size() < expected.size()) {
        Text key = p.read_key();
        if (!key.empty()) received.push_back(std::move(key));
    }
    producer.join();

    EXPECT_EQ(received, expected);
    EXPECT_TRUE(p.read_key().empty());
}

}  // namespace
}  // namespace morvane
