#pragma once
// The bytes of a save file as tests make and read them: Numbers at 1-based
// positions, spell records, and whole files on disk.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace morvane::test {

using Bytes = std::vector<std::uint8_t>;

// One record of the spell book: eight Numbers, 32 bytes.
struct SpellRecord {
    float word1, word2, word3, kind, type, power, extra, tag;
};

// Records are equal when their bytes are, so a NaN field equals itself.
bool operator==(const SpellRecord& a, const SpellRecord& b);

// The four values in the file of a new game: lives 12, brute force 100, mp 25, no potions.
inline constexpr float new_game_file_values[4] = {12, 100, 25, 0};

std::uint32_t bits_of(float value);

// The four bytes of a Number as the file holds it.
Bytes number_bytes(float value);

// The Number at a 1-based position, read as the game reads it: bytes past
// the end count as zero.
std::uint32_t bits_at(const Bytes& bytes, std::size_t position);
float number_at(const Bytes& bytes, std::size_t position);

// Puts a Number at a 1-based position; the bytes grow to hold it.
void put_number(Bytes& bytes, std::size_t position, float value);

// The record at a 1-based position; all zero when the bytes end before it does.
SpellRecord record_at(const Bytes& bytes, std::size_t position);
Bytes record_bytes(const SpellRecord& record);

void write_file(const std::filesystem::path& path, const Bytes& bytes);

// Writes a save file: three zero bytes, lives, brute force, mp and potions
// at positions 4, 8, 12 and 16, then the records from position 20.
void write_save_file(const std::filesystem::path& path, const float (&values)[4],
                     const std::vector<SpellRecord>& records = {});

Bytes file_bytes(const std::filesystem::path& path);

}  // namespace morvane::test
