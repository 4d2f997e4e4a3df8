// Values as the system file and save files store them: 16-byte records and,
// apart, one data block that holds each string and array body once, however
// many values share it.
#pragma once

#include "persist/owned_values.h"

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

namespace tovrel {

inline constexpr size_t kValueRecordBytes = 16;

// The records of every list, one after another, and the block of their bodies.
struct EncodedValues {
    std::vector<uint8_t> records;
    std::vector<uint8_t> block;
};

EncodedValues encode_values(std::span<const std::vector<Value>* const> lists);

// Reads bodies out of one block; a body met again is shared, so values that
// shared a record when written share one again.
class ValueDecoder {
  public:
    explicit ValueDecoder(std::span<const uint8_t> block) : block_(block) {}
    ~ValueDecoder();
    ValueDecoder(const ValueDecoder&) = delete;
    ValueDecoder& operator=(const ValueDecoder&) = delete;

    // count records from records (count * 16 bytes) into out, each of class
    // storage; false when a record or a body it names is malformed.
    bool decode(std::span<const uint8_t> records, size_t count, StorageClass storage,
                OwnedValues& out);

  private:
    struct Body {
        ValueKind kind;
        void* record;
    };
    bool decode_one(const uint8_t* rec, StorageClass storage, Value& out);
    StringRecord* string_at(int32_t offset);
    ArrayRecord* array_at(int32_t offset, ValueKind kind);
    Body* find(int32_t offset);

    std::span<const uint8_t> block_;
    // Every body read so far, by offset, holds one reference here, dropped at the end.
    std::unordered_map<int32_t, Body> bodies_;
};

} // namespace tovrel
