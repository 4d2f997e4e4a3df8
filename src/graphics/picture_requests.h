// What the picture system calls and the page calls that load pictures decide,
// apart from the pages themselves: which pictures to use, which message to
// report, and when to refuse. The page side creates, clips and draws.
#pragma once

#include "graphics/pictures.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tovrel {

// is_pic_exist.
bool picture_exists(Pictures& pictures, std::string_view name);

// pic_len_x and pic_len_y for a name that resolves; null with the report text
// (prefixed pic_len_x for both, as scripts have always seen it) when it does not.
struct PictureLength {
    std::optional<int32_t> value;
    std::string message;
};
PictureLength picture_length(Pictures& pictures, std::string_view name, bool width);

// page_create_file and page_create_file_withalfa: the picture for the new page,
// or the 1 x 1 placeholder (8-bit for an X_ name) with the missing-file message.
// A file that resolves but does not decode counts as missing. The X_ picture
// is attached only when it is 8-bit and of the picture's size; otherwise the
// message says why and the page has no alpha.
struct PageFromFile {
    PictureImage picture;
    std::optional<PictureImage> alpha;
    std::string message;       // empty when the picture was found
    std::string alpha_message; // empty unless an X_ picture was refused
};
PageFromFile picture_for_new_page(Pictures& pictures, std::string_view call_name,
                                  std::string_view name, bool with_alpha);

// pic_unpack, after the page check: draw picture at (x, y) of the page, through
// alpha as its transparency when it is set.
struct UnpackPlan {
    std::shared_ptr<const PictureImage> picture; // null: nothing to draw
    std::shared_ptr<const PictureImage> alpha;
    std::string message;
};
UnpackPlan plan_pic_unpack(Pictures& pictures, std::string_view name, bool page_is8bit);

} // namespace tovrel
