/*
 * Sets the desktop picture by running command-line helpers and judging them by their exit codes.
 * The portal is asked first; if that call fails, the GNOME settings are written one by one.
 */
#include "platform/desktop_wallpaper.h"

#include "platform/program_wait.h"

#include <cstdio>
#include <vector>

namespace tovrel {
namespace {

// The limit holds for each helper, and set_desktop_wallpaper may run four of them in turn.
constexpr int kHelperTimeoutMs = 10000;

bool unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '/';
}

const char* picture_options(int32_t style) {
    switch (style) {
    case 1:
        return "wallpaper";
    case 2:
        return "stretched";
    default:
        return "centered";
    }
}

bool succeeds(const std::vector<std::string>& argv) {
    return run_program_and_wait(argv, kHelperTimeoutMs) == 0;
}

} // namespace

std::string file_uri(const std::string& absolute_path) {
    std::string uri = "file://";
    for (unsigned char c : absolute_path) {
        if (unreserved(c)) {
            uri += static_cast<char>(c);
        } else {
            // Room for the percent sign, two hex digits and the closing zero. c is unsigned, so
            // bytes from 80 hex up still print as two digits.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        }
    }
    return uri;
}

bool set_desktop_wallpaper(const std::string& absolute_path, int32_t style) {
    std::string uri = file_uri(absolute_path);
    // The portal call carries no style, so style matters just in the fallback below.
    if (succeeds({"gdbus", "call", "--session", "--dest", "org.freedesktop.portal.Desktop",
                  "--object-path", "/org/freedesktop/portal/desktop", "--method",
                  "org.freedesktop.portal.Wallpaper.SetWallpaperURI", "", uri,
                  "{'show-preview': <false>, 'set-on': <'background'>}"})) {
        return true;
    }
    const std::string schema = "org.gnome.desktop.background";
    if (!succeeds({"gsettings", "set", schema, "picture-uri", uri})) {
        return false;
    }
    // The light picture is already set, so failures of these two calls do not change the result.
    succeeds({"gsettings", "set", schema, "picture-uri-dark", uri});
    succeeds({"gsettings", "set", schema, "picture-options", picture_options(style)});
    return true;
}

} // namespace tovrel
