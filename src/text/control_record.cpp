/*
 * Builds and takes apart text records in which field k, counted from 1, sits at a fixed byte
 * position, so a reader can go straight to it without scanning what comes before.
 */
#include "text/control_record.h"

#include <cstdio>

namespace tovrel {
namespace {

// Each digit's two spellings stand side by side, so half the position is the value: 'b' at 22 and
// 'B' at 23 both give 11.
constexpr std::string_view kDigits = "00112233445566778899aAbBcCdDeEfF";

uint32_t digit_value(char c) {
    size_t at = kDigits.find(c);
    return at == std::string_view::npos ? 0 : static_cast<uint32_t>(at / 2);
}

} // namespace

std::string make_record(char letter, std::initializer_list<int32_t> fields, std::string_view tail) {
    std::string record(1, letter);
    for (int32_t v : fields) {
        char field[16];
        // The cast prints a negative value as its two's complement bits: -1 becomes 0xffffffff,
        // and record_field turns it back into -1.
        std::snprintf(field, sizeof field, "0x%08x", static_cast<uint32_t>(v));
        record += field;
    }
    record += tail;
    return record;
}

int32_t record_field(std::string_view record, int32_t k) {
    uint32_t value = 0;
    for (size_t at = size_t(10 * k - 7); at <= size_t(10 * k); ++at) {
        value = value << 4 | (at < record.size() ? digit_value(record[at]) : 0);
    }
    return static_cast<int32_t>(value);
}

std::string_view record_tail(std::string_view record, int32_t fields) {
    size_t at = size_t(1 + 10 * fields);
    return at < record.size() ? record.substr(at) : std::string_view();
}

} // namespace tovrel
