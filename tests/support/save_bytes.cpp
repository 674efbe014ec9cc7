/*
 * Converts Numbers and spell records to and from their raw bytes by memcpy, at 1-based positions,
 * and writes and reads whole files. Reads past the end give zero bytes or a zeroed record instead
 * of failing.
 */
#include "tests/support/save_bytes.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace morvane::test {

bool operator==(const SpellRecord& a, const SpellRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::uint32_t bits_of(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

Bytes number_bytes(float value) {
    Bytes bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

std::uint32_t bits_at(const Bytes& bytes, std::size_t position) {
    std::uint8_t raw[4] = {};
    // Position 1 is index 0. Bytes past the end stay zero, so position 7 of an 8-byte buffer gives
    // the bytes at indices 6 and 7, then two zeros.
    for (std::size_t i = 0; i < 4 && position - 1 + i < bytes.size(); ++i) raw[i] = bytes[position - 1 + i];
    std::uint32_t bits;
    std::memcpy(&bits, raw, sizeof bits);
    return bits;
}

float number_at(const Bytes& bytes, std::size_t position) {
    const std::uint32_t bits = bits_at(bytes, position);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void put_number(Bytes& bytes, std::size_t position, float value) {
    // A Number at position p ends at index p + 2, so the size must be at least p + 3. For example,
    // position 1 grows an empty buffer to 4 bytes.
    if (bytes.size() < position + 3) bytes.resize(position + 3);
    std::memcpy(bytes.data() + position - 1, &value, sizeof value);
}

SpellRecord record_at(const Bytes& bytes, std::size_t position) {
    SpellRecord record{};
    // A record that lies only partly inside the bytes is left all zero rather than half copied.
    if (bytes.size() >= position - 1 + sizeof record) std::memcpy(&record, bytes.data() + position - 1, sizeof record);
    return record;
}

Bytes record_bytes(const SpellRecord& record) {
    Bytes bytes(sizeof record);
    std::memcpy(bytes.data(), &record, sizeof record);
    return bytes;
}

void write_file(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void write_save_file(const std::filesystem::path& path, const float (&values)[4],
                     const std::vector<SpellRecord>& records) {
    Bytes bytes(3, 0);
    // Each value goes to the position just after the current last byte.
    for (float value : values) put_number(bytes, bytes.size() + 1, value);
    for (const SpellRecord& record : records) {
        const Bytes raw = record_bytes(record);
        bytes.insert(bytes.end(), raw.begin(), raw.end());
    }
    write_file(path, bytes);
}

Bytes file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace morvane::test
