// Which renderer draws the window: the desktop's own, unless its OpenGL is
// rasterised on the processor (llvmpipe under Xvfb or without a graphics
// driver), where SDL's software renderer on the window system's own image
// costs a fraction of it.
#pragma once

struct SDL_Renderer;
struct SDL_Window;

namespace tovrel {

SDL_Renderer* make_window_renderer(SDL_Window* window);

} // namespace tovrel
