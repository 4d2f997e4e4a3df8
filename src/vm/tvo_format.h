// The compiled script file (".tvo"): signature, entry offset, read-mark count,
// function table and code block; the scrambled signature marks a code block
// XORed with the code key stream.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tovrel {

inline constexpr char kTvoSignaturePlain[16] = "TovrelObjV1.000";
inline constexpr char kTvoSignatureScrambled[16] = "TovrelObjX1.000";
inline constexpr uint32_t kNoEntry = 0xFFFFFFFFu;

struct TvoFunction {
    uint32_t hash;
    uint32_t offset; // into the code block
};

struct TvoImage {
    uint32_t entry = kNoEntry;
    uint32_t read_marks = 0;
    std::vector<TvoFunction> functions;
    std::vector<uint8_t> code; // plain
};

enum class TvoError { None, BadSignature, Truncated, TooManyReadMarks };

// Read-mark counts any file may declare; above it a count needs a bitmap no
// larger than the file, so that a small file cannot ask for a large one.
inline constexpr uint32_t kReadMarksAnyFile = 65536;

// The file's bytes; the code is scrambled on the way when asked.
std::string encode_tvo(const TvoImage& image, bool scrambled);

// Reads a file's bytes; the code comes out plain. Bytes after the code block are ignored.
TvoError decode_tvo(std::string_view bytes, TvoImage& image, bool* was_scrambled = nullptr);

} // namespace tovrel
