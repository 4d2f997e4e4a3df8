// State of the general system calls: the random generator, open text files,
// the last dropped file, and the queries other subsystems answer.
#pragma once

#include "base/handle_table.h"
#include "storage/host_files.h"
#include "storage/part_journal.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace tovrel {

// A text file a script writes or reads. A reader holds the whole resource (an
// archived one is bounded by its entry) with carriage returns dropped.
struct TextFile {
    TextFile() = default;
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    // A writer left open is finished as a close would finish it.
    ~TextFile();

    // Writers write a temporary file that closing renames into place, so a
    // crash never leaves half a file under the chosen name.
    FileHandle out; // null when the open failed
    std::filesystem::path out_path;
    std::filesystem::path out_temp;
    // Lists out_temp while it exists; null when it is not listed.
    PartJournal* journal = nullptr;
    std::string input; // readers
    size_t read_pos = 0;
    std::string line; // the unread rest of the current line (at most 511 bytes)
};

// Closes a writer into place; false when any step failed.
bool finish_text_file(TextFile& file);

// Filled by the subsystems that own the answers; a query without a hook gives 0.
struct GeneralHooks {
    std::function<int32_t()> client_width;
    std::function<int32_t()> client_height;
    std::function<int32_t()> difficulty;
    std::function<int32_t()> game_speed;
    // Arms the click suppression with a countdown of 3 for the mouse-button mask.
    std::function<void(int32_t mask)> click_suppress;
    // Sets the input lock that input_unlock clears.
    std::function<void()> input_lock;
};

struct GeneralState {
    // The runtime library's generator; start-up seeds it with the time.
    uint32_t random_state = 1;
    // Before the text files, which take themselves off it as they close.
    PartJournal part_journal;
    HandleTable<TextFile> text_files{0x100};
    // Set by the window when a file is dropped (Shift-JIS).
    std::string dropped_file;
    bool drop_accepted = false;
    GeneralHooks hooks;
};

} // namespace tovrel
