/*
 * Gives scripts page navigation over the message log, the voice table's values, and the replay of
 * one logged page. A replay is spread over many executions of the same call: each handles pending
 * text or an entry, sets the frame back over the instruction and returns, while a cursor kept per
 * thread remembers the position. The navigation and page count calls store their page mode in the
 * window, and log_page_start and replay read it later, so the call made last decides where a page
 * ends.
 */
#include "base/text_format.h"
#include "text/message_calls.h"
#include "text/message_layout.h"
#include "text/message_records.h"
#include "vm/call_args.h"
#include "vm/opcodes.h"
#include "vm/vm.h"

namespace tovrel {
namespace {

// How far run_again sets the frame back; it has to match the encoded length of the call, or the
// thread would resume inside an instruction.
constexpr uint32_t kSysInstructionBytes = 2 + fixed_operand_size(OperandLayout::Sys);

MessageWindow& window(const SyscallArgs& call) {
    return call.vm.text->window;
}

const MessageLog& log_of(const SyscallArgs& call) {
    return window(call).log;
}

template <PageMode Mode> SyscallResult prev_page_call(const SyscallArgs& call) {
    window(call).page_mode = Mode;
    return done_int(call, prev_page(log_of(call), int_arg(call, 1), Mode));
}

template <PageMode Mode> SyscallResult next_page_call(const SyscallArgs& call) {
    window(call).page_mode = Mode;
    return done_int(call, next_page(log_of(call), int_arg(call, 1), Mode));
}

SyscallResult log_page_count(const SyscallArgs& call) {
    window(call).page_mode = PageMode::Clear;
    return done_int(call, page_count(log_of(call), PageMode::Clear));
}

// The walk starts at the last clear record and then steps back in PageWait mode. prev_page returns
// its own argument when no earlier page exists, which ends the loop.
SyscallResult log_page_count_wait(const SyscallArgs& call) {
    const MessageLog& log = log_of(call);
    window(call).page_mode = PageMode::PageWait;
    int32_t start = last_page_start(log, PageMode::Clear);
    if (start == kLogEnd) {
        return done_int(call, 0);
    }
    int32_t count = 1;
    for (int32_t prev = prev_page(log, start, PageMode::PageWait); prev != start;
         prev = prev_page(log, start, PageMode::PageWait)) {
        start = prev;
        ++count;
    }
    return done_int(call, count);
}

// The argument counts pages from the newest: 1 or less gives the last page, 3 the one two pages
// before it. A number beyond the oldest page stops at the oldest.
SyscallResult log_page_start(const SyscallArgs& call) {
    const MessageLog& log = log_of(call);
    PageMode mode = window(call).page_mode;
    int32_t start = last_page_start(log, mode);
    for (int32_t n = int_arg(call, 1); n > 1; --n) {
        int32_t prev = prev_page(log, start, mode);
        if (prev == start) {
            break;
        }
        start = prev;
    }
    return done_int(call, start);
}

// Reports an index outside the table and returns null, which the callers turn into 0 or an empty
// text. An index inside the table that has no passage yet is no error.
const LineVoice* voice_entry(const SyscallArgs& call, const char* name) {
    const LineVoice* e = line_voice_at(window(call).voices, int_arg(call, 1));
    if (!e) {
        report(call.vm, sjis_format("%s : iは0～%dです", name, kLineVoiceEntries - 1));
    }
    return e;
}

SyscallResult log_voice_count(const SyscallArgs& call) {
    return done_int(call, line_voice_count(window(call).voices));
}

SyscallResult log_voice_name(const SyscallArgs& call) {
    const LineVoice* e = voice_entry(call, "log_voice_name");
    return done_text(call, e ? std::string_view(e->voice) : std::string_view());
}

SyscallResult log_voice_name2(const SyscallArgs& call) {
    const LineVoice* e = voice_entry(call, "log_voice_name2");
    return done_text(call, e ? std::string_view(e->more_voices) : std::string_view());
}

SyscallResult log_voice_y(const SyscallArgs& call) {
    const LineVoice* e = voice_entry(call, "log_voice_y");
    return done_int(call, e ? e->y : 0);
}

SyscallResult log_voice_height(const SyscallArgs& call) {
    const LineVoice* e = voice_entry(call, "log_voice_height");
    return done_int(call, e ? e->height : 0);
}

// The call runs again: its arguments stay and the frame goes back over it.
SyscallResult run_again(const SyscallArgs& call, Frame& frame) {
    // The frame goes back before the events are delivered, because a handler raised into this
    // thread runs above it and must return to the repeated call.
    frame.pos.offset -= kSysInstructionBytes;
    deliver_events(window(call), call.vm);
    return SyscallResult::Transferred;
}

// One execution of a replay: the next log entry, or the end of the page.
SyscallResult replay(const SyscallArgs& call, bool nowait) {
    Text& t = *call.vm.text;
    Vm& vm = call.vm;
    MessageWindow& w = t.window;
    Frame& frame = call.thread.frames.back();
    if (FrameExtras& waits = frame.extras(); waits.wait_deadline != 0) {
        // A timed-wait record of the page.
        if (vm.sched.clock.now - static_cast<int32_t>(waits.wait_deadline) < 0) {
            *call.yield = Yield::Waiting;
            return run_again(call, frame);
        }
        waits.wait_deadline = 0;
    }
    // Text that an earlier execution took from the log is drawn first, one step per execution; the
    // next entry is read only once the layout reports Done.
    if (has_pending(w.slots) && lay_out_line(t, vm, call.thread) == TextStep::Again) {
        return run_again(call, frame);
    }
    ReplayCursor& cur = w.replays[&call.thread];
    // A cursor just created by the map lookup has position 0, which marks the first execution; the
    // argument is read only then.
    if (cur.position == 0) {
        w.replaying = 1;
        w.page_wait_seen = false;
        int32_t position = int_arg(call, 1);
        if (position == -1) {
            // -1 replays the last page. Like 1, this value keeps lay_out_line from logging the
            // text again, but not being positive it also keeps fold_quotes from putting a dash for
            // a doubled opening quotation mark.
            w.replaying = -1;
            w.page_mode = PageMode::Clear;
            position = last_page_start(w.log, PageMode::Clear);
        }
        cur.nowait = nowait;
        if (nowait) {
            w.console.nowait = 1;
        }
        cur.position = cur.start = position;
    }
    // A clear record of the page would end the nowait of log_replay_nowait.
    auto apply_logged = [&](std::string_view record) {
        apply_record(t, vm, call.thread, record, false);
        if (cur.nowait) {
            w.console.nowait = 1;
        }
    };
    while (cur.position >= 0 && cur.position < kLogEnd) {
        bool first = cur.position == cur.start;
        std::string_view entry = log_entry_at(w.log, cur.position);
        int32_t after = log_entry_after(w.log, cur.position);
        // Log entries that are records start with a backslash; everything else is story text.
        bool record = !entry.empty() && entry[0] == '\\';
        if (!record) {
            // A page that starts with text has no clear record of its own, so one is applied
            // before the text is drawn.
            if (first) {
                apply_logged("w");
            }
            set_pending(w.slots, entry);
            cur.position = after;
            return run_again(call, frame);
        }
        // The clear record at the start belongs to this page; the next one starts the following
        // page and ends the replay.
        if (entry == "\\w" && !first) {
            break;
        }
        // In PageWait mode a newline after a page wait ends the page. If the page starts with that
        // newline, a clear takes its place, so the text begins in an emptied window rather than
        // one line down.
        if (w.page_mode == PageMode::PageWait && entry == "\\n") {
            if (first) {
                apply_logged("w");
                cur.position = after;
                return run_again(call, frame);
            }
            if (w.page_wait_seen) {
                break;
            }
        }
        cur.position = after;
        // The wait itself is not repeated; it is only remembered for the newline test above.
        if (entry == "\\p") {
            w.page_wait_seen = true;
            continue;
        }
        if (entry.substr(0, 2) == "\\c") {
            continue;
        }
        if (entry.substr(0, 2) == "\\v") {
            // The name begins after the backslash, the letter and one more byte, so an entry of
            // three bytes or fewer has none. With nowait set the voice is listed but its record is
            // not applied.
            if (entry.size() > 3) {
                add_line_voice(w.voices, entry.substr(3));
            }
            if (w.console.nowait != 0) {
                continue;
            }
        }
        apply_logged(entry.substr(1));
        if (first && entry != "\\w") {
            apply_logged("w");
        }
        return run_again(call, frame);
    }
    LineVoiceTable& voices = w.voices;
    // A passage whose closing mark was not reached ends with the pen's line: opened at y 40, with
    // the pen at 88 and a pitch of 24, it is 72 high.
    if (voices.count > 0 && voices.entries[size_t(voices.count - 1)].height == 0) {
        LineVoice& last = voices.entries[size_t(voices.count - 1)];
        last.height = w.console.y + w.console.pitch - last.y;
        last.open = false;
    }
    // Without the erase, the next replay in this thread would continue from the old position. The
    // reference cur is dead from here on.
    w.replays.erase(&call.thread);
    w.console.nowait = 0;
    w.replaying = 0;
    finish_and_deliver(call, 0);
    return SyscallResult::Transferred;
}

SyscallResult log_replay(const SyscallArgs& call) {
    return replay(call, false);
}

SyscallResult log_replay_nowait(const SyscallArgs& call) {
    return replay(call, true);
}

constexpr SyscallRegistration kCalls[] = {
    {"log_replay", log_replay, true},
    {"log_replay_nowait", log_replay_nowait, true},
    {"log_page_count", log_page_count},
    {"log_page_count_wait", log_page_count_wait},
    {"log_page_start", log_page_start},
    {"log_prev_page", prev_page_call<PageMode::Clear>},
    {"log_prev_page_wait", prev_page_call<PageMode::PageWait>},
    {"log_next_page", next_page_call<PageMode::Clear>},
    {"log_next_page_wait", next_page_call<PageMode::PageWait>},
    {"log_voice_count", log_voice_count},
    {"log_voice_name", log_voice_name},
    {"log_voice_name2", log_voice_name2},
    {"log_voice_y", log_voice_y},
    {"log_voice_height", log_voice_height},
};

} // namespace

void register_log_calls(SyscallTable& table) {
    register_syscalls(table, kCalls);
}

} // namespace tovrel
