/*
 * Answers for a resolved file name with its pixels, its size or its colour depth, asking the
 * cheapest source first. The picture cache comes first, keyed by base name; then the PNG or BMP
 * memo, or for RCT and RC8 the header or just the extension. Pixels that no cache holds are
 * decoded by the reader of the format and added to the cache. The names passed in should come from
 * resolve_picture, since the extension chooses the reader.
 */
#include "base/sjis.h"
#include "graphics/picture_decoders.h"
#include "graphics/picture_resource.h"
#include "graphics/pictures.h"
#include "graphics/rct_format.h"

namespace tovrel {
namespace {

bool is_png(std::string_view extension) {
    return extension == ".png";
}

bool is_bmp(std::string_view extension) {
    return extension == ".bmp";
}

// The memo's picture that a PNG or BMP name means: the alpha for X_, else the colour.
std::shared_ptr<const PictureImage> memo_picture(Pictures& pictures, std::string_view resolved,
                                                 std::string_view extension) {
    // X and X_ both lead to X's file, so asking for one after the other decodes it once as long as
    // no other file of that format comes between.
    const std::string file = colour_file_of(resolved);
    const DecoderMemo& memo =
        is_png(extension) ? decode_png_memo(pictures, file) : decode_bmp_memo(pictures, file);
    return is_transparency_name(picture_stem(resolved)) ? memo.alpha : memo.colour;
}

FreshPicture decode_fresh(Pictures& pictures, std::string_view resolved) {
    const std::string extension = picture_extension(resolved);
    if (is_png(extension) || is_bmp(extension)) {
        return {memo_picture(pictures, resolved, extension), true};
    }
    // PNG and BMP have left above, and load_picture_shared has just missed the cache, so this
    // comes down to the extension: .rct is 24-bit, the rest go to the RC8 reader.
    if (picture_is_24bit(pictures, resolved)) {
        return decode_rct_picture(pictures, resolved);
    }
    return decode_rc8_picture(pictures, resolved);
}

// Width and height from the header alone, memoised by name.
const PictureHeaderMemo* header_of(Pictures& pictures, std::string_view resolved) {
    // Shared with the RCT and RC8 decoders, which fill it too, so a size asked after a decode
    // needs no read. It is overwritten only once a header has parsed; a failure leaves the earlier
    // entry in place.
    PictureHeaderMemo& memo = pictures.header;
    if (!memo.name.empty() && sjis::equals_nocase(memo.name, resolved)) {
        return &memo;
    }
    // One prefix length serves both formats, and a short file is handed on as it is for the parser
    // to judge.
    std::optional<std::vector<uint8_t>> bytes =
        read_picture_prefix(pictures.storage, resolved, kRc8HeaderSize);
    if (!bytes) {
        return nullptr;
    }
    if (picture_extension(resolved) == ".rct") {
        std::optional<RctHeader> h = parse_rct_header(bytes->data(), bytes->size());
        if (!h) {
            return nullptr;
        }
        memo = {std::string(resolved), h->width, h->height};
    } else {
        std::optional<Rc8Header> h = parse_rc8_header(bytes->data(), bytes->size());
        if (!h) {
            return nullptr;
        }
        memo = {std::string(resolved), h->width, h->height};
    }
    return &memo;
}

enum class Side { Width, Height };

int32_t picture_side(Pictures& pictures, std::string_view resolved, Side side) {
    auto pick = [side](int32_t w, int32_t h) { return side == Side::Width ? w : h; };
    const std::string base = picture_base_name(resolved);
    // A cached picture answers without touching the file.
    if (const CachedPicture* e = find_cached_picture(pictures.cache, base)) {
        return pick(e->image->width, e->image->height);
    }
    const std::string extension = picture_extension(resolved);
    if (is_png(extension) || is_bmp(extension)) {
        std::shared_ptr<const PictureImage> image = memo_picture(pictures, resolved, extension);
        // An X_ name whose file gave no alpha takes the size of X's colour picture, which an alpha
        // would share. memo_picture has just pointed this memo at X's file, so the colour can be
        // read from it directly.
        if (!image && is_transparency_name(picture_stem(resolved))) {
            const DecoderMemo& memo = is_png(extension) ? pictures.png : pictures.bmp;
            image = memo.colour;
        }
        return image ? pick(image->width, image->height) : 0;
    }
    const PictureHeaderMemo* h = header_of(pictures, resolved);
    return h ? pick(h->width, h->height) : 0;
}

} // namespace

std::shared_ptr<const PictureImage> load_picture_shared(Pictures& pictures,
                                                        std::string_view resolved) {
    // The key has neither folder nor extension, so "a\X.png" and "X.rct" share one cache entry,
    // and whichever was loaded first answers for both.
    const std::string base = picture_base_name(resolved);
    if (std::shared_ptr<const PictureImage> hit = take_cached_picture(pictures.cache, base)) {
        return hit;
    }
    FreshPicture fresh = decode_fresh(pictures, resolved);
    // Failures are not cached. An RCT or RC8 file is read again on the next request, while for PNG
    // and BMP the memo remembers the failure until another file replaces it.
    if (fresh.image && fresh.cacheable) {
        add_cached_picture(pictures.cache, base, picture_extension(resolved), fresh.image);
    }
    return fresh.image;
}

std::optional<PictureImage> load_picture(Pictures& pictures, std::string_view resolved) {
    std::shared_ptr<const PictureImage> shared = load_picture_shared(pictures, resolved);
    if (!shared) {
        return std::nullopt;
    }
    return *shared;
}

// The depth of a PNG or BMP is known only after decoding, so this call can read the whole file and
// show the PNG box; the memo then spares a following load the second decode. An unreadable one
// gives false, the same answer as an 8-bit picture.
bool picture_is_24bit(Pictures& pictures, std::string_view resolved) {
    if (const CachedPicture* e = find_cached_picture(pictures.cache, picture_base_name(resolved))) {
        return !e->image->is8bit;
    }
    const std::string extension = picture_extension(resolved);
    if (is_png(extension) || is_bmp(extension)) {
        std::shared_ptr<const PictureImage> image = memo_picture(pictures, resolved, extension);
        return image && !image->is8bit;
    }
    return extension == ".rct";
}

int32_t picture_width(Pictures& pictures, std::string_view resolved) {
    return picture_side(pictures, resolved, Side::Width);
}

int32_t picture_height(Pictures& pictures, std::string_view resolved) {
    return picture_side(pictures, resolved, Side::Height);
}

// Only the key changes. Pictures already in the cache stay as they were decoded.
void set_pictures_password(Pictures& pictures, std::string_view password) {
    set_picture_password(pictures.storage.picture_key, password);
}

} // namespace tovrel
