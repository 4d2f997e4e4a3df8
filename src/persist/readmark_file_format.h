// The read-mark file: records until the end of the file, each a 148-byte head
// (name, bitmap size, mark count, 12 bytes of no meaning) and its bitmap.
#pragma once

#include "vm/script_object.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace tovrel {

inline constexpr size_t kReadMarkHeadBytes = 148;

// The records in the order given.
std::vector<uint8_t> encode_readmark_file(std::span<const ReadMarkRecord* const> records);

struct LoadedReadMarks {
    std::vector<std::unique_ptr<ReadMarkRecord>> records; // file order
    bool complete = true;                                 // false: the file ended inside a record
};

// Every complete record before the first incomplete one.
LoadedReadMarks decode_readmark_file(std::span<const uint8_t> bytes);

} // namespace tovrel
