#pragma once
// The save file's layout: 4-byte little-endian binary32 Numbers at fixed
// 1-based byte positions, then the spell book from position 20.

#include <cstdint>

namespace morvane::save_file {

constexpr std::int64_t lives_position = 4;
constexpr std::int64_t brute_ap_position = 8;
constexpr std::int64_t mp_position = 12;
constexpr std::int64_t potions_position = 16;

// Spell records of eight Numbers each: word indices 1 to 3, kind, type code,
// power, extra value and the tag 3.
constexpr float first_record_position = 20;
constexpr float record_size = 32;
constexpr float field_size = 4;
constexpr float record_tag = 3;

}  // namespace morvane::save_file
