#include "tests/support/save_bytes.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace morvane::test {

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
    if (bytes.size() < position + 3) bytes.resize(position + 3);
    std::memcpy(bytes.data() + position - 1, &value, sizeof value);
}

void write_file(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace morvane::test
