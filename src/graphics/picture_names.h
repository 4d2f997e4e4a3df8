// Picture names taken apart: base names, extensions and the "_" of
// transparency pictures, all Shift-JIS aware.
#pragma once

#include <string>
#include <string_view>

namespace tovrel {

// The name without folder and extension.
std::string picture_base_name(std::string_view name);
// Lower-case extension with its dot, or empty.
std::string picture_extension(std::string_view name);
// The name without its extension.
std::string_view picture_stem(std::string_view name);
// Whether a base name ends with the "_" of a transparency picture.
bool is_transparency_name(std::string_view base_name);
// "X_.png" -> "X.png": the file whose alpha a transparency name means.
std::string colour_file_of(std::string_view resolved);

} // namespace tovrel
