/*
 * Turns UTF-8 literals into Shift-JIS text, either directly or as a printf format that is
 * converted first and then filled in.
 */
#include "base/text_format.h"

#include "base/cp932.h"

#include <cstdarg>
#include <cstdio>

namespace tovrel {

std::string sjis_text(std::string_view utf8_literal) {
    return to_cp932_or_raw(utf8_literal);
}

std::string sjis_format(const char* utf8_format, ...) {
    std::string format = sjis_text(utf8_format);
    va_list args;
    va_start(args, utf8_format);
    va_list again;
    va_copy(again, args);
    // Measuring uses up args, so the writing pass needs its own copy.
    int n = std::vsnprintf(nullptr, 0, format.c_str(), args);
    va_end(args);
    std::string out;
    if (n > 0) {
        out.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format.c_str(), again);
        out.resize(static_cast<size_t>(n));
    }
    va_end(again);
    return out;
}

} // namespace tovrel
