/*
 * Implements the script calls that change or use a text pen, and registers them by name. Calls
 * that work on a pen fetch it through pen(), which picks it by the calling thread and the front
 * page, so font_set, font_color and fontout_locate prepare the state that a later fontout draws
 * with. The setters, the drawing and the font loading answer 0 even when they report an error; the
 * font_get_ calls answer with a player setting.
 */
#include "text/font_calls.h"

#include "base/text_format.h"
#include "graphics/graphics.h"
#include "storage/host_files.h"
#include "text/text.h"
#include "text/text_render.h"
#include "vm/call_args.h"
#include "vm/vm.h"

#include <optional>

namespace tovrel {
namespace {

Text& text_of(const SyscallArgs& call) {
    return *call.vm.text;
}

int32_t front_page(const SyscallArgs& call) {
    return text_of(call).graphics.front_page;
}

FontContext& pen(const SyscallArgs& call) {
    return top_pen(text_of(call), call.thread, front_page(call));
}

// Arguments count from 1, so argument k was given when the count is at least k.
int32_t int_or(const SyscallArgs& call, int32_t k, int32_t fallback) {
    return call.count >= k ? int_arg(call, k) : fallback;
}

SyscallResult load_font(const SyscallArgs& call) {
    Text& t = text_of(call);
    std::string name(text_arg(call, 1));
    const std::filesystem::path& game = call.vm.storage.game_folder;
    std::optional<std::filesystem::path> file = find_below(game, name);
    if (!file) {
        // The name is tried below the game folder first and then in its font folder, so a file in
        // the first place wins.
        file = find_below(game, "font\\" + name);
    }
    if (!file) {
        report(call.vm, sjis_format("load_font: ファイル[%s]が存在しません", name.c_str()));
        return done_int(call, 0);
    }
    // A font joins the list only when fontconfig accepted it, and the newest goes to the front.
    if (t.faces.add_font_file(file->string())) {
        t.loaded_fonts.insert(t.loaded_fonts.begin(), file->string());
    }
    return done_int(call, 0);
}

SyscallResult fontcache_open(const SyscallArgs& call) {
    open_glyph_cache(text_of(call), text_arg(call, 1), int_arg(call, 2), int_arg(call, 3));
    return done_int(call, 0);
}

SyscallResult font_antialias(const SyscallArgs& call) {
    text_of(call).antialias_mode = int_arg(call, 1);
    return done_int(call, 0);
}

SyscallResult font_push(const SyscallArgs& call) {
    // Stacks are keyed by the thread's address, so each thread has its own. The new pen starts
    // from the defaults and takes nothing from the pen below it.
    text_of(call).stacks[&call.thread].push_back(default_font_context(front_page(call)));
    return done_int(call, 0);
}

SyscallResult font_pop(const SyscallArgs& call) {
    // The lookup makes an empty stack for a thread that has none, and a pop on it then does
    // nothing.
    std::vector<FontContext>& stack = text_of(call).stacks[&call.thread];
    if (!stack.empty()) {
        stack.pop_back();
    }
    return done_int(call, 0);
}

SyscallResult font_set(const SyscallArgs& call) {
    FontContext& ctx = pen(call);
    set_face(ctx, text_arg(call, 1));
    // Omitted sizes follow from the size just set: 24 gives width 12 and pitch 30. The cache test
    // comes last because it compares the finished pen.
    ctx.size = int_or(call, 2, 20);
    ctx.width = int_or(call, 3, ctx.size / 2);
    ctx.pitch = int_or(call, 4, ctx.size * 5 / 4);
    ctx.fill = int_or(call, 5, 0);
    ctx.cache_usable = cache_matches(text_of(call), ctx);
    return done_int(call, 0);
}

SyscallResult font_color(const SyscallArgs& call) {
    FontContext& ctx = pen(call);
    ctx.colour = int_arg(call, 1);
    ctx.effect = int_or(call, 2, -1);
    return done_int(call, 0);
}

SyscallResult fontout_locate(const SyscallArgs& call) {
    FontContext& ctx = pen(call);
    ctx.page = int_arg(call, 1);
    ctx.x = int_arg(call, 2);
    ctx.y = int_arg(call, 3);
    // The position is kept even when the page is refused; only the page falls back to the front
    // page.
    if (!is_page(text_of(call).graphics.pages, ctx.page)) {
        report(call.vm, sjis_text("fontout_locate: 出力先ページが存在しません"));
        ctx.page = front_page(call);
    }
    return done_int(call, 0);
}

// With fewer than three arguments the text starts at the pen. With a box it is aligned first: -2
// is right, -1 left, and any other value centres it. In a box 200 wide, text 80 wide moves 120 for
// -2 and 60 for centring.
SyscallResult fontout(const SyscallArgs& call) {
    Text& t = text_of(call);
    FontContext& ctx = pen(call);
    // Checked here as well, because a pen can get its page without going through fontout_locate,
    // as a pushed one does.
    if (!is_page(t.graphics.pages, ctx.page)) {
        report(call.vm, sjis_text("fontout: 出力先ページが存在しません"));
        return done_int(call, 0);
    }
    std::string_view text = text_arg(call, 1);
    if (call.count < 3) {
        ctx.x += draw_text(t, ctx, ctx.page, text).advance;
        return done_int(call, 0);
    }
    int32_t box_w = int_arg(call, 2), box_h = int_arg(call, 3), align = int_or(call, 4, 0);
    int32_t saved_y = ctx.y;
    int32_t w = measure_text(t, ctx, text, false).width;
    if (align == -2) {
        ctx.x += box_w - w;
    } else if (align != -1) {
        ctx.x += (box_w - w) / 2;
    }
    ctx.y += (box_h - ctx.size) / 2;
    ctx.x += draw_text(t, ctx, ctx.page, text).advance;
    // Only the vertical centring is undone; x stays after the drawn text, so the next fontout
    // continues from there.
    ctx.y = saved_y;
    return done_int(call, 0);
}

// Each setting becomes a function of its own, which lets it sit in the call table as a plain
// function pointer. Without a hook the fallback is the answer.
template <const char* Name, int32_t Fallback> SyscallResult user_setting(const SyscallArgs& call) {
    const TextHooks& h = text_of(call).hooks;
    return done_int(call, h.user_setting ? h.user_setting(Name, Fallback) : Fallback);
}

// Named arrays, since a string literal cannot be a template argument.
constexpr char kFontAnti[] = "FontAnti";
constexpr char kFontShadow[] = "FontShadow";
constexpr char kFuchidori[] = "Fuchidori";
constexpr char kFontBold[] = "FontBold";

constexpr SyscallRegistration kCalls[] = {
    {"load_font", load_font},
    {"fontcache_open", fontcache_open},
    {"font_antialias", font_antialias},
    {"font_push", font_push},
    {"font_pop", font_pop},
    {"font_set", font_set},
    {"font_color", font_color},
    {"fontout_locate", fontout_locate},
    {"fontout", fontout},
    {"font_get_anti", user_setting<kFontAnti, 1>},
    {"font_get_shadow", user_setting<kFontShadow, 1>},
    {"font_get_fuchidori", user_setting<kFuchidori, 1>},
    {"font_get_bold", user_setting<kFontBold, 0>},
};

} // namespace

void register_font_calls(SyscallTable& table) {
    register_syscalls(table, kCalls);
}

} // namespace tovrel
