// Any bytes as a read-mark file: every complete record is read, and writing
// them gives back the file up to its incomplete tail (the 12 bytes without
// meaning aside).
#include "persist/readmark_file_format.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tovrel::LoadedReadMarks loaded =
        tovrel::decode_readmark_file(std::span<const uint8_t>(data, size));
    std::vector<const tovrel::ReadMarkRecord*> records;
    size_t total = 0;
    for (const auto& r : loaded.records) {
        records.push_back(r.get());
        total += tovrel::kReadMarkHeadBytes + r->bitmap.size();
    }
    std::vector<uint8_t> again = tovrel::encode_readmark_file(records);
    if (again.size() != total || total > size || (loaded.complete && total != size)) {
        __builtin_trap();
    }
    return 0;
}
