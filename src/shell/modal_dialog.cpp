/*
 * Keeps the count of open dialogs and pairs each change with a movie hide or show, logged only
 * when that call returns true.
 */
#include "shell/modal_dialog.h"

#include "graphics/movie.h"

namespace tovrel {
namespace {

void log_line(Runtime& rt, std::string_view line) {
    if (rt.options.log) {
        rt.options.log(line);
    }
}

} // namespace

void modal_dialog_begin(Runtime& rt) {
    ++rt.shell.modal_dialogs;
    if (movie_hide(rt.graphics)) {
        log_line(rt, "movie hidden");
    }
}

void modal_dialog_end(Runtime& rt) {
    --rt.shell.modal_dialogs;
    if (movie_show(rt.graphics)) {
        log_line(rt, "movie shown");
    }
}

} // namespace tovrel
