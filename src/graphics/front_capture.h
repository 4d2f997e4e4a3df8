// The screen capture of the front page: its visible part handed to the
// capture writer, which asks for the file and writes the bitmap.
#pragma once

#include "graphics/graphics.h"
#include "vm/screen_capture.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tovrel {

// The pixels of the visible rectangle of a 24-bit front page (the whole page
// when none is given), clipped to the page; nothing for an 8-bit or missing
// front page or an empty rectangle. Valid while the page is.
std::optional<CaptureImage> front_page_capture_image(const Graphics& g,
                                                     std::optional<Rect> visible = std::nullopt);

// The menu command: nothing happens unless the front page can be captured.
// Gives the chosen folder (the next CapFolder) after success.
std::optional<std::filesystem::path> capture_front_page(Graphics& g, Vm& vm,
                                                        const std::string& folder,
                                                        std::string_view capture_name,
                                                        std::optional<Rect> visible = std::nullopt);

} // namespace tovrel
