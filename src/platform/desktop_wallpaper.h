// The desktop picture, set through the freedesktop portal or, where there is
// none, the desktop's own setting.
#pragma once

#include <cstdint>
#include <string>

namespace tovrel {

// The file URI of an absolute path, with every byte outside the unreserved
// set percent-encoded.
std::string file_uri(const std::string& absolute_path);

// Style 1 tiles the picture, 2 stretches it, anything else centres it. False
// when no way to set it answered yes.
bool set_desktop_wallpaper(const std::string& absolute_path, int32_t style);

} // namespace tovrel
