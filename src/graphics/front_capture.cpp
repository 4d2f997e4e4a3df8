/*
 * Finds the front page's pixels inside an optional visible rectangle and passes them to the
 * capture writer. Without a 24-bit front page or any visible area, the writer is not called.
 */
#include "graphics/front_capture.h"

namespace tovrel {

std::optional<CaptureImage> front_page_capture_image(const Graphics& g,
                                                     std::optional<Rect> visible) {
    const Page* page = find_page(g.pages, g.front_page);
    if (!page || page->is8bit) {
        return std::nullopt;
    }
    Rect r = visible.value_or(Rect{0, 0, page->width, page->height});
    if (clip_rect(*page, r)) {
        return std::nullopt;
    }
    // The image borrows the page's memory: its first byte is the rectangle's top left pixel, and
    // the page's stride leads to the next row.
    return CaptureImage{r.width, r.height, page->stride, page->row(r.y) + size_t(r.x) * 3};
}

std::optional<std::filesystem::path> capture_front_page(Graphics& g, Vm& vm,
                                                        const std::string& folder,
                                                        std::string_view capture_name,
                                                        std::optional<Rect> visible) {
    std::optional<CaptureImage> image = front_page_capture_image(g, visible);
    if (!image) {
        return std::nullopt;
    }
    return capture_screen(vm, *image, folder, capture_name);
}

} // namespace tovrel
