// Requests the shell posts (menu commands, function keys, the window's close)
// for the scheduler to carry out between two instructions.
#pragma once

#include <cstdint>

namespace tovrel {

enum SystemRequestCode : int32_t {
    kRequestLoad = 1,
    kRequestLoadByName = 2,
    kRequestSave = 3,
    kRequestSaveAs = 4,
    kRequestQuickLoad = 5,
    kRequestQuickSave = 6,
    kRequestFullScreen = 92,
    kRequestWindowMode = 93,
    kRequestWideChanged = 94,
    kRequestClose = 95,
    kRequestNextChoice = 96,
    kRequestPreviousChoice = 97,
    kRequestHelp = 98,
    kRequestConfiguration = 99,
};

struct SystemRequests {
    int32_t pending = 0;     // 0: none
    int32_t in_progress = 0; // the request being carried out; 0: none
    int32_t just_handled = 0;
    // A post arrived while a request was in progress; the scheduler raises the
    // request-interrupted event once.
    bool interrupted = false;
};

// Ignored while the same code is being carried out; while input is locked only
// the screen-mode and close codes (92-95) are kept.
void post_system_request(SystemRequests& r, int32_t code, bool input_locked);
// The pending code, cleared and remembered as the one just handled; 0 when none
// is pending or one is still in progress.
int32_t take_system_request(SystemRequests& r);

} // namespace tovrel
