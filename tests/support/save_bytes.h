#pragma once
// The bytes of a save file as tests make and read them: Numbers at 1-based
// positions, and whole files on disk.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace morvane::test {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t bits_of(float value);

// The four bytes of a Number as the file holds it.
Bytes number_bytes(float value);

// The Number at a 1-based position, read as the game reads it: bytes past
// the end count as zero.
std::uint32_t bits_at(const Bytes& bytes, std::size_t position);
float number_at(const Bytes& bytes, std::size_t position);

// Puts a Number at a 1-based position; the bytes grow to hold it.
void put_number(Bytes& bytes, std::size_t position, float value);

void write_file(const std::filesystem::path& path, const Bytes& bytes);
Bytes file_bytes(const std::filesystem::path& path);

}  // namespace morvane::test
