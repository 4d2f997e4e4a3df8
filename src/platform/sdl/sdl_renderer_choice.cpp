/*
 * Creates the window's renderer, then asks OpenGL for its renderer name and swaps in SDL's
 * software renderer if that name is a known software rasteriser.
 */
#include "platform/sdl/sdl_renderer_choice.h"

#include <SDL2/SDL.h>
#include <cstring>

namespace tovrel {
namespace {

constexpr unsigned kGlRenderer = 0x1F01; // GL_RENDERER

// Needs the renderer's OpenGL context to be current; whatever cannot be determined counts as not
// software. Comparing six characters accepts SDL's "opengles" drivers too.
bool rasterised_in_software(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0 ||
        !SDL_GL_GetCurrentContext()) {
        return false;
    }
    using GetString = const unsigned char* (*)(unsigned);
    auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const char* name = get_string ? reinterpret_cast<const char*>(get_string(kGlRenderer)) : "";
    return name && (std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe") ||
                    std::strstr(name, "Software Rasterizer"));
}

} // namespace

SDL_Renderer* make_window_renderer(SDL_Window* window) {
    // The software renderer draws into the window system's image, not into
    // an OpenGL texture the size of the window.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    // A driver chosen through the hint is kept, even a slow one.
    if (renderer && !SDL_GetHint(SDL_HINT_RENDER_DRIVER) && rasterised_in_software(renderer)) {
        // A window can have one renderer at a time, so the first must go before the second is
        // created.
        SDL_DestroyRenderer(renderer);
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    return renderer ? renderer : SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

} // namespace tovrel
