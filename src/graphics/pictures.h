// Picture files as scripts name them: a base name resolved to a file, decoded
// by its format and kept in the picture cache. Transparency goes with a base
// name ending in "_": the alpha of X's own PNG or BMP, or the file X_.rc8.
#pragma once

#include "graphics/picture_cache.h"
#include "graphics/picture_image.h"
#include "graphics/picture_names.h"
#include "platform/message_boxes.h"
#include "storage/storage.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tovrel {

struct PictureHooks {
    // The script warning routine (a missing difference base).
    std::function<void(std::string_view text)> warning;
};

// The last file a PNG or BMP reader decoded, so that X and X_, or a size and
// then the pixels, decode the file once. A failed decode keeps the name and no
// pictures.
struct DecoderMemo {
    std::string name; // empty: none
    std::shared_ptr<const PictureImage> colour;
    std::shared_ptr<const PictureImage> alpha;
};

// The last RCT or RC8 header read for a size query.
struct PictureHeaderMemo {
    std::string name; // empty: none
    int32_t width = 0;
    int32_t height = 0;
};

struct ResolutionMemo {
    bool valid = false;
    std::string base_name;
    std::string full_name;
};

struct Pictures {
    Pictures(Storage& s, MessageBoxes& b) : storage(s), boxes(b) {}

    Storage& storage; // its picture_key unscrambles pictures
    MessageBoxes& boxes;
    PictureHooks hooks;
    PictureCache cache;
    ResolutionMemo resolution;
    DecoderMemo png;
    DecoderMemo bmp;
    PictureHeaderMemo header;
    int difference_depth = 0; // bases that are difference pictures themselves
};

struct ResolvedPicture {
    bool found = false;
    std::string name; // the file name, or the bare base name for messages
};

// Finds the file of a picture name: "%s.png", "%s.bmp", "%s.rct", "%s.rc8" in
// that order; an X_ name counts for PNG and BMP only when X's file has alpha.
ResolvedPicture resolve_picture(Pictures& pictures, std::string_view name);

// Through the cache. A picture that cannot be read or decoded gives null (and,
// for PNG, the "PNG エラー" box).
std::shared_ptr<const PictureImage> load_picture_shared(Pictures& pictures,
                                                        std::string_view resolved);
// A private copy.
std::optional<PictureImage> load_picture(Pictures& pictures, std::string_view resolved);

bool picture_is_24bit(Pictures& pictures, std::string_view resolved);
// 0 when the picture cannot be read.
int32_t picture_width(Pictures& pictures, std::string_view resolved);
int32_t picture_height(Pictures& pictures, std::string_view resolved);

// pic_set_password: an empty password changes nothing.
void set_pictures_password(Pictures& pictures, std::string_view password);

} // namespace tovrel
