// The readers of each format behind the picture cache, with their memos.
#pragma once

#include "graphics/pictures.h"

#include <memory>
#include <string_view>

namespace tovrel {

// The PNG or BMP file of that exact name, decoded once while it stays the
// memo's; a failed PNG decode shows the "PNG エラー" box.
const DecoderMemo& decode_png_memo(Pictures& pictures, std::string_view file_name);
const DecoderMemo& decode_bmp_memo(Pictures& pictures, std::string_view file_name);

struct FreshPicture {
    std::shared_ptr<const PictureImage> image; // null: not readable
    bool cacheable = true;                     // false for the black picture of a wrong key
};

// An RCT file merged with its difference base; an RC8 file.
FreshPicture decode_rct_picture(Pictures& pictures, std::string_view file_name);
FreshPicture decode_rc8_picture(Pictures& pictures, std::string_view file_name);

} // namespace tovrel
