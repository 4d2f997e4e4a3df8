// In-place XOR scramblers over 1024-byte key streams (256 words, each word's
// bytes least significant first): one for script code, one for pictures.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tovrel {

using KeyTable = std::array<uint32_t, 256>;

// XORs buffer byte j with key-stream byte j mod 1024; applying it twice restores
// the data.
void xor_key_stream(const KeyTable& key, uint8_t* data, size_t length);

// Scrambles and unscrambles the code block of a compiled script.
void scramble_code(uint8_t* data, size_t length);

// Zero until a non-empty password is set, so unscrambling before that changes nothing.
struct PictureKey {
    KeyTable table{};
};

// An empty password leaves the key as it was.
void set_picture_password(PictureKey& key, std::string_view password);
void unscramble_picture(const PictureKey& key, uint8_t* data, size_t length);

} // namespace tovrel
