// The state of the script machine: loaded scripts, variables, threads and the
// hooks through which the rest of the runtime takes part.
#pragma once

#include "platform/message_boxes.h"
#include "storage/storage.h"
#include "vm/debug_aids.h"
#include "vm/general_state.h"
#include "vm/scheduler_state.h"
#include "vm/script_object.h"
#include "vm/script_thread.h"
#include "vm/syscall_table.h"
#include "vm/system_requests.h"
#include "vm/variables.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tovrel {

// What the message window does with the text instructions.
enum class TextStep { Done, Again };

struct VmHooks {
    // Sees every script error before the reporter decides whether and how it is shown.
    std::function<void(Vm&, std::string_view message)> report;
    std::function<TextStep(Vm&, ScriptThread&, std::string_view text)> text;
    std::function<TextStep(Vm&, ScriptThread&)> text_end;
    std::function<TextStep(Vm&, ScriptThread&, std::string_view code)> control;
    // Every executed line instruction (the debugger link).
    std::function<void(Vm&, ScriptThread&)> line;
    // Around the modal dialogs of the calls: the save dialogs of captures and
    // text files, the string dialog (the shell hides a playing movie meanwhile).
    std::function<void()> dialog_opened;
    std::function<void()> dialog_closed;
};

// The player's settings (the shell's), reached by the reg_ calls.
struct SettingsStore;
struct Graphics;
// The shell's keyboard and mouse state, reached by the input calls.
struct InputState;
struct Text;
namespace mahjong {
struct Mahjong;
}
// Saving and loading, reached by the save and load calls.
struct Persist;
// The music, voice and sound channels, reached by the sound calls.
struct Sound;

struct ResolvedCall {
    uint32_t hash;
    CodePos pos;
};

struct Vm {
    Vm(Storage& s, MessageBoxes& b) : storage(s), boxes(b) {}
    Vm(const Vm&) = delete;
    Vm& operator=(const Vm&) = delete;

    Storage& storage;
    MessageBoxes& boxes;
    VmHooks hooks;
    SyscallTable syscalls;
    SettingsStore* settings = nullptr;
    Graphics* graphics = nullptr;
    InputState* input = nullptr;
    Text* text = nullptr;
    mahjong::Mahjong* mahjong = nullptr;
    Persist* persist = nullptr;
    Sound* sound = nullptr;
    SystemRequests requests;

    std::vector<std::unique_ptr<ScriptObject>> objects;      // oldest first
    std::vector<std::unique_ptr<ReadMarkRecord>> read_marks; // oldest first
    // Call-site caches hold 1 + an index into this table.
    std::vector<ResolvedCall> resolved_calls;

    VariableTable eternals;
    VariableTable globals;

    std::vector<std::unique_ptr<ScriptThread>> threads;
    ScriptThread* current = nullptr;
    Scheduler sched;

    bool already_read = false;
    // A script (normalised name) whose lines all count as read, for testing skips.
    std::string force_read_script;
    bool init_phase = false;
    // Set once a report must be shown whatever the mode (a function lookup failed).
    bool forced_reporting = false;

    DebugAids debug;
    GeneralState general;
};

// Sends a script error to the reporter.
// The detail, when given, follows the message in the debug log only.
void report(Vm& vm, std::string_view message, std::string_view detail = {});

} // namespace tovrel
