/*
 * Splits picture names by searching from the end for the last separator and the last dot. The
 * searches go through the sjis helpers because the second byte of a Shift-JIS character can equal
 * a backslash or "_", and a plain byte search would cut a character in half.
 */
#include "graphics/picture_names.h"

#include "base/sjis.h"

namespace tovrel {

std::string picture_base_name(std::string_view name) {
    size_t slash = sjis::rfind_byte(name, '\\');
    size_t other = sjis::rfind_byte(name, '/');
    // The later separator wins: "a/b\c.png" is cut at the backslash and gives "c". npos is the
    // largest size_t, so it has to be ruled out before comparing.
    if (other != std::string_view::npos && (slash == std::string_view::npos || other > slash)) {
        slash = other;
    }
    if (slash != std::string_view::npos) {
        name.remove_prefix(slash + 1);
    }
    return std::string(picture_stem(name));
}

std::string_view picture_stem(std::string_view name) {
    size_t dot = sjis::rfind_byte(name, '.');
    return dot == std::string_view::npos ? name : name.substr(0, dot);
}

std::string picture_extension(std::string_view name) {
    size_t dot = sjis::rfind_byte(name, '.');
    return dot == std::string_view::npos ? std::string() : sjis::to_lower(name.substr(dot));
}

bool is_transparency_name(std::string_view base_name) {
    return sjis::ends_with_nocase(base_name, "_");
}

// Folder and extension are kept as written, so "d\X_.PNG" gives "d\X.PNG". A name without the "_"
// comes back unchanged.
std::string colour_file_of(std::string_view resolved) {
    std::string_view stem = picture_stem(resolved);
    std::string_view extension = resolved.substr(stem.size());
    if (is_transparency_name(stem)) {
        stem.remove_suffix(1);
    }
    return std::string(stem) + std::string(extension);
}

} // namespace tovrel
