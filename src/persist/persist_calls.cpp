/*
 * Implements the script calls for saves, thumbnails, seen names and requests, and registers them
 * by name. Handlers read arguments counted from 1, work on the Persist that the Vm points to and
 * hand back an integer or text. The load calls here only prepare: begin_load stores the path and
 * the yield value asks for the load. save_point sets the title and, when permitted, takes the
 * snapshot.
 */
#include "persist/persist_calls.h"

#include "base/sjis.h"
#include "base/text_format.h"
#include "graphics/graphics.h"
#include "persist/file_dialog.h"
#include "persist/load_requests.h"
#include "persist/save_files.h"
#include "persist/save_slots.h"
#include "persist/save_snapshot.h"
#include "persist/seen_names.h"
#include "persist/slot_chooser.h"
#include "persist/thumbnail.h"
#include "vm/call_args.h"

#include <ctime>

namespace tovrel {

namespace {

constexpr size_t kMaxTitleBytes = 127;

// At most n bytes, never half a double-byte character.
std::string cut_text(std::string_view text, size_t n) {
    // A character is added only if it fits whole. With a limit of 127, 63 double-byte characters
    // take 126 bytes and the 64th would end at 128, so the result has 126 bytes.
    size_t end = 0;
    while (end < text.size() && end + sjis::char_length(text, end) <= n) {
        end += sjis::char_length(text, end);
    }
    return std::string(text.substr(0, end));
}

// Dereferences without a test, so the Vm must have its Persist set before one of these calls runs.
Persist& persist_of(const SyscallArgs& call) {
    return *call.vm.persist;
}

SyscallResult save_point(const SyscallArgs& call) {
    Persist& p = persist_of(call);
    // Without an argument the earlier title stays. A new title is kept even when the flags below
    // prevent the snapshot.
    if (call.count >= 1) {
        std::string_view title = text_arg(call, 1);
        p.snapshot.title = cut_text(title, kMaxTitleBytes);
    }
    if (p.saving_allowed && p.save_points_enabled) {
        take_snapshot(call.vm, p, &call.thread);
    }
    return done_int(call, 0);
}

// The script gets 0 even when save_to_slot skipped the write.
SyscallResult save_to_slot_call(const SyscallArgs& call) {
    save_to_slot(call.vm, persist_of(call), int_arg(call, 1));
    return done_int(call, 0);
}

SyscallResult load_from_slot(const SyscallArgs& call) {
    Persist& p = persist_of(call);
    std::optional<std::filesystem::path> path =
        find_save_data(p, slot_file_name(int_arg(call, 1), quick_num(p)));
    // Tested before begin_load, so a slot without a file leaves the flags, the requests and the
    // movie as they were.
    if (!path) {
        return done_int(call, -1);
    }
    begin_load(call.vm, p, *path);
    *call.yield = Yield::LoadRequested;
    return done_int(call, 0);
}

SyscallResult save_slot_title(const SyscallArgs& call) {
    return done_text(call, slot_title(persist_of(call), int_arg(call, 1)));
}

SyscallResult save_slot_date(const SyscallArgs& call) {
    return done_text(call, slot_date(persist_of(call), int_arg(call, 1)));
}

SyscallResult save_title_get(const SyscallArgs& call) {
    return done_text(call, persist_of(call).snapshot.title);
}

SyscallResult datetime_get(const SyscallArgs& call) {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[32];
    // Month first, then day and two-digit year: 5 March 2024 at 09:07:02 gives "03/05/24
    // 09:07:02". tm_mon counts from 0, hence the added 1.
    std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d:%02d", tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_year % 100, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return done_text(call, text);
}

// Null when there are no graphics or no page was found, so callers test the result before using
// it.
Page* page_arg(const SyscallArgs& call, int32_t k) {
    Graphics* g = call.vm.graphics;
    return g ? find_page(g->pages, int_arg(call, k)) : nullptr;
}

SyscallResult thumbnail_capture(const SyscallArgs& call) {
    Persist& p = persist_of(call);
    int32_t w = int_arg(call, 1);
    int32_t h = int_arg(call, 2);
    Graphics* g = call.vm.graphics;
    // A zero size is the way to drop the kept thumbnail. Negative or too large sizes fall through
    // to the test below and leave the old one in place.
    if (w == 0 || h == 0) {
        p.thumbnail = {};
        return done_int(call, 0);
    }
    // Fewer than three arguments mean the front page is the source.
    Page* src =
        call.count >= 3 ? page_arg(call, 3) : (g ? find_page(g->pages, g->front_page) : nullptr);
    // The product is taken in 64 bits: 70000 by 70000 is 4,900,000,000, which would overflow an
    // int32_t before the limit could reject it.
    if (src && !src->is8bit && w > 0 && h > 0 && int64_t{w} * h <= kMaxArrayElements) {
        p.thumbnail = reduce_page(*src, w, h);
    }
    return done_int(call, 0);
}

// Expects the page number, x and y in three successive arguments starting at page_arg_k.
// thumbnail_draw starts at 1, thumbnail_draw_slot at 2 because its first argument is the slot.
void draw_onto(const SyscallArgs& call, const Thumbnail& t, int32_t page_arg_k) {
    Graphics* g = call.vm.graphics;
    Page* dst = page_arg(call, page_arg_k);
    if (!g || !dst) {
        return;
    }
    Rect changed =
        draw_thumbnail(t, *dst, int_arg(call, page_arg_k + 1), int_arg(call, page_arg_k + 2));
    // Only the changed rectangle is invalidated, and nothing when its width is 0.
    if (changed.width > 0) {
        invalidate_page(*g, int_arg(call, page_arg_k), changed);
    }
}

SyscallResult thumbnail_draw(const SyscallArgs& call) {
    const Thumbnail& t = persist_of(call).thumbnail;
    if (t.empty()) {
        return done_int(call, -1);
    }
    draw_onto(call, t, 1);
    return done_int(call, 0);
}

// Works on a thumbnail fetched for this call; the one kept in Persist is neither used nor
// replaced.
SyscallResult thumbnail_draw_slot(const SyscallArgs& call) {
    std::optional<Thumbnail> t = slot_thumbnail(persist_of(call), int_arg(call, 1));
    if (!t) {
        return done_int(call, -1);
    }
    draw_onto(call, *t, 2);
    return done_int(call, 0);
}

SyscallResult make_thumbnail(const SyscallArgs& call) {
    Page* src = page_arg(call, 1);
    Page* dst = page_arg(call, 6);
    if (!src || !dst) {
        report(call.vm, sjis_text("make_thumbnail: 作成元ページが存在しません"));
        return done_int(call, 0);
    }
    if (src->is8bit || dst->is8bit) {
        report(call.vm, sjis_text("make_thumbnail: 24Bitのみのサポートです"));
        return done_int(call, 0);
    }
    Rect from{int_arg(call, 2), int_arg(call, 3), int_arg(call, 4), int_arg(call, 5)};
    Rect to{int_arg(call, 7), int_arg(call, 8), int_arg(call, 9), int_arg(call, 10)};
    // The destination is clipped on a copy, so that the scale still follows the full target. A
    // target 100 wide at x = -10 is reduced to 100 pixels and then drawn from -10, not squeezed
    // into the visible 90.
    Rect clipped = to;
    if (clip_rect(*src, from) || to.width <= 0 || to.height <= 0 || clip_rect(*dst, clipped)) {
        return done_int(call, 0);
    }
    // Reduced whole, then the part inside the destination page copied.
    Thumbnail t{to.width, to.height,
                std::vector<uint8_t>(size_t(to.width) * size_t(to.height) * 3)};
    // Rows are packed at three bytes a pixel, so a width of 100 gives 300 bytes from one row to
    // the next.
    reduce_rect(*src, from, to.width, to.height, t.pixels.data(), size_t(to.width) * 3);
    Rect changed = draw_thumbnail(t, *dst, to.x, to.y);
    if (changed.width > 0) {
        invalidate_page(*call.vm.graphics, int_arg(call, 6), changed);
    }
    return done_int(call, 0);
}

SyscallResult save_as_dialog(const SyscallArgs& call) {
    Persist& p = persist_of(call);
    std::optional<std::filesystem::path> path = run_file_dialog(call.vm, p, true);
    if (!path) {
        return done_int(call, -1);
    }
    write_save(call.vm, p, *path);
    // A save under a free name also uses up the skip, so the next save to the last slot is
    // written.
    p.just_loaded = false;
    return done_int(call, 0);
}

SyscallResult load_dialog(const SyscallArgs& call) {
    Persist& p = persist_of(call);
    std::optional<std::filesystem::path> path = run_file_dialog(call.vm, p, false);
    // A cancelled dialog and a file without the save signature both give -1. The path is tested
    // first, since it is dereferenced for the signature.
    if (!path || !file_has_save_signature(*path)) {
        return done_int(call, -1);
    }
    begin_load(call.vm, p, *path);
    *call.yield = Yield::LoadRequested;
    return done_int(call, 0);
}

SyscallResult loadsave_dialog(const SyscallArgs& call) {
    return done_int(
        call, run_slot_chooser(call.vm, persist_of(call), int_arg(call, 1) != 0, int_arg(call, 2)));
}

// Answers 0 or -1, while seen_check_call answers 1 or 0, so the two results cannot be tested in
// the same way.
SyscallResult seen_register_call(const SyscallArgs& call) {
    return done_int(call, seen_register(persist_of(call).seen, text_arg(call, 1)) ? 0 : -1);
}

SyscallResult seen_check_call(const SyscallArgs& call) {
    return done_int(call, seen_check(persist_of(call).seen, text_arg(call, 1)) ? 1 : 0);
}

void refresh_menu(Persist& p) {
    if (p.hooks.refresh_menu) {
        p.hooks.refresh_menu();
    }
}

// Returns the earlier state, 1 when saving was allowed, which lets a script restore it.
// save_is_disabled has the opposite sense: 1 there means that saving is off.
SyscallResult save_disable(const SyscallArgs& call) {
    Persist& p = persist_of(call);
    bool was = p.saving_allowed;
    p.saving_allowed = false;
    refresh_menu(p);
    return done_int(call, was ? 1 : 0);
}

SyscallResult save_enable(const SyscallArgs& call) {
    Persist& p = persist_of(call);
    p.saving_allowed = true;
    refresh_menu(p);
    return done_int(call, 0);
}

SyscallResult save_is_disabled(const SyscallArgs& call) {
    return done_int(call, persist_of(call).saving_allowed ? 0 : 1);
}

// Stops save_point from taking snapshots but leaves saving_allowed alone, so slots can still be
// written.
SyscallResult save_point_lock(const SyscallArgs& call) {
    Persist& p = persist_of(call);
    bool was = p.save_points_enabled;
    p.save_points_enabled = false;
    return done_int(call, was ? 1 : 0);
}

SyscallResult save_point_unlock(const SyscallArgs& call) {
    persist_of(call).save_points_enabled = true;
    return done_int(call, 0);
}

// Stands for a request number when none was just handled, so that in_progress is nonzero from
// request_begin until request_end.
constexpr int32_t kNoRequestHandled = 9999;

SyscallResult request_begin(const SyscallArgs& call) {
    Persist& p = persist_of(call);
    SystemRequests& r = call.vm.requests;
    r.in_progress = r.just_handled != 0 ? r.just_handled : kNoRequestHandled;
    if (p.hooks.save_display_state) {
        p.hooks.save_display_state();
    }
    if (p.hooks.set_aside_text_state) {
        p.hooks.set_aside_text_state(call.thread);
    }
    return done_int(call, 0);
}

// Undoes request_begin with its hooks in the same order, display state first and text state
// second.
SyscallResult request_end(const SyscallArgs& call) {
    Persist& p = persist_of(call);
    call.vm.requests.in_progress = 0;
    if (p.hooks.restore_display_state) {
        p.hooks.restore_display_state();
    }
    if (p.hooks.give_back_text_state) {
        p.hooks.give_back_text_state(call.thread);
    }
    return done_int(call, 0);
}

// Pairs the name a script uses with its handler; a new handler needs an entry here to be
// registered.
constexpr SyscallRegistration kCalls[] = {
    {"save_point", save_point},
    {"save_to_slot", save_to_slot_call},
    {"load_from_slot", load_from_slot},
    {"save_slot_title", save_slot_title},
    {"save_slot_date", save_slot_date},
    {"save_title_get", save_title_get},
    {"datetime_get", datetime_get},
    {"thumbnail_capture", thumbnail_capture},
    {"thumbnail_draw", thumbnail_draw},
    {"thumbnail_draw_slot", thumbnail_draw_slot},
    {"make_thumbnail", make_thumbnail},
    {"save_as_dialog", save_as_dialog},
    {"load_dialog", load_dialog},
    {"loadsave_dialog", loadsave_dialog},
    {"seen_register", seen_register_call},
    {"seen_check", seen_check_call},
    {"save_disable", save_disable},
    {"save_enable", save_enable},
    {"save_is_disabled", save_is_disabled},
    {"save_point_lock", save_point_lock},
    {"save_point_unlock", save_point_unlock},
    {"request_begin", request_begin},
    {"request_end", request_end},
};

} // namespace

void register_persist_calls(SyscallTable& table) {
    register_syscalls(table, kCalls);
}

} // namespace tovrel
