// The controls of a settings dialog's page drawn with ImGui, in order, each
// reporting what the player changed in it.
#pragma once

#include "platform/form_dialog_view.h"

#include <functional>
#include <imgui.h>

namespace tovrel {

// The texture that shows a picture control, null while it has none.
using FormPictureTexture = std::function<ImTextureID(const FormControl&)>;

// Draws the page's controls at the dialog's scale; the first change the
// player makes in this frame goes to step.
void draw_form_controls(const FormPage& page, float scale, const FormPictureTexture& picture,
                        FormDialogStep& step);

} // namespace tovrel
