// The page the window shows, and the persistent page the shell returns to.
#pragma once

#include "graphics/graphics.h"

namespace tovrel {

// Makes a live page the front page and invalidates all of it; gives the
// previous front page.
int32_t set_front_page(Graphics& g, int32_t page);
// Start-up: a persistent 24-bit page of the client size becomes the front
// page and the one the shell returns to.
int32_t create_shell_front_page(Graphics& g, int32_t width, int32_t height);
// The interpreter came back to the shell.
void restore_shell_front_page(Graphics& g);

} // namespace tovrel
