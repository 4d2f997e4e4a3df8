// The control records of the message window: a command letter and fixed-width
// fields, each "0x" and eight hexadecimal digits, as the log stores them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tovrel {

// The letter followed by the fields in "0x%08x" form and then the tail as it is.
std::string make_record(char letter, std::initializer_list<int32_t> fields,
                        std::string_view tail = {});
// Field k (from 1): the digits at bytes 10k - 7 to 10k, either case; a digit
// outside the table or past the end counts as 0.
int32_t record_field(std::string_view record, int32_t k);
// What follows the first n fields.
std::string_view record_tail(std::string_view record, int32_t fields);

} // namespace tovrel
