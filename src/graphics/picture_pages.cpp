/*
 * Joins pictures to pages in two ways: page_from_picture copies the pixels into a new page, while
 * PicturePage lends them to the kernels without a copy. attach_pictures has to run before either
 * the picture state or the load_picture hook is used.
 */
#include "graphics/picture_pages.h"

#include <cstring>

namespace tovrel {

Pictures& attach_pictures(Graphics& g, Storage& storage) {
    if (!g.pictures) {
        // Built once; on later calls the storage argument is not looked at.
        g.pictures = std::make_unique<Pictures>(storage, g.boxes);
        // Captures nothing and reaches the pictures through gr. A handle of 0 reports a name that
        // does not resolve or decode.
        g.hooks.load_picture = [](Graphics& gr, std::string_view name) -> int32_t {
            ResolvedPicture r = resolve_picture(*gr.pictures, name);
            if (!r.found) {
                return 0;
            }
            std::shared_ptr<const PictureImage> picture = load_picture_shared(*gr.pictures, r.name);
            return picture ? page_from_picture(gr, *picture) : 0;
        };
    }
    return *g.pictures;
}

int32_t page_from_picture(Graphics& g, const PictureImage& picture) {
    int32_t handle =
        create_page(g.pages, g.boxes, picture.width, picture.height, picture.is8bit, false, false);
    Page* page = find_page(g.pages, handle);
    // Pictures and pages share one row-size rule.
    std::memcpy(page->pixels.get(), picture.pixels.data(), size_t(page->stride) * page->height);
    if (picture.is8bit) {
        page->palette = picture.palette;
    }
    return handle;
}

PicturePage::PicturePage(const PictureImage& picture) {
    page_.width = picture.width;
    page_.height = picture.height;
    page_.stride = picture.stride;
    page_.is8bit = picture.is8bit;
    page_.palette = picture.palette;
    // Borrowed, not owned: the picture must outlive this object and must not be resized meanwhile.
    page_.pixels.reset(const_cast<uint8_t*>(picture.pixels.data()));
}

PicturePage::~PicturePage() {
    // Gives the pointer up without freeing it; otherwise page_ would delete memory that belongs to
    // the picture's vector.
    static_cast<void>(page_.pixels.release());
}

} // namespace tovrel
