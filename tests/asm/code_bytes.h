// Builds expected code bytes: opcodes and operands, little-endian.
#pragma once

#include "storage/name_hash.h"
#include "vm/tvo_format.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tovrel::test {

class CodeBytes {
  public:
    CodeBytes& u8(uint8_t v) {
        bytes_.push_back(v);
        return *this;
    }
    CodeBytes& u16(uint16_t v) {
        return u8(static_cast<uint8_t>(v)).u8(static_cast<uint8_t>(v >> 8));
    }
    CodeBytes& u32(uint32_t v) {
        return u16(static_cast<uint16_t>(v)).u16(static_cast<uint16_t>(v >> 16));
    }
    CodeBytes& i32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
    CodeBytes& op(uint16_t code) { return u16(code); }
    CodeBytes& bytes(std::string_view s) {
        bytes_.insert(bytes_.end(), s.begin(), s.end());
        return *this;
    }
    // A Str operand: u16 length, then the bytes (the caller includes the NUL).
    CodeBytes& str(std::string_view s) { return u16(static_cast<uint16_t>(s.size())).bytes(s); }
    CodeBytes& var(uint16_t flags, uint32_t hash, int16_t hint) {
        return u16(flags).u32(hash).u16(static_cast<uint16_t>(hint));
    }
    CodeBytes& var(uint16_t flags, std::string_view name, int16_t hint = 0) {
        return var(flags, name_hash(name), hint);
    }

    size_t size() const { return bytes_.size(); }
    const std::vector<uint8_t>& get() const { return bytes_; }

  private:
    std::vector<uint8_t> bytes_;
};

// The file bytes of an image, to compare two images byte for byte.
inline std::string file_bytes(const TvoImage& image) {
    return encode_tvo(image, false);
}

} // namespace tovrel::test
