/*
 * Maps a script's picture name to a file name by trying the cheapest knowledge first: the picture
 * cache, then the last successful resolution, then a probe of each extension in order. Folder and
 * extension of the given name are dropped at the start, so "X.bmp" can resolve to X.png.
 */
#include "base/sjis.h"
#include "graphics/picture_decoders.h"
#include "graphics/picture_names.h"
#include "graphics/pictures.h"

namespace tovrel {
namespace {

constexpr const char* kPictureExtensions[] = {".png", ".bmp", ".rct", ".rc8"};

bool candidate_exists(Pictures& pictures, const std::string& base, std::string_view extension) {
    const std::string file = base + std::string(extension);
    // For these formats an X_ picture is a file of its own, and its existence is enough.
    if (extension == ".rct" || extension == ".rc8" || !is_transparency_name(base)) {
        return resource_exists(pictures.storage, file);
    }
    // X_ counts only when X's own file decodes with transparency.
    const std::string colour_file = colour_file_of(file);
    // Checked before decoding, since a PNG decode of a missing file would show the error box
    // during a mere lookup.
    if (!resource_exists(pictures.storage, colour_file)) {
        return false;
    }
    const DecoderMemo& memo = extension == ".png" ? decode_png_memo(pictures, colour_file)
                                                  : decode_bmp_memo(pictures, colour_file);
    return memo.alpha != nullptr;
}

} // namespace

ResolvedPicture resolve_picture(Pictures& pictures, std::string_view name) {
    const std::string base = picture_base_name(name);
    if (const CachedPicture* e = find_cached_picture(pictures.cache, base)) {
        return {true, e->base_name + e->extension};
    }
    ResolutionMemo& memo = pictures.resolution;
    if (memo.valid && sjis::equals_nocase(base, memo.base_name)) {
        return {true, memo.full_name};
    }
    // Cleared before probing and set again only on success. A miss is therefore not remembered,
    // and the next call probes again.
    memo.valid = false;
    memo.base_name = base;
    for (const char* extension : kPictureExtensions) {
        if (candidate_exists(pictures, base, extension)) {
            memo.valid = true;
            memo.full_name = base + extension;
            return {true, memo.full_name};
        }
    }
    memo.base_name.clear();
    return {false, base};
}

} // namespace tovrel
