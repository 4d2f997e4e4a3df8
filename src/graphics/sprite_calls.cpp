// Creating, releasing, moving, ordering and pasting sprites.
#include "base/text_format.h"
#include "graphics/graphics_calls.h"
#include "graphics/sprite_args.h"
#include "vm/vm.h"

#include <string>

namespace tovrel {

// Script calls that create, release, paste, hide, move and reorder sprites. Creation from a page
// or a file passes through creation_layout, which settles the source rectangle and the target
// page, and then create_sprite; the flags for rotation and ownership are set on the sprite that
// comes back. Pages loaded from a file belong to create_from_file until that point, so its failure
// paths after loading free them. sprite_move just stores the start, delta, duration and clock of a
// move, and the position calls read that state back. When a sprite is not found the handlers push
// 0.
Sprite* sprite_arg(const SyscallArgs& call, int k, std::string_view name) {
    Sprite* s = find_sprite(graphics_of(call), int_arg(call, k));
    if (!s) {
        report_call(call, name, kNoSprite);
    }
    return s;
}

int32_t clock_now(const SyscallArgs& call) {
    return call.vm.sched.clock.now;
}

namespace {

constexpr const char* kCreateCount =
    "パラメータは１個か５個か６個(_no, _x, _y, _xl, _y, _topage)のどれかにして下さい";
constexpr const char* kTableFull = "スプライトをこれ以上作成できません";
constexpr const char* kFileCount =
    "パラメータは１個か５個か６個(_file, _x, _y, _xl, _yl, _topage)のどれかにして下さい";

// The rectangle and target of a creation call; false when the target is bad.
bool creation_layout(const SyscallArgs& call, std::string_view name, const char* count_text,
                     const Page& page, Rect& r, int32_t& target) {
    Graphics& g = graphics_of(call);
    int n = call.count;
    // A wrong count is reported but not refused: fewer than five arguments take the whole page,
    // and those after the sixth are ignored.
    if (n != 1 && n != 5 && n != 6) {
        report_call(call, name, count_text);
    }
    r = n < 5 ? Rect{0, 0, page.width, page.height} : rect_arg(call, 2);
    // Without a sixth argument the sprite is drawn on the front page.
    target = g.front_page;
    if (n >= 6) {
        target = int_arg(call, 6);
        if (!find_page(g.pages, target)) {
            report_call(call, "sprite_create", "転送先ページが存在しません");
            return false;
        }
    }
    return true;
}

int32_t create_from_page(const SyscallArgs& call, std::string_view name, bool rotate) {
    Graphics& g = graphics_of(call);
    const Page* page = page_arg(call, 1, name, "ページが存在しません");
    if (!page) {
        return 0;
    }
    Rect r;
    int32_t target = 0;
    if (!creation_layout(call, name, kCreateCount, *page, r, target)) {
        return 0;
    }
    // After the report the size is raised to at least 1 x 1, so the script still gets a sprite.
    if (r.width <= 0 || r.height <= 0) {
        report_call(call, name, "大きさが０以下のスプライトは作成できません");
        r.width = std::max(r.width, 1);
        r.height = std::max(r.height, 1);
    }
    Sprite* s = create_sprite(g, int_arg(call, 1), r, target, clock_now(call));
    if (!s) {
        report_call(call, name, kTableFull);
        return 0;
    }
    // owns_source stays false here, because the page was made by the script and not for this
    // sprite.
    s->transformed = rotate;
    return s->handle;
}

SyscallResult sprite_create(const SyscallArgs& call) {
    return push_result(call, create_from_page(call, "sprite_create", false));
}

SyscallResult sprite_create_rotate(const SyscallArgs& call) {
    return push_result(call, create_from_page(call, "sprite_create_rotate", true));
}

// The name of the alpha picture that goes with a file: directory and last extension are dropped
// and an underscore is added, so cg/face.bmp gives face_. The dot is searched in the base name
// alone, so one in a directory name does no harm.
std::string alpha_name(std::string_view file) {
    size_t slash = file.find_last_of("\\/");
    std::string_view base = slash == std::string_view::npos ? file : file.substr(slash + 1);
    size_t dot = base.rfind('.');
    if (dot != std::string_view::npos) {
        base = base.substr(0, dot);
    }
    return std::string(base) + "_";
}

// A picture that cannot be loaded is reported and replaced by a 1 x 1 page, so that creation goes
// on and the script still receives a sprite handle.
int32_t load_or_placeholder(const SyscallArgs& call, std::string_view file) {
    Graphics& g = graphics_of(call);
    if (int32_t page = g.hooks.load_picture ? g.hooks.load_picture(g, file) : 0) {
        return page;
    }
    std::string text(file);
    report(call.vm, sjis_format("sprite_create_file : ファイル[%s]が存在しません", text.c_str()));
    // A trailing underscore is the mark that alpha_name adds, and alpha pictures are 8-bit, so the
    // placeholder follows suit.
    bool is8bit = !file.empty() && file.back() == '_';
    return create_page(g.pages, g.boxes, 1, 1, is8bit, false, true);
}

// Frees a picture that no sprite owns yet. The alpha goes first, since its handle is stored in the
// page.
void release_page_with_alpha(Graphics& g, int32_t handle) {
    if (Page* p = find_page(g.pages, handle); p && p->alpha) {
        free_page(g.pages, p->alpha, true);
    }
    free_page(g.pages, handle, true);
}

int32_t create_from_file(const SyscallArgs& call, bool rotate) {
    constexpr std::string_view kName = "sprite_create_file";
    Graphics& g = graphics_of(call);
    std::string_view file = text_arg(call, 1);
    int32_t handle = load_or_placeholder(call, file);
    Page* page = find_page(g.pages, handle);
    Rect r;
    int32_t target = 0;
    // The alpha picture is loaded only after this check, so there is one page to free.
    if (!creation_layout(call, kName, kFileCount, *page, r, target)) {
        free_page(g.pages, handle, true);
        return 0;
    }
    // The alpha picture is optional: when none is found, creation goes on without a report.
    int32_t alpha = g.hooks.load_picture ? g.hooks.load_picture(g, alpha_name(file)) : 0;
    if (const Page* a = find_page(g.pages, alpha)) {
        std::string text = alpha_name(file);
        if (!a->is8bit) {
            report(call.vm, sjis_format("sprite_create_file : ファイル[%s]は8ビットでは有りません",
                                        text.c_str()));
        } else if (a->width != page->width || a->height != page->height) {
            report_call(call, kName, "ページの大きさをそろえる必要が有ります。");
        } else {
            page->alpha = alpha;
            page->owns_alpha = true;
            // Once attached, the alpha belongs to the page. Clearing the local handle records
            // that, so a handle still set after this chain means the alpha was rejected.
            alpha = 0;
        }
        // A rejected alpha is not attached to the page, so it needs its own free, and the whole
        // creation fails.
        if (alpha) {
            free_page(g.pages, alpha, true);
            release_page_with_alpha(g, handle);
            return 0;
        }
    }
    // render_sprite_buffer makes an alpha for its buffer only if the source has one; without it
    // the corners around the rotated picture could not be marked with 255.
    if (rotate && !page->alpha) {
        page->alpha = create_page(g.pages, g.boxes, page->width, page->height, true, false, true);
        page->owns_alpha = true;
    }
    // Sizes below 1 are raised without the report that create_from_page gives.
    r.width = std::max(r.width, 1);
    r.height = std::max(r.height, 1);
    Sprite* s = create_sprite(g, handle, r, target, clock_now(call));
    if (!s) {
        report_call(call, kName, kTableFull);
        release_page_with_alpha(g, handle);
        return 0;
    }
    // From here the sprite owns the page. The flag is set after the null check because a failed
    // creation frees the page itself.
    s->owns_source = true;
    s->transformed = rotate;
    return s->handle;
}

SyscallResult sprite_create_file(const SyscallArgs& call) {
    return push_result(call, create_from_file(call, false));
}

SyscallResult sprite_create_file_rotate(const SyscallArgs& call) {
    return push_result(call, create_from_file(call, true));
}

SyscallResult sprite_release(const SyscallArgs& call) {
    if (Sprite* s = sprite_arg(call, 1, "sprite_release")) {
        release_sprite(graphics_of(call), *s);
    }
    return push_result(call, 0);
}

SyscallResult sprite_paste(const SyscallArgs& call) {
    Graphics& g = graphics_of(call);
    Sprite* s = sprite_arg(call, 1, "sprite_paste");
    if (!s) {
        return push_result(call, 0);
    }
    Page* dst = page_arg(call, 2, "sprite_paste", "出力先ページが存在しません");
    if (!dst) {
        return push_result(call, 0);
    }
    int32_t now = clock_now(call);
    // The move is brought up to the current clock first, because the placement below is read from
    // the sprite.
    update_move(g, *s, now);
    if (!s->visible()) {
        return push_result(call, 0);
    }
    if (s->transformed) {
        // A stamp of 0 means the buffer is out of date, so it is refreshed before pasting. A
        // sprite that has never touched the client area may still have no buffer, and then there
        // is nothing to paste.
        if (s->buffer_stamp == 0) {
            update_sprite(g, *s, now);
        }
        if (!s->buffer) {
            return push_result(call, 0);
        }
    }
    const Page* src = nullptr;
    Rect r;
    int32_t dx = 0, dy = 0;
    if (!sprite_placement(g, *s, src, r, dx, dy)) {
        return push_result(call, 0);
    }
    Rect d{dx, dy, r.width, r.height};
    // Source and destination are cut together, so d afterwards is the area drawn and also the area
    // to invalidate.
    if (clip_rect_pair(*src, r, *dst, d)) {
        return push_result(call, 0);
    }
    draw_sprite(g, *src, r, *dst, d.x, d.y, s->transparency);
    invalidate_page(g, int_arg(call, 2), d);
    return push_result(call, 0);
}

SyscallResult sprite_push(const SyscallArgs& call) {
    Graphics& g = graphics_of(call);
    if (call.count < 1) {
        // Without an argument every sprite in the list is hidden one level deeper. visible() needs
        // a count of exactly 0, so two pushes give -2 and take two pops to undo.
        for (Sprite* s = g.scene.top; s; s = s->below) {
            --s->hide_count;
        }
    } else if (Sprite* s = find_sprite(g, int_arg(call, 1))) {
        --s->hide_count;
    } else {
        report(call.vm, sjis_text("sprite_push: スプライトが存在しません"));
    }
    return push_result(call, 0);
}

// Only a negative count is raised, so a surplus pop cannot lift it above 0, which would hide the
// sprite again. The sprite is invalidated just on reaching 0: from -2 the first pop gives -1 and
// redraws nothing.
void pop_one(Graphics& g, Sprite& s) {
    if (s.hide_count < 0 && ++s.hide_count == 0) {
        invalidate_sprite(g, s);
    }
}

SyscallResult sprite_pop(const SyscallArgs& call) {
    Graphics& g = graphics_of(call);
    if (call.count < 1) {
        for (Sprite* s = g.scene.top; s; s = s->below) {
            pop_one(g, *s);
        }
    } else if (Sprite* s = find_sprite(g, int_arg(call, 1))) {
        pop_one(g, *s);
    } else {
        report(call.vm, sjis_text("sprite_pop: スプライトが存在しません"));
    }
    return push_result(call, 0);
}

SyscallResult sprite_move(const SyscallArgs& call) {
    Sprite* s = sprite_arg(call, 1, "sprite_move");
    if (!s) {
        return push_result(call, 0);
    }
    // A move of duration 0 counts as finished at once, even if x and y have not been updated yet.
    // A new move therefore starts from its target: from 10 with a delta of 90 starts at 100.
    int32_t rx = s->x, ry = s->y;
    if (s->move_state != 0 && s->move_duration == 0) {
        rx = static_cast<int32_t>(s->move_from_x + s->move_dx);
        ry = static_cast<int32_t>(s->move_from_y + s->move_dy);
    }
    // The sprite's present place is invalidated before the move fields are overwritten.
    invalidate_sprite(graphics_of(call), *s);
    // The difference is taken in 64 bits, since two int32 positions can lie further apart than an
    // int32 holds.
    s->move_dx = int64_t{int_arg(call, 2)} - rx;
    s->move_dy = int64_t{int_arg(call, 3)} - ry;
    s->move_duration = int_arg(call, 4);
    s->move_from_x = rx;
    s->move_from_y = ry;
    s->move_start = clock_now(call);
    s->move_state = 1;
    return push_result(call, 0);
}

SyscallResult is_sprite_move(const SyscallArgs& call) {
    Sprite* s = sprite_arg(call, 1, "is_sprite_move");
    return push_result(call, s && s->move_state == 1 ? 1 : 0);
}

// The position a script sees. A sprite with move_state 0 reports 0 instead of its stored x and y,
// and a move of duration 0 reports its target at once, the same rule that sprite_move uses for its
// start.
int32_t position(const Sprite& s, bool vertical) {
    if (s.move_state == 0) {
        return 0;
    }
    if (s.move_duration == 0) {
        return static_cast<int32_t>(vertical ? s.move_from_y + s.move_dy
                                             : s.move_from_x + s.move_dx);
    }
    return vertical ? s.y : s.x;
}

SyscallResult sprite_get_pos_x(const SyscallArgs& call) {
    Sprite* s = sprite_arg(call, 1, "sprite_get_pos_x");
    return push_result(call, s ? position(*s, false) : 0);
}

SyscallResult sprite_get_pos_y(const SyscallArgs& call) {
    Sprite* s = sprite_arg(call, 1, "sprite_get_pos_y");
    return push_result(call, s ? position(*s, true) : 0);
}

enum class Towards { Top, Bottom };

// Shared by the four priority calls: where gives the direction, and single tells whether to stop
// right beside the base sprite or beyond its whole group.
SyscallResult priority(const SyscallArgs& call, std::string_view name, Towards where, bool single) {
    Graphics& g = graphics_of(call);
    Sprite* s = find_sprite(g, int_arg(call, 1));
    if (!s) {
        report_call(call, name, "第１パラメータのスプライトが存在しません");
        return push_result(call, 0);
    }
    // With one argument the sprite goes to the very end of the list and its group is not changed
    // here.
    if (call.count < 2) {
        where == Towards::Top ? move_to_top(g, *s) : move_to_bottom(g, *s);
        return push_result(call, 0);
    }
    Sprite* base = find_sprite(g, int_arg(call, 2));
    if (!base) {
        report_call(call, name, "第２パラメータのスプライトが存在しません");
        return push_result(call, 0);
    }
    Sprite* at = base;
    if (!single) {
        // The walk passes over the sprite itself: it is about to leave its place.
        auto step = [&](Sprite* p) { return where == Towards::Top ? p->above : p->below; };
        // Skipping s keeps it from ending the walk when it stands inside the run with a different
        // group.
        auto next = [&](Sprite* p) {
            Sprite* n = step(p);
            return n == s ? step(s) : n;
        };
        // Walks to the last neighbour in a row that shares the base's group. With A and B in group
        // 1 and C in group 2 above them, going up from A stops at B, so the sprite lands between B
        // and C; a single call lands between A and B.
        while (next(at) && next(at)->group == base->group) {
            at = next(at);
        }
    }
    // Joining the group means that later calls relative to this base pass over the sprite too.
    s->group = base->group;
    where == Towards::Top ? move_above(g, *s, *at) : move_below(g, *s, *at);
    return push_result(call, 0);
}

SyscallResult sprite_priority_high(const SyscallArgs& call) {
    return priority(call, "sprite_priority_high", Towards::Top, false);
}
SyscallResult sprite_priority_low(const SyscallArgs& call) {
    return priority(call, "sprite_priority_low", Towards::Bottom, false);
}
SyscallResult sprite_priority_high_single(const SyscallArgs& call) {
    return priority(call, "sprite_priority_high_single", Towards::Top, true);
}
SyscallResult sprite_priority_low_single(const SyscallArgs& call) {
    return priority(call, "sprite_priority_low_single", Towards::Bottom, true);
}

// A missing sprite is a valid answer here, so nothing is reported.
SyscallResult is_sprite_exist(const SyscallArgs& call) {
    return push_result(call, find_sprite(graphics_of(call), int_arg(call, 1)) ? 1 : 0);
}

SyscallResult ps_sprite_get_page(const SyscallArgs& call) {
    if (Sprite* s = find_sprite(graphics_of(call), int_arg(call, 1))) {
        // This is the source page even for a transformed sprite, not its private buffer.
        return push_result(call, s->source);
    }
    report(call.vm, sjis_text("ps_sprite_get_page: スプライトが存在しません"));
    return push_result(call, 0);
}

constexpr SyscallRegistration kCalls[] = {
    {"sprite_create", sprite_create},
    {"sprite_create_file", sprite_create_file},
    {"sprite_create_rotate", sprite_create_rotate},
    {"sprite_create_file_rotate", sprite_create_file_rotate},
    {"sprite_release", sprite_release},
    {"sprite_paste", sprite_paste},
    {"sprite_push", sprite_push},
    {"sprite_pop", sprite_pop},
    {"sprite_move", sprite_move},
    {"is_sprite_move", is_sprite_move},
    {"sprite_get_pos_x", sprite_get_pos_x},
    {"sprite_get_pos_y", sprite_get_pos_y},
    {"sprite_priority_high", sprite_priority_high},
    {"sprite_priority_low", sprite_priority_low},
    {"sprite_priority_high_single", sprite_priority_high_single},
    {"sprite_priority_low_single", sprite_priority_low_single},
    {"is_sprite_exist", is_sprite_exist},
    {"ps_sprite_get_page", ps_sprite_get_page},
};

} // namespace

// The handlers have internal linkage, so the syscall table gets them through this call.
void register_sprite_calls(SyscallTable& table) {
    register_syscalls(table, kCalls);
}

} // namespace tovrel
