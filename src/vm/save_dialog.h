// The save dialog as the calls that write a player's file use it: the choice,
// with the boxes for a failed dialog and for too long a path.
#pragma once

#include "platform/platform.h"

#include <cstddef>
#include <string>

namespace tovrel {

struct Vm;

// The longest path the dialog's buffer takes, in characters.
inline constexpr size_t kMaxSavePathChars = 192;

struct SavePathChoice {
    enum class Kind { Chosen, Cancelled, Refused } kind = Kind::Cancelled;
    std::string path; // UTF-8, when chosen
};

// Refused: the dialog failed ("エラーです") or the path has 192 characters or
// more ("ファイル名が長すぎます"); the box has been shown.
SavePathChoice choose_save_path(Vm& vm, const SaveDialogRequest& request);

} // namespace tovrel
