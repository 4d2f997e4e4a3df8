/*
 * Lets an external debugger stop, step and inspect running scripts over a socket. Attaching
 * installs debugger_line as the line hook; it polls for commands now and then and asks
 * should_stop, and hold then serves commands until one of them clears stopped. Commands come in
 * through handle_incoming, which runs debugger_command and sends its result as the reply. The
 * state is kept in vm.debug.debugger, and a failed read or write drops the link, which also ends a
 * waiting loop.
 */
#include "vm/debugger_link.h"

#include "base/text_format.h"
#include "vm/function_names.h"
#include "vm/vm.h"

#include <chrono>
#include <cstring>
#include <unistd.h>

namespace tovrel {
namespace {

using namespace dbgwire;

// Each poll costs a system call, so while scripts run the socket is looked at once in 256 lines; a
// pause command can wait that long before it is read.
constexpr uint32_t kLinesPerPoll = 256;

// Gives back the reference that send_value took for each entry. String handles are positions in
// this list, so they end here too.
void release_handed(DebuggerLink& link) {
    for (StringRecord* s : link.handed_strings) {
        release_string(s);
    }
    link.handed_strings.clear();
}

// Also works on a link that was never opened. The negative fd is what ends the loops in
// debugger_attach and hold; stopped_thread is left for hold to clear.
void drop_link(DebuggerLink& link) {
    if (link.fd >= 0) {
        close(link.fd);
    }
    link.fd = -1;
    link.stopped = false;
    link.resumed = true;
    release_handed(link);
}

// Without a link the message is discarded. A failed write drops the link, so a caller that goes on
// using it has to look at fd again.
void send(Vm& vm, const Message& m) {
    DebuggerLink& link = vm.debug.debugger;
    if (link.fd >= 0 && !write_message(link.fd, m)) {
        drop_link(link);
    }
}

void send_record(Vm& vm, RecordType type, std::vector<uint8_t> data) {
    send(vm, {kCopyData, type, 0, std::move(data)});
}

// Reads one command and answers it; a closed or broken link is dropped.
void handle_incoming(Vm& vm) {
    DebuggerLink& link = vm.debug.debugger;
    Message m;
    if (read_message(link.fd, m) != ReadStatus::Ok) {
        drop_link(link);
        return;
    }
    // The command runs first, so a record that it sends reaches the debugger before the reply. If
    // the link was lost meanwhile, the reply is discarded.
    int32_t result = debugger_command(vm, m);
    send(vm, {kReply, result, 0, {}});
}

// A held thread takes precedence over the one the machine is running. The result can be null, and
// both callers check for that.
ScriptThread* inspected_thread(Vm& vm) {
    DebuggerLink& link = vm.debug.debugger;
    return link.stopped_thread ? link.stopped_thread : vm.current;
}

// The first table that has the hash wins: eternals, then globals, then the inspected thread's own
// globals.
Value* find_variable(Vm& vm, uint32_t hash) {
    if (Value* v = vm.eternals.find(hash)) {
        return v;
    }
    if (Value* v = vm.globals.find(hash)) {
        return v;
    }
    ScriptThread* t = inspected_thread(vm);
    return t ? t->thread_globals.find(hash) : nullptr;
}

Value* find_local(Vm& vm, int32_t slot) {
    ScriptThread* t = inspected_thread(vm);
    if (!t || t->frames.empty()) {
        return nullptr;
    }
    const Frame& f = t->frames.back();
    // The sum is made in 64 bits, so a huge slot number from the debugger cannot overflow before
    // the range check. With local_base 10 and stack_top 14, slots -10 to 3 are accepted; a
    // negative slot reaches the stack below the locals.
    int64_t index = int64_t{f.local_base} + slot;
    if (index < 0 || index >= int64_t{f.stack_top}) {
        return nullptr;
    }
    return &t->stack[static_cast<size_t>(index)];
}

int32_t send_value(Vm& vm, const Value* v) {
    if (!v) {
        return -1;
    }
    DebuggerLink& link = vm.debug.debugger;
    ValueRecord r{v->hash, static_cast<uint16_t>(v->kind), static_cast<uint16_t>(v->storage), 0};
    if (v->kind == ValueKind::String) {
        // The added reference keeps the string alive even if the script overwrites the variable.
        // The handle is the list's new size, so the first string gets 1; sending the same string
        // twice gives two handles.
        ++v->s->refs;
        link.handed_strings.push_back(v->s);
        r.payload = static_cast<int32_t>(link.handed_strings.size());
    } else if (!is_array_kind(v->kind)) {
        r.payload = v->i;
    }
    send_record(vm, kValueRecord, encode_value(r));
    return 0;
}

int32_t send_string(Vm& vm, int32_t handle) {
    DebuggerLink& link = vm.debug.debugger;
    // Handles count from 1, so handle 3 is element 2. The test for less than 1 comes first because
    // a negative number turned into size_t would be huge.
    if (handle < 1 || static_cast<size_t>(handle) > link.handed_strings.size()) {
        return -1;
    }
    std::string_view text = link.handed_strings[static_cast<size_t>(handle - 1)]->text();
    send_record(vm, kStringRecord, std::vector<uint8_t>(text.begin(), text.end()));
    return 0;
}

int32_t add_break(Vm& vm, BreakPoint b) {
    std::vector<BreakPoint>& breaks = vm.debug.debugger.breaks;
    // A duplicate is refused with 1. Each break point is therefore in the list at most once, and
    // remove_break can stop after erasing one entry.
    for (const BreakPoint& have : breaks) {
        if (have == b) {
            return 1;
        }
    }
    if (breaks.size() >= kMaxBreakPoints) {
        show_error(vm.boxes, sjis_text("BreakPointが多すぎます。"));
        return 1;
    }
    breaks.push_back(b);
    return 0;
}

int32_t remove_break(Vm& vm, BreakPoint b) {
    std::vector<BreakPoint>& breaks = vm.debug.debugger.breaks;
    for (auto it = breaks.begin(); it != breaks.end(); ++it) {
        if (*it == b) {
            breaks.erase(it);
            return 0;
        }
    }
    return 1;
}

int32_t begin_step(DebuggerLink& link, StepRequest step) {
    if (!link.stopped || !link.stopped_thread) {
        return 1;
    }
    link.step = step;
    // should_stop compares later frame depths with this one, so it is taken before the thread
    // moves on. The filter ties the step to this thread, and clearing stopped lets hold return.
    link.step_depth = link.stopped_thread->frames.size();
    link.thread_filter = link.stopped_thread->id;
    link.stopped = false;
    return 0;
}

// The thread needs at least one frame, which debugger_line checks. The filter limits pauses and
// steps only: a break point stops whichever thread reaches it, even during another thread's step.
bool should_stop(const DebuggerLink& link, const ScriptThread& t) {
    bool thread_ok = link.thread_filter < 0 || link.thread_filter == t.id;
    size_t depth = t.frames.size();
    if (thread_ok) {
        if (link.pause_requested || link.step == StepRequest::Into) {
            return true;
        }
        // For a step begun at depth 3, Over passes the lines of called functions at depth 4 and
        // stops at depth 3, or at 2 if the function returns first. Out needs depth 2 or less.
        if (link.step == StepRequest::Over && depth <= link.step_depth) {
            return true;
        }
        if (link.step == StepRequest::Out && depth < link.step_depth) {
            return true;
        }
    }
    const Frame& f = t.frames.back();
    if (!f.pos.object || link.breaks.empty()) {
        return false;
    }
    BreakPoint here{f.pos.object->name_hash, f.line};
    for (const BreakPoint& b : link.breaks) {
        if (b == here) {
            return true;
        }
    }
    return false;
}

// Holds the thread until the debugger lets it go on.
void hold(Vm& vm, ScriptThread& t) {
    DebuggerLink& link = vm.debug.debugger;
    // The request that led here is used up; left set, it would stop the thread again on its next
    // line.
    link.pause_requested = false;
    link.step = StepRequest::None;
    link.thread_filter = -1;
    link.stopped = true;
    link.stopped_thread = &t;
    const Frame& f = t.frames.back();
    StopRecord r{f.pos.object ? f.pos.object->name : std::string(), f.line, t.id};
    if (f.pos.object) {
        std::string_view name = enclosing_function_name(vm, *f.pos.object, f.pos.offset);
        if (!name.empty()) {
            send_record(vm, kFunctionRecord, std::vector<uint8_t>(name.begin(), name.end()));
        }
    }
    send_record(vm, kStopRecord, encode_stop(r));
    // Losing the link ends the wait as well, so the script runs on without its debugger. Each wait
    // on the socket lasts at most a millisecond, which keeps the pump hook running.
    while (link.stopped && link.fd >= 0) {
        if (wait_readable(link.fd, 1)) {
            handle_incoming(vm);
        }
        if (vm.debug.hooks.pump) {
            vm.debug.hooks.pump();
        }
    }
    link.stopped = false;
    // Were this kept, inspected_thread would go on choosing this thread over the running one.
    link.stopped_thread = nullptr;
    release_handed(link);
}

} // namespace

DebuggerLink::~DebuggerLink() {
    drop_link(*this);
}

// The search starts after the program's name, is case-sensitive and takes the first match:
// "/DEBUG:/tmp/dbg" gives "/tmp/dbg".
std::string debugger_socket_argument(int argc, char** argv) {
    constexpr std::string_view kFlag = "/DEBUG:";
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a.substr(0, kFlag.size()) == kFlag) {
            return std::string(a.substr(kFlag.size()));
        }
    }
    return {};
}

bool debugger_attach(Vm& vm, const std::string& socket_path) {
    DebuggerLink& link = vm.debug.debugger;
    drop_link(link);
    link.fd = connect_to(socket_path);
    if (link.fd < 0) {
        return false;
    }
    // drop_link has just set this to true; without the reset the wait below would end at once.
    link.resumed = false;
    link.breaks.clear();
    vm.hooks.line = debugger_line;
    send(vm, {kHello, static_cast<int32_t>(getpid()), 0, {}});
    send(vm, {kReady, 0, 0, {}});
    using Clock = std::chrono::steady_clock;
    Clock::time_point since = Clock::now();
    while (!link.resumed && link.fd >= 0) {
        if (wait_readable(link.fd, 1)) {
            handle_incoming(vm);
            // Waiting messages are all handled before the pump and the timeout get a turn. The
            // clock runs from the attach or the last Yes, and messages do not restart it.
            continue;
        }
        if (vm.debug.hooks.pump) {
            vm.debug.hooks.pump();
        }
        if (Clock::now() - since >= std::chrono::milliseconds(link.answer_timeout_ms)) {
            if (!ask_question(vm.boxes,
                              sjis_text("デバッガが応答していません。もう１０秒待ちますか？"))) {
                vm.boxes.platform.exit_process(1);
            }
            since = Clock::now();
        }
    }
    if (link.fd < 0) {
        return false;
    }
    // should_stop finds this on the next line of any thread, which hands control to the debugger
    // before the script gets further.
    link.pause_requested = true;
    link.thread_filter = -1;
    return true;
}

void debugger_detach(Vm& vm) {
    send(vm, {kExit, 0, 0, {}});
    drop_link(vm.debug.debugger);
}

void debugger_poll(Vm& vm) {
    DebuggerLink& link = vm.debug.debugger;
    // fd is tested again on each round because handle_incoming may have dropped the link.
    while (link.fd >= 0 && wait_readable(link.fd, 0)) {
        handle_incoming(vm);
    }
}

void debugger_line(Vm& vm, ScriptThread& thread) {
    DebuggerLink& link = vm.debug.debugger;
    // Dropping the link leaves the line hook installed, so a detached program still comes through
    // here and turns back at once.
    if (link.fd < 0 || thread.frames.empty()) {
        return;
    }
    if (++link.lines_since_poll >= kLinesPerPoll) {
        link.lines_since_poll = 0;
        debugger_poll(vm);
    }
    if (should_stop(link, thread)) {
        hold(vm, thread);
    }
}

// Runs from both wait loops and from a poll between two lines. In general 0 means done, 1 refused
// or unchanged, and -1 nothing to send or an unknown code; the two payload commands return the
// value itself.
int32_t debugger_command(Vm& vm, const Message& m) {
    DebuggerLink& link = vm.debug.debugger;
    switch (m.code) {
    case kResume:
        // Setting both flags lets this one command end the wait in debugger_attach as well as a
        // stop in hold.
        link.resumed = true;
        link.stopped = false;
        return 0;
    case kAddBreak:
        return add_break(vm, {static_cast<uint32_t>(m.a), m.b});
    case kClearBreaks:
        link.breaks.clear();
        return 0;
    case kRemoveBreak:
        return remove_break(vm, {static_cast<uint32_t>(m.a), m.b});
    case kPause:
        link.pause_requested = true;
        // Replaces the filter of a step under way, so the pause can take any thread.
        link.thread_filter = -1;
        return 0;
    case kSendVariable:
        return send_value(vm, find_variable(vm, static_cast<uint32_t>(m.a)));
    case kSendString:
        return send_string(vm, m.a);
    case kSendLocal:
        return send_value(vm, find_local(vm, m.a));
    case kLocalPayload: {
        Value* v = find_local(vm, m.a);
        // A missing local answers 0, the same as one that holds 0.
        return v ? int_operand(*v) : 0;
    }
    case kVariablePayload: {
        Value* v = find_variable(vm, static_cast<uint32_t>(m.a));
        return v ? int_operand(*v) : 0;
    }
    case kStepOver:
        return begin_step(link, StepRequest::Over);
    case kStepInto:
        return begin_step(link, StepRequest::Into);
    case kStepOut:
        return begin_step(link, StepRequest::Out);
    case kResumeStopped:
        if (!link.stopped) {
            return 1;
        }
        link.stopped = false;
        return 0;
    case kQuit:
        if (vm.debug.hooks.quit) {
            vm.debug.hooks.quit();
            return 0;
        }
        vm.boxes.platform.exit_process(0);
    default:
        return -1;
    }
}

} // namespace tovrel
