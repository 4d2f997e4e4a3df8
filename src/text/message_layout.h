// One run of the show-text instruction: the pending text is logged, the
// window shown, the speaker's name taken off, and one line laid out with the
// kinsoku rules and drawn with the console pen.
#pragma once

#include "text/text.h"
#include "vm/vm.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tovrel {

// Again: the instruction runs once more (after the handlers of the events the
// run queued); Done: no pending text was left.
TextStep lay_out_line(Text& t, Vm& vm, ScriptThread& thread);

// How many bytes of text the line layout places on the line, given the
// advances of its characters, the room and the pen's width; the indent
// changes that the placed quotation marks make are applied to indent.
struct LineFit {
    size_t bytes = 0;
    int32_t total = 0; // the advance of the placed characters
    int32_t indent = 0;
};
struct LineRules {
    int32_t kinsoku_type = 0;
    int32_t cell_width = 10; // the pen's width: a full-width cell is twice it
    int32_t space_indent = 1;
    int32_t indent_offset = 0;
    int32_t line_offset = 0; // where the line starts, from the window's left
    bool parentheses_indent = false;
    bool word_wrap = false;
    std::string_view line_start_forbidden;
    std::string_view line_end_forbidden;
};
LineFit fit_line(std::string_view text, const std::vector<int32_t>& advances, int32_t avail,
                 int32_t indent, const LineRules& rules);

} // namespace tovrel
