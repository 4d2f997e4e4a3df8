/*
 * Turns a picture file's bytes into shared, read-only images and keeps the results in two ways.
 * PNG and BMP files go through a one-file memo in Pictures that holds colour and alpha together.
 * RCT and RC8 files come back as a FreshPicture, and caching is left to the caller. An RCT file
 * may name a base picture, which is loaded through load_picture_shared and can so come back into
 * this decoder; difference_depth bounds that recursion.
 */
#include "graphics/picture_decoders.h"

#include "base/sjis.h"
#include "base/text_format.h"
#include "graphics/bmp_reader.h"
#include "graphics/picture_resource.h"
#include "graphics/png_reader.h"
#include "graphics/rct_reader.h"

namespace tovrel {
namespace {

// Difference bases that are difference pictures themselves, up to this depth;
// a picture naming itself as its base stops here.
constexpr int kMaxDifferenceDepth = 4;

void show_png_error(MessageBoxes& boxes) {
    if (boxes.before_screen_handoff) {
        boxes.before_screen_handoff();
    }
    boxes.platform.set_clipboard_text("PNG エラー");
    boxes.platform.message_box(BoxKind::Error, "PNG エラー", "PNG エラー");
}

void fill_memo(DecoderMemo& memo, DecodedPicture& decoded) {
    memo.colour = std::make_shared<const PictureImage>(std::move(decoded.colour));
    if (decoded.alpha) {
        memo.alpha = std::make_shared<const PictureImage>(std::move(*decoded.alpha));
    }
}

// Claims the memo for file_name before any decoding and drops the old pictures. If the decode then
// fails, the name stays with null pictures, so the next call for it returns at once without
// reading the file or showing the PNG box again.
bool reuse(DecoderMemo& memo, std::string_view file_name) {
    if (!memo.name.empty() && sjis::equals_nocase(memo.name, file_name)) {
        return true;
    }
    memo.name = file_name;
    memo.colour.reset();
    memo.alpha.reset();
    return false;
}

} // namespace

const DecoderMemo& decode_png_memo(Pictures& pictures, std::string_view file_name) {
    DecoderMemo& memo = pictures.png;
    if (reuse(memo, file_name)) {
        return memo;
    }
    std::optional<std::vector<uint8_t>> bytes = read_picture_resource(pictures.storage, file_name);
    TPngResult result = TPngResult::OpenFailed;
    DecodedPicture decoded;
    if (bytes) {
        result = read_png(bytes->data(), bytes->size(), decoded);
    }
    // An unreadable file leaves result at OpenFailed, so it ends in the same box as a damaged one.
    if (result != TPngResult::Decoded) {
        show_png_error(pictures.boxes);
        return memo;
    }
    fill_memo(memo, decoded);
    return memo;
}

const DecoderMemo& decode_bmp_memo(Pictures& pictures, std::string_view file_name) {
    DecoderMemo& memo = pictures.bmp;
    if (reuse(memo, file_name)) {
        return memo;
    }
    std::optional<std::vector<uint8_t>> bytes = read_picture_resource(pictures.storage, file_name);
    DecodedPicture decoded;
    if (bytes && read_bmp(bytes->data(), bytes->size(), decoded)) {
        fill_memo(memo, decoded);
    }
    return memo;
}

FreshPicture decode_rct_picture(Pictures& pictures, std::string_view file_name) {
    std::optional<std::vector<uint8_t>> bytes = read_picture_resource(pictures.storage, file_name);
    if (!bytes) {
        return {};
    }
    RctHeader header;
    PictureImage image;
    RctStatus status =
        read_rct(bytes->data(), bytes->size(), pictures.storage.picture_key, header, image);
    if (status == RctStatus::Damaged) {
        return {};
    }
    // Remembered for a wrong key too: that picture is not cached, and a later size query is then
    // answered from here without reading the header again.
    pictures.header = {std::string(file_name), header.width, header.height};
    // Not cacheable, because the cache is asked before the decoder: a cached entry would go on
    // being returned after the key is changed. The difference base is skipped as well.
    if (status == RctStatus::WrongKey) {
        return {std::make_shared<const PictureImage>(std::move(image)), false};
    }
    if (!header.base_name.empty()) {
        if (!resource_exists(pictures.storage, header.base_name)) {
            if (pictures.hooks.warning) {
                pictures.hooks.warning(
                    sjis_format("差分元画像[%s]が存在しません", header.base_name.c_str()));
            }
        } else if (pictures.difference_depth < kMaxDifferenceDepth) {
            // The depth is raised only while the base loads. A picture naming itself is decoded at
            // depths 0 to 4, five times in all, and the innermost one is returned unmerged.
            ++pictures.difference_depth;
            std::shared_ptr<const PictureImage> base =
                load_picture_shared(pictures, header.base_name);
            --pictures.difference_depth;
            // Without a base the picture is still returned, holding just its own pixels.
            if (base) {
                merge_difference(image, *base);
            }
        }
    }
    return {std::make_shared<const PictureImage>(std::move(image)), true};
}

FreshPicture decode_rc8_picture(Pictures& pictures, std::string_view file_name) {
    std::optional<std::vector<uint8_t>> bytes = read_picture_resource(pictures.storage, file_name);
    PictureImage image;
    if (!bytes || read_rc8(bytes->data(), bytes->size(), image) != RctStatus::Decoded) {
        return {};
    }
    pictures.header = {std::string(file_name), image.width, image.height};
    return {std::make_shared<const PictureImage>(std::move(image)), true};
}

} // namespace tovrel
