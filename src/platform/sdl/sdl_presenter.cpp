/*
 * Keeps a 24-bit copy of the picture and mirrors it into a streaming texture laid out for the
 * output area. The picture size and the output size may be set in either order; the texture is
 * made once both are known, and a later change of size or mode rebuilds it from the kept copy.
 * Updating compares fresh rows with that copy and uploads those that differ, noting their window
 * rectangles in drawn_. Drawing then copies from the texture to the renderer and empties that
 * list; presenting is left to the caller.
 */
#include "platform/sdl/sdl_presenter.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cstring>

namespace tovrel {
namespace {

bool one_to_one(const PictureLayout& l) {
    return l.target.width == l.source_width && l.target.height == l.source_height;
}

// The page's own pixels for a run of a window row that the page covers
// alone (no border, no grey, no movie); null otherwise.
const uint8_t* covered_row(const FrameView& f, int32_t y, int32_t x, int32_t width) {
    // Taken in 64 bits so that neither the subtraction nor px + width can overflow.
    int64_t py = int64_t{y} - f.image_y, px = int64_t{x} - f.image_x;
    if (!f.pixels || py < 0 || py >= f.height || px < 0 || px + width > f.width) {
        return nullptr;
    }
    const WindowRect& o = f.overlay_rect;
    // Both rectangles are half-open: an overlay at x 100 with width 50 ends before 150, so a run
    // starting at 150 still counts as uncovered.
    if (f.overlay && y >= o.y && y < o.y + o.height && x < o.x + o.width && x + width > o.x) {
        return nullptr;
    }
    return f.pixels + size_t(py) * f.stride + size_t(px) * 3;
}

} // namespace

SdlPresenter::SdlPresenter(SDL_Renderer* renderer, uint32_t window_format)
    : renderer_(renderer),
      texture_format_(window_format == SDL_PIXELFORMAT_ARGB8888 ? SDL_PIXELFORMAT_ARGB8888
                                                                : SDL_PIXELFORMAT_RGB888) {
    SDL_RendererInfo info;
    keeps_picture_ =
        SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

SdlPresenter::~SdlPresenter() {
    if (texture_) {
        SDL_DestroyTexture(texture_);
    }
}

void SdlPresenter::set_picture_size(int32_t width, int32_t height) {
    picture_width_ = std::max(width, 1);
    picture_height_ = std::max(height, 1);
    // Rows are packed at width * 3 bytes without padding; update, upload and the scaler rely on
    // that stride.
    picture_.assign(size_t(picture_width_) * 3 * size_t(picture_height_), 0);
    relayout();
}

void SdlPresenter::set_output(int32_t top, int32_t width, int32_t height) {
    top_ = top;
    output_width_ = std::max(width, 1);
    output_height_ = std::max(height, 1);
    relayout();
}

void SdlPresenter::set_mode(ScaleMode mode) {
    mode_ = mode;
    relayout();
}

void SdlPresenter::relayout() {
    // Zero means that one of the two sizes has not been set yet; both setters raise their values
    // to at least 1.
    if (picture_width_ == 0 || output_width_ == 0) {
        return;
    }
    layout_ = layout_picture(mode_, picture_width_, picture_height_, output_width_, output_height_);
    scaler_.prepare(layout_);
    if (texture_) {
        SDL_DestroyTexture(texture_);
    }
    // The window's own 32-bit format (blue, green, red, then alpha or unused
    // in memory either way), so that drawing is a plain copy.
    texture_ = SDL_CreateTexture(renderer_, texture_format_, SDL_TEXTUREACCESS_STREAMING,
                                 output_width_, output_height_);
    if (!texture_) {
        return;
    }
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    void* pixels = nullptr;
    int pitch = 0;
    // A new streaming texture has undefined contents, so it is filled with opaque black first.
    // This is what colours the bars around the picture, which upload does not write.
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
        for (int32_t y = 0; y < output_height_; ++y) {
            auto* row =
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + size_t(y) * pitch);
            std::fill(row, row + output_width_, 0xFF000000u);
        }
        SDL_UnlockTexture(texture_);
    }
    upload({0, 0, picture_width_, picture_height_});
    // Replaces the rectangle upload has just added, because the bars have to reach the renderer as
    // well.
    drawn_.assign(1, {0, 0, output_width_, output_height_});
}

void SdlPresenter::upload(WindowRect r) {
    if (!texture_ || !clip_window_rect(r, picture_width_, picture_height_)) {
        return;
    }
    uint32_t stride = uint32_t(picture_width_) * 3;
    bool direct = one_to_one(layout_);
    // At one to one a rectangle only moves by the target's corner. When scaled it also grows,
    // since blending carries a pixel's colour into its neighbours.
    WindowRect w =
        direct ? WindowRect{layout_.target.x + r.x, layout_.target.y + r.y, r.width, r.height}
               : picture_rect_to_window(layout_, r);
    if (w.width <= 0 || w.height <= 0) {
        return;
    }
    SDL_Rect area{w.x, w.y, w.width, w.height};
    void* pixels = nullptr;
    int pitch = 0;
    // The lock is write-only and pixels points at the corner of area, not of the texture. Every
    // pixel of area must therefore be written, with rows counted from w.y.
    if (SDL_LockTexture(texture_, &area, &pixels, &pitch) != 0) {
        return;
    }
    auto* out = static_cast<uint32_t*>(pixels);
    auto out_stride = uint32_t(pitch / 4);
    if (direct) {
        for (int32_t y = 0; y < r.height; ++y) {
            widen_row(picture_.data() + size_t(r.y + y) * stride + size_t(r.x) * 3,
                      out + size_t(y) * out_stride, r.width);
        }
    } else {
        scaler_.scale(picture_.data(), stride, out, out_stride, w);
    }
    SDL_UnlockTexture(texture_);
    // Kept in texture coordinates; draw adds top_ for the renderer.
    drawn_.push_back(w);
}

bool SdlPresenter::update(const FrameView& frame) {
    uint32_t stride = uint32_t(picture_width_) * 3;
    bool changed = false;
    for (size_t i = 0; i < frame.changed_count; ++i) {
        WindowRect r = frame.changed[i];
        if (!clip_window_rect(r, picture_width_, picture_height_)) {
            continue;
        }
        row_.resize(size_t(r.width) * 3);
        // Runs of rows that differ from what is shown are taken over and uploaded.
        size_t offset = size_t(r.x) * 3, bytes = size_t(r.width) * 3;
        int32_t run = -1;
        // Goes one row past the end, where differs stays false, so that a run reaching the last
        // row is closed too. If rows 12 to 14 differ, the run starts at 12 and is uploaded at y =
        // 15 with height 3.
        for (int32_t y = r.y; y <= r.y + r.height; ++y) {
            bool differs = false;
            if (y < r.y + r.height) {
                uint8_t* shown = picture_.data() + size_t(y) * stride + offset;
                const uint8_t* fresh = covered_row(frame, y, r.x, r.width);
                if (!fresh) {
                    paint_frame_row(frame, y, r.x, r.width, row_.data());
                    fresh = row_.data();
                }
                differs = std::memcmp(shown, fresh, bytes) != 0;
                if (differs) {
                    // Must happen before upload, which reads picture_ and not the frame. It also
                    // makes an overlapping later rectangle find these rows unchanged.
                    std::memcpy(shown, fresh, bytes);
                }
            }
            if (differs && run < 0) {
                run = y;
            } else if (!differs && run >= 0) {
                upload({r.x, run, r.width, y - run});
                changed = true;
                run = -1;
            }
        }
    }
    return changed;
}

void SdlPresenter::draw(bool everything) {
    if (!texture_) {
        return;
    }
    // Partial copies need the previous picture still in place on the renderer, which is assumed
    // for the software renderer alone.
    if (everything || !keeps_picture_) {
        SDL_Rect all{0, top_, output_width_, output_height_};
        SDL_RenderCopy(renderer_, texture_, nullptr, &all);
    } else {
        for (const WindowRect& w : drawn_) {
            SDL_Rect src{w.x, w.y, w.width, w.height};
            SDL_Rect dst{w.x, w.y + top_, w.width, w.height};
            SDL_RenderCopy(renderer_, texture_, &src, &dst);
        }
    }
    drawn_.clear();
}

// A point in the bars gives a position outside the picture, possibly negative; it is not clamped.
void SdlPresenter::to_picture(int32_t x, int32_t y, int32_t& px, int32_t& py) const {
    window_to_picture(layout_, x, y - top_, px, py);
}

void SdlPresenter::to_renderer(int32_t px, int32_t py, int32_t& x, int32_t& y) const {
    picture_to_window(layout_, px, py, x, y);
    y += top_;
}

} // namespace tovrel
