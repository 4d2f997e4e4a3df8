/*
 * Turns a list of variable names into the text of the debug status bar. refresh_watch checks the
 * settings and the time since the last update, then passes the result of watch_text to the hook.
 * The time and the first-refresh flag are kept in vm.debug.
 */
#include "vm/watch_list.h"

#include "base/sjis.h"
#include "storage/name_hash.h"
#include "vm/vm.h"

#include <cstdio>

namespace tovrel {
namespace {

constexpr uint64_t kWatchIntervalMs = 10;

std::string watched_value(Vm& vm, std::string_view name) {
    std::string qualified(name);
    // The search starts after the first character, so a leading @ is not taken for a scope: @x
    // becomes @x@GLOBAL, while @x@GLOBAL stays as it is.
    if (sjis::find(name, "@", 1) == std::string_view::npos) {
        qualified += "@GLOBAL";
    }
    uint32_t hash = name_hash(qualified);
    const Value* v = vm.eternals.find(hash);
    if (!v) {
        // Globals are searched only when no eternal has the hash, so an eternal hides a global of
        // the same name.
        v = vm.globals.find(hash);
    }
    if (!v) {
        return "??? ";
    }
    char buffer[64];
    switch (v->kind) {
    case ValueKind::Int:
        std::snprintf(buffer, sizeof buffer, "%d ", v->i);
        return buffer;
    case ValueKind::Float:
        std::snprintf(buffer, sizeof buffer, "%e ", static_cast<double>(v->f));
        return buffer;
    case ValueKind::String:
        return "\"" + std::string(v->s->bytes()) + "\" ";
    default:
        return "??? ";
    }
}

} // namespace

std::string watch_text(Vm& vm, std::string_view list) {
    std::string text;
    size_t pos = 0;
    while (pos < list.size()) {
        while (pos < list.size() && (list[pos] == ' ' || list[pos] == '\t')) {
            ++pos;
        }
        size_t end = pos;
        while (end < list.size() && list[end] != ' ' && list[end] != '\t') {
            end += sjis::char_length(list, end);
        }
        std::string_view name = list.substr(pos, end - pos);
        if (!name.empty() && (name[0] == '@' || name[0] == '#')) {
            text += watched_value(vm, name);
        }
        pos = end;
    }
    return text;
}

void refresh_watch(Vm& vm) {
    DebugAids& d = vm.debug;
    if (!d.settings.debug_mode || !d.hooks.set_status_text || d.settings.watch_list.empty()) {
        return;
    }
    uint64_t now = vm.boxes.platform.now_ms();
    // The flag lets the first refresh through whatever the clock reads, since last_watch_ms means
    // nothing until then.
    if (d.watch_refreshed && now - d.last_watch_ms < kWatchIntervalMs) {
        return;
    }
    d.watch_refreshed = true;
    d.last_watch_ms = now;
    d.hooks.set_status_text(watch_text(vm, d.settings.watch_list));
}

} // namespace tovrel
