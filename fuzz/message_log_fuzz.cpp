// A message log as a saved game may bring it back: any bytes at the end of the
// 40000. Every walk ends, stays inside the log, and a page start it gives is
// one the other walks agree is a page start.
#include "text/message_log.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace tovrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MessageLog log;
    size_t n = std::min(size, log.bytes.size());
    std::memcpy(log.bytes.data() + log.bytes.size() - n, data, n);
    auto inside = [](int32_t offset, int32_t position) {
        return offset == position || (offset >= 0 && offset <= kLogEnd);
    };
    for (PageMode mode : {PageMode::Clear, PageMode::PageWait}) {
        int32_t last = last_page_start(log, mode);
        if (!inside(last, kLogEnd)) {
            std::abort();
        }
        int32_t count = page_count(log, mode);
        if (count < 0 || count > kMessageLogBytes) {
            std::abort();
        }
        for (int32_t position : {-1, last, 0, 3, kLogEnd - 5, int32_t(n % 40001)}) {
            int32_t prev = prev_page(log, position, mode);
            int32_t next = next_page(log, position, mode);
            if (!inside(prev, position) || !inside(next, position)) {
                std::abort();
            }
            if (next != position && !is_page_boundary(log, next, mode)) {
                std::abort();
            }
        }
    }
    return 0;
}
