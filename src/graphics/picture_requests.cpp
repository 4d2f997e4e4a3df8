/*
 * Decides what a picture call will do before any page is touched, and returns the decision as a
 * plain record of pictures and message texts. Each request resolves the name first, then loads the
 * picture, then looks for the X_ picture that supplies its transparency. Nothing is reported from
 * here: the caller shows the messages and draws.
 */
#include "graphics/picture_requests.h"

#include "base/text_format.h"

namespace tovrel {
namespace {

std::string missing(std::string_view call_name, const std::string& text) {
    return sjis_format("%s : ファイル[%s]が存在しません", std::string(call_name).c_str(),
                       text.c_str());
}

// The resolved X_ picture of a name, when there is one.
std::shared_ptr<const PictureImage> transparency_of(Pictures& pictures, std::string_view name) {
    // Built from the bare base name, so "d\X.png" looks for "X_" whatever the folder or extension
    // given.
    ResolvedPicture r = resolve_picture(pictures, picture_base_name(name) + "_");
    return r.found ? load_picture_shared(pictures, r.name) : nullptr;
}

bool fits(const PictureImage& alpha, const PictureImage& picture) {
    return alpha.is8bit && alpha.width == picture.width && alpha.height == picture.height;
}

} // namespace

bool picture_exists(Pictures& pictures, std::string_view name) {
    return resolve_picture(pictures, name).found;
}

PictureLength picture_length(Pictures& pictures, std::string_view name, bool width) {
    ResolvedPicture r = resolve_picture(pictures, name);
    // An unresolved name comes back as the bare base name, so the message shows "X" for "d\X.png".
    if (!r.found) {
        return {std::nullopt, missing("pic_len_x", r.name)};
    }
    // A file that exists but cannot be read still yields a value, 0, and not the missing-file
    // message.
    return {width ? picture_width(pictures, r.name) : picture_height(pictures, r.name), {}};
}

PageFromFile picture_for_new_page(Pictures& pictures, std::string_view call_name,
                                  std::string_view name, bool with_alpha) {
    PageFromFile out;
    ResolvedPicture r = resolve_picture(pictures, name);
    std::optional<PictureImage> picture;
    if (r.found) {
        picture = load_picture(pictures, r.name);
    }
    if (!picture) {
        // Uses the name as the script wrote it, with folder and extension, unlike the other
        // requests here.
        out.message = missing(call_name, std::string(name));
        out.picture = make_picture_image(1, 1, is_transparency_name(picture_base_name(name)));
        return out;
    }
    // Can be moved from because load_picture returned a private copy; the cached picture stays
    // whole.
    out.picture = std::move(*picture);
    if (!with_alpha) {
        return out;
    }
    std::shared_ptr<const PictureImage> alpha = transparency_of(pictures, name);
    if (!alpha) {
        return out;
    }
    // Depth is tested before size, so when fits fails below, the size is the only reason left. In
    // both cases the picture itself is still returned.
    if (!alpha->is8bit) {
        out.alpha_message =
            sjis_text("page_set_antidata : αデータのページは８ビットで無いといけません");
    } else if (!fits(*alpha, out.picture)) {
        out.alpha_message =
            sjis_text("page_set_antidata : ページの大きさをそろえる必要が有ります。");
    } else {
        out.alpha = *alpha;
    }
    return out;
}

UnpackPlan plan_pic_unpack(Pictures& pictures, std::string_view name, bool page_is8bit) {
    UnpackPlan plan;
    ResolvedPicture r = resolve_picture(pictures, name);
    if (!r.found) {
        plan.message = missing("pic_unpack", r.name);
        return plan;
    }
    const std::string into_8bit =
        sjis_format("pic_unpack : ファイル[%s]を8bitページに転送しています", r.name.c_str());
    // Asked before loading, so an RCT picture bound for an 8-bit page is refused without being
    // decoded.
    if (page_is8bit && picture_is_24bit(pictures, r.name)) {
        plan.message = into_8bit;
        return plan;
    }
    std::shared_ptr<const PictureImage> picture = load_picture_shared(pictures, r.name);
    if (!picture) {
        plan.message = missing("pic_unpack", r.name);
        return plan;
    }
    // Looked up only after the picture has loaded. For a PNG or BMP the memo then usually still
    // holds the file, and its alpha comes without a second decode.
    std::shared_ptr<const PictureImage> alpha = transparency_of(pictures, name);
    if (alpha && page_is8bit) {
        // The transparent copy writes 24-bit pixels.
        plan.message = into_8bit;
        return plan;
    }
    plan.picture = std::move(picture);
    // An X_ picture of another size or depth is dropped without a message, and the picture is
    // drawn opaque.
    if (alpha && fits(*alpha, *plan.picture)) {
        plan.alpha = std::move(alpha);
    }
    return plan;
}

} // namespace tovrel
