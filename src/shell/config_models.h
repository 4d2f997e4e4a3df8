// The settings dialogs and the pages of the tabbed one, each made from the
// runtime's settings as they stand when it opens.
#pragma once

#include "shell/form_dialog.h"

#include <memory>
#include <vector>

namespace tovrel {

std::unique_ptr<FormDialog> make_speed_dialog(Runtime& rt);       // SPEEDCONFIG
std::unique_ptr<FormDialog> make_volume_dialog(Runtime& rt);      // VOLUMECONFIG
std::unique_ptr<FormDialog> make_voice_setup_dialog(Runtime& rt); // VOICE_SETUP
std::unique_ptr<FormDialog> make_extra_setup_dialog(Runtime& rt); // EXTRASETUP
std::unique_ptr<FormDialog> make_about_dialog(Runtime& rt);       // ABOUTDIALOG
std::unique_ptr<FormDialog> make_debug_about_dialog(Runtime& rt); // ABOUTDIALOG_DEBUG
std::unique_ptr<FormDialog> make_support_dialog(Runtime& rt);     // USERSUPPORT
std::unique_ptr<FormDialog> make_config_all_dialog(Runtime& rt);  // CONFIG_ALL

std::unique_ptr<FormPageModel> make_speed_page(Runtime& rt);  // SUB_SPEEDCONFIG, "システム"
std::unique_ptr<FormPageModel> make_volume_page(Runtime& rt); // SUB_VOLUMECONFIG, "サウンド"

// The pages of CONFIG_ALL in tab order: システム, サウンド, スクリーン, フォント.
std::vector<std::unique_ptr<FormPageModel>> make_config_pages(Runtime& rt);

} // namespace tovrel
