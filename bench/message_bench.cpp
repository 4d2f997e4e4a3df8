// The message window: a page of three lines of Japanese text laid out with the
// kinsoku rules and drawn with cached glyphs, against drawing the same three
// lines alone (no layout, no log, no events) in the same run.
#include "base/cp932.h"
#include "graphics/graphics.h"
#include "peer_ratio.h"
#include "platform/headless/headless_platform.h"
#include "platform/message_boxes.h"
#include "storage/storage.h"
#include "text/message_layout.h"
#include "text/message_records.h"
#include "text/text.h"
#include "text/text_render.h"
#include "vm/vm.h"

#include <filesystem>

namespace tovrel::bench {
namespace {

// Three lines of 24 full-width characters in a box of 480 pixels.
const char* const kPage = "「吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。"
                          "何でも薄暗いじめじめした所で泣いていた事だけは記憶している。」";

struct MessageBench {
    MessageBench() {
        t.settings.client_width = 640;
        FontContext& c = t.window.console;
        c = default_font_context(page);
        c.box_width = 480;
        c.box_height = 200;
        open_glyph_cache(t, c.face, c.size, c.width);
        c.cache_usable = cache_matches(t, c);
        t.window.shown = true;
        thread.frames.emplace_back();
        thread.frames.back().pos = {&object, 1};
    }
    // Returns the number of lines drawn.
    int lay_out_page() {
        FontContext& c = t.window.console;
        c.x = c.left;
        c.y = c.top;
        c.indent = 0;
        append_pending(t.window.slots, text);
        // A new show-text instruction each page, so that each is logged.
        thread.frames.back().pos.offset ^= 1;
        int lines = 0;
        while (lay_out_line(t, vm, thread) == TextStep::Again) {
            deliver_events(t.window, vm);
            ++lines;
        }
        return lines;
    }
    HeadlessPlatform platform{nullptr};
    MessageBoxes boxes{platform};
    Storage storage{boxes, std::filesystem::temp_directory_path()};
    Vm vm{storage, boxes};
    Graphics g{boxes};
    Text t{g};
    int32_t page = create_page(g.pages, boxes, 640, 200, false, false, true);
    ScriptObject object;
    ScriptThread thread;
    std::string text = to_cp932_or_raw(kPage);
};

void BM_Page3_ours(benchmark::State& state) {
    MessageBench b;
    int lines = b.lay_out_page(); // fills the cache
    for (auto _ : state) {
        benchmark::DoNotOptimize(b.lay_out_page());
    }
    state.counters["pages/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["lines"] = lines;
}

// The same three lines drawn where the layout put them.
void BM_Page3_draw_only(benchmark::State& state) {
    MessageBench b;
    b.lay_out_page();
    // The lines where the layout breaks them: 24, 23 and 18 characters.
    std::string text = b.text;
    std::vector<std::string> lines = {text.substr(0, 48), text.substr(48, 46), text.substr(94)};
    FontContext pen = b.t.window.console;
    for (auto _ : state) {
        pen.y = 0;
        for (const std::string& line : lines) {
            benchmark::DoNotOptimize(draw_text(b.t, pen, b.page, line).advance);
            pen.y += pen.pitch;
        }
    }
    state.counters["pages/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Page3_ours)->Name("BM_Page3/ours");
BENCHMARK(BM_Page3_draw_only)->Name("BM_Page3/draw_only");

} // namespace
} // namespace tovrel::bench

TOVREL_BENCHMARK_MAIN_WITH_RATIOS()
