// Pictures meeting pages: the picture state joined to the graphics state, new
// pages made from decoded pictures, and pictures read by the page kernels.
#pragma once

#include "graphics/graphics.h"
#include "graphics/picture_image.h"
#include "graphics/pictures.h"

namespace tovrel {

// Makes the picture state part of the graphics state (once) and fills the
// load_picture hook. Calls that need pictures attach them on first use too.
Pictures& attach_pictures(Graphics& g, Storage& storage);

// A new, non-persistent page holding the picture (8-bit with its colour table).
int32_t page_from_picture(Graphics& g, const PictureImage& picture);

// A page record over a picture's pixels for the kernels, which read it only;
// the pixels stay the picture's.
class PicturePage {
  public:
    explicit PicturePage(const PictureImage& picture);
    ~PicturePage();
    PicturePage(const PicturePage&) = delete;
    PicturePage& operator=(const PicturePage&) = delete;
    const Page& page() const { return page_; }

  private:
    Page page_;
};

} // namespace tovrel
