// The picture area on the window's renderer: the frames painted into a
// picture image, rows that did not change left alone, the changed parts
// scaled (or widened) straight into a streaming texture in the window's own
// 32-bit format.
#pragma once

#include "platform/frame_view.h"
#include "platform/window_scale.h"

#include <cstdint>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace tovrel {

class SdlPresenter {
  public:
    // window_format: the window's SDL pixel format, which the texture takes
    // when it is 32-bit blue-green-red.
    SdlPresenter(SDL_Renderer* renderer, uint32_t window_format);
    ~SdlPresenter();
    SdlPresenter(const SdlPresenter&) = delete;
    SdlPresenter& operator=(const SdlPresenter&) = delete;

    // The picture area (the client size, or FW x FH in full screen); cleared.
    void set_picture_size(int32_t width, int32_t height);
    // The renderer pixels the picture area may fill, from the top given.
    void set_output(int32_t top, int32_t width, int32_t height);
    void set_mode(ScaleMode mode);
    // Paints the frame's changed rectangles; true when a pixel on screen changed.
    bool update(const FrameView& frame);
    // Copies the picture onto the renderer: everything, or only what the last
    // updates changed when the renderer keeps its last picture (software).
    void draw(bool everything);
    // A renderer pixel as a picture pixel.
    void to_picture(int32_t x, int32_t y, int32_t& px, int32_t& py) const;
    void to_renderer(int32_t px, int32_t py, int32_t& x, int32_t& y) const;

    // Whether the renderer keeps what it showed between presents (software),
    // so that draw(false) suffices.
    bool keeps_picture() const { return keeps_picture_; }
    int32_t picture_width() const { return picture_width_; }
    int32_t picture_height() const { return picture_height_; }
    const std::vector<uint8_t>& picture() const { return picture_; }

  private:
    void relayout();
    // Scales (or converts) picture rectangle r into the window image and the texture.
    void upload(WindowRect r);

    SDL_Renderer* renderer_;
    SDL_Texture* texture_ = nullptr;
    uint32_t texture_format_;
    bool keeps_picture_ = false; // a software renderer: the last picture stays
    int32_t picture_width_ = 0, picture_height_ = 0;
    std::vector<uint8_t> picture_; // blue-green-red rows
    std::vector<uint8_t> row_;     // a row of the frame painted before comparing
    int32_t top_ = 0, output_width_ = 0, output_height_ = 0;
    ScaleMode mode_ = ScaleMode::Fit;
    PictureLayout layout_;
    WindowScaler scaler_;
    std::vector<uint32_t> window_;  // output_width_ x output_height_
    std::vector<WindowRect> drawn_; // window rectangles changed since the last draw
};

} // namespace tovrel
