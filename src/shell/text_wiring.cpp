/*
 * Connects the text state to the interpreter and later fills in its settings. wire_text gives the
 * VM a pointer to rt.text and installs callbacks that capture references into the Runtime, so the
 * Runtime must stay at its address while they can still run. start_text copies the env switches
 * and the player's face substitutes, then hands two glyph cache sets to a StartupCacheBuilder
 * unless loading and saving are disabled.
 */
#include "shell/text_wiring.h"

#include "base/cp932.h"
#include "shell/runtime_settings.h"
#include "text/font_calls.h"
#include "text/startup_cache.h"
#include "vm/skip_modes.h"

namespace tovrel {
namespace {

// The player may point any face elsewhere: "FontFace_<face>=<family>".
void read_face_substitutes(Runtime& rt) {
    constexpr std::string_view kPrefix = "FontFace_";
    for (const auto& [name, family] : reg_read_prefixed(rt.settings, kPrefix)) {
        if (!family.empty()) {
            // The prefix is cut off to leave the face: "FontFace_X" substitutes for face "X". An
            // entry with an empty family is skipped and leaves its face alone.
            rt.text.faces.substitute(to_utf8_or_raw(name.substr(kPrefix.size())),
                                     to_utf8_or_raw(family));
        }
    }
}

StartupCacheSet startup_set(Runtime& rt, EnvText name, EnvInt height, EnvInt width) {
    StartupCacheSet set;
    set.face = env_string(rt.env, name);
    set.height = env_int(rt.env, height);
    set.width = env_int(rt.env, width);
    // A set without a face name keeps an empty family, and no lookup is made for it.
    if (!set.face.empty()) {
        set.family = rt.text.faces.family_of(set.face);
    }
    return set;
}

} // namespace

void wire_text(Runtime& rt) {
    Text& t = rt.text;
    rt.vm.text = &t;
    register_font_calls(rt.vm.syscalls);
    t.hooks.skipping = [&rt] { return is_skipping(rt.vm); };
    t.hooks.user_setting = [&rt](std::string_view name, int32_t fallback) {
        return read_named_setting(rt, name, fallback);
    };
    rt.vm.sched.hooks.thread_released = [&t](Vm&, ScriptThread& thread) {
        release_thread_text(t, thread);
    };
}

void start_text(Runtime& rt) {
    TextSettings& s = rt.text.settings;
    s.smart_cache = env_int(rt.env, EnvInt::FONTCACHESMART) == 1;
    s.load_save_disabled = env_int(rt.env, EnvInt::LOADSAVEDISABLE) != 0;
    s.client_width = env_int(rt.env, EnvInt::CLIENT_WIDTH);
    s.cache_folder = rt.shell.cache_root.empty() ? rt.storage.game_folder : rt.shell.cache_root;
    read_face_substitutes(rt);
    // The substitutes above apply even in this case; only the builder and the fontconfig step are
    // left out.
    if (s.load_save_disabled) {
        return;
    }
    std::vector<StartupCacheSet> sets = {
        startup_set(rt, EnvText::FC_NAME, EnvInt::FC_HEIGHT, EnvInt::FC_WIDTH),
        startup_set(rt, EnvText::FC_NAME2, EnvInt::FC_HEIGHT2, EnvInt::FC_WIDTH2)};
    rt.text.builder =
        std::make_unique<StartupCacheBuilder>(std::move(sets), s.cache_folder, s.smart_cache);
    rt.text.faces.configured_by(rt.text.builder->fontconfig_ready());
}

} // namespace tovrel
