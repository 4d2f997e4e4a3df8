/*
 * Opens each FFmpeg library at run time and fills the table of function pointers from it. The list
 * macro in the header drives both steps, and the outcome, good or bad, is kept in one static
 * object that later calls reuse.
 */
#include "graphics/ffmpeg_library.h"

#include <dlfcn.h>
#include <type_traits>

namespace tovrel {
namespace {

struct Loaded {
    FfmpegLibrary functions;
    std::string error; // empty when every function was found
};

Loaded load() {
    Loaded loaded;
    FfmpegLibrary& f = loaded.functions;
    void* library = nullptr;
    std::string library_name;
    auto open = [&](const char* name, int major) {
        library_name = std::string("lib") + name + ".so." + std::to_string(major);
        library = dlopen(library_name.c_str(), RTLD_LAZY | RTLD_LOCAL);
        // Only the first failure is kept; later ones do not overwrite it.
        if (!library && loaded.error.empty()) {
            const char* why = dlerror();
            loaded.error = why ? why : library_name + " cannot be loaded";
        }
    };
    auto find = [&](auto& pointer, const char* name) {
        if (!library) {
            return;
        }
        pointer =
            reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(dlsym(library, name));
        if (!pointer && loaded.error.empty()) {
            loaded.error = library_name + " has no " + name;
        }
    };
#define TOVREL_FFMPEG_OPEN(name, major) open(#name, major);
#define TOVREL_FFMPEG_FIND(name) find(f.name, #name);
    // Expands to one open followed by the finds of that library, so the order of the list matters:
    // find looks in whichever library was opened last. The handles are never closed, which keeps
    // the pointers valid.
    TOVREL_FFMPEG_LIBRARIES(TOVREL_FFMPEG_OPEN, TOVREL_FFMPEG_FIND)
#undef TOVREL_FFMPEG_FIND
#undef TOVREL_FFMPEG_OPEN
    return loaded;
}

} // namespace

const FfmpegLibrary* ffmpeg_library(std::string& error) {
    // Made once and never changed; a library that failed to load stays failed.
    static const Loaded loaded = load();
    if (!loaded.error.empty()) {
        error = "FFmpeg is not available (" + loaded.error + ")";
        return nullptr;
    }
    return &loaded.functions;
}

} // namespace tovrel
