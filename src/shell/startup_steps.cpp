/*
 * Carries out the deciding steps of start-up, each leaving its result in the Runtime for the next.
 * find_game_folder settles the folder and run mode, and read_game_settings then loads the env
 * file, opens the store it names and, in debug mode, may set up a cache folder. The window title
 * from the env file names the instance lock, and the stored settings supply the abnormal-end flag
 * and the window values. The two memory functions at the end serve the picture cache.
 */
#include "shell/startup_steps.h"

#include "base/cp932.h"
#include "base/text_format.h"
#include "graphics/picture_pages.h"
#include "shell/fast_read_list.h"
#include "shell/runtime_settings.h"
#include "storage/write_paths.h"
#include "vm/debug_log.h"

#include <algorithm>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace tovrel {
namespace fs = std::filesystem;

// Any other value, such as 1 or -1, keeps the mode. Results 0, 1, 2 in turn give debug, debug,
// product: the last deciding one wins.
int32_t next_run_mode(int32_t mode, int value) {
    switch (value) {
    case 0:
        return kRunModeDebug;
    case 2:
        return kRunModeProduct;
    case -2:
        return kRunModeUndecided;
    default:
        return mode;
    }
}

bool find_game_folder(Runtime& rt) {
    for (const fs::path& folder : rt.options.game_folders) {
        // Each folder starts afresh: groups registered from a rejected folder are dropped, and -2
        // sets the mode back to undecided, so nothing carries over from one candidate to the next.
        rt.storage.groups.clear();
        rt.storage.game_folder = folder;
        rt.shell.run_mode = next_run_mode(rt.shell.run_mode, -2);
        for (const char* stem : {"update", "fastdata"}) {
            for (const std::string& name : group_family(stem)) {
                rt.shell.run_mode =
                    next_run_mode(rt.shell.run_mode, register_group(rt.storage, name, false));
            }
        }
        // No update or fastdata registration decided the mode, so it becomes product.
        if (rt.shell.run_mode == kRunModeUndecided) {
            rt.shell.run_mode = next_run_mode(rt.shell.run_mode, 2);
        }
        // The groups are registered before this test, so the env file can be looked up with them
        // in place. When no folder passes, storage is left on the last one tried.
        if (resource_exists(rt.storage, kEnvFileName)) {
            return true;
        }
    }
    return false;
}

namespace {

// The cache folder keeps copies of archives that sit on slow, removable
// media. A drive letter says that on Windows; here a game folder on a
// read-only file system stands for it, and the cache must be on another one.
bool cache_folder_worth_keeping(const fs::path& game, const fs::path& cache) {
    struct statvfs vfs {};
    // A folder that cannot be examined counts as not worth a cache, just like a writable one.
    if (statvfs(game.c_str(), &vfs) != 0 || (vfs.f_flag & ST_RDONLY) == 0) {
        return false;
    }
    struct stat game_stat {};
    struct stat cache_stat {};
    // Different st_dev values mean different file systems. The cache folder must exist for its
    // stat to succeed, which is why prepare_cache_folder creates it before asking.
    return stat(game.c_str(), &game_stat) == 0 && stat(cache.c_str(), &cache_stat) == 0 &&
           game_stat.st_dev != cache_stat.st_dev;
}

bool tools_allowed_by_player(const Runtime& rt) {
    // The option settles it alone; otherwise the stored AllowTools value must name this very game
    // folder, and a missing store, an empty value or a path that does not resolve means no.
    if (rt.options.allow_tools) {
        return true;
    }
    if (rt.settings.root.empty()) {
        return false;
    }
    std::string allowed = read_setting(rt.settings, TextSetting::AllowTools);
    if (allowed.empty()) {
        return false;
    }
    // The folder itself, not its names: another game with the same store
    // names, or a link to this one elsewhere, gains nothing.
    std::error_code ec;
    std::filesystem::path want = std::filesystem::canonical(to_utf8_or_raw(allowed), ec);
    if (ec) {
        return false;
    }
    std::filesystem::path have = std::filesystem::canonical(rt.storage.game_folder, ec);
    // ec now belongs to the second call, so a game folder that cannot be resolved also gives
    // false.
    return !ec && want == have;
}

void prepare_cache_folder(Runtime& rt) {
    FastReadList list = read_fast_read_list(rt.storage.game_folder);
    if (list.cache_folder.empty()) {
        return;
    }
    // The list is the game's: a folder elsewhere is the developer's own only
    // when the player allowed this game's tools.
    if (!tools_allowed_by_player(rt) &&
        !path_for_writing(rt.storage.game_folder, list.cache_folder)) {
        append_debug_log(rt.vm, std::string(kForeignCacheLog) + list.cache_folder);
        return;
    }
    fs::path folder = fs::path(to_utf8_or_raw(list.cache_folder));
    // A relative name is taken from the game folder, not from the process's working directory:
    // "cache" becomes game_folder/cache.
    if (folder.is_relative()) {
        folder = rt.storage.game_folder / folder;
    }
    std::error_code ec;
    // Creates the cache folder itself along with savedata. An error is not reported here; if the
    // folder is absent afterwards, the check below turns it down.
    fs::create_directories(folder / "savedata", ec);
    // Set for every accepted folder, whereas the base and log folders below move only when the
    // game sits on a read-only file system and the cache on another.
    rt.shell.cache_root = folder;
    if (cache_folder_worth_keeping(rt.storage.game_folder, folder)) {
        rt.storage.base_folder = folder;
        rt.vm.debug.settings.log_folder = folder;
    }
}

} // namespace

void read_game_settings(Runtime& rt) {
    // The env file comes first because its keys name the settings store and the caption. The cache
    // folder comes last because the permission check reads that store.
    rt.env = read_env_file(rt.storage);
    // Clears what an earlier call may have left, since prepare_cache_folder sets these only in
    // some cases.
    rt.shell.cache_root.clear();
    rt.storage.base_folder.reset();
    rt.settings = open_settings_store(rt.env, rt.options.settings_root);
    if (!rt.options.settings_root.empty()) {
        rt.vm.settings = &rt.settings;
    }
    rt.boxes.caption = env_string(rt.env, EnvText::TITLEBAR);
    if (debug_mode(rt)) {
        prepare_cache_folder(rt);
    }
}

InstanceLockResult take_instance_lock(Runtime& rt) {
    // Needs the caption set by read_game_settings; before that the lock would go by another name.
    return rt.platform.lock_single_instance(to_utf8_or_raw(rt.boxes.caption));
}

void check_abnormal_end(Runtime& rt) {
    // A nonzero flag means that the previous run set it below and did not reach an exit that
    // clears it. Outside debug mode nothing is asked and discard_cache keeps its value.
    if (read_runtime_setting(rt, Setting::AbnormalTerminateFlg) != 0 && debug_mode(rt)) {
        std::string caption = rt.boxes.caption;
        rt.boxes.caption = sjis_text("異常終了の検出");
        bool discard = ask_question(
            rt.boxes, sjis_text("前回のプログラム実行時に異常終了が確認されました。\n"
                                "繰り返し異常終了が確認される場合はＨＤＤキャッシュの破損が考え"
                                "られます。\n\nＨＤＤキャッシュを破棄しますか？（推奨）"));
        // The caption was changed for this one question; later boxes need the game's title again.
        rt.boxes.caption = caption;
        rt.storage.discard_cache = discard;
    }
    // Written after the old value was read, or each start would look like one that follows a
    // crash.
    write_runtime_setting(rt, Setting::AbnormalTerminateFlg, 1, true);
}

void register_game_groups(Runtime& rt) {
    struct Family {
        const char* stem;
        bool streaming;
        bool cached;
    };
    constexpr Family kFamilies[] = {{"scenario", false, false},
                                    {"data", false, true},
                                    {"slowdata", false, true},
                                    {"stream", true, true},
                                    {"voice", true, true}};
    for (const Family& f : kFamilies) {
        for (const std::string& name : group_family(f.stem)) {
            if (f.cached) {
                // Refreshed before it is registered, so that registration meets the archive in its
                // refreshed state. Only scenario skips this.
                refresh_cached_archive(rt.storage, name);
            }
            register_group(rt.storage, name, f.streaming);
        }
    }
}

void read_window_settings(Runtime& rt) {
    WindowSettings& w = rt.shell.window;
    // Stored text can hold any number: a NANIDO of 9 becomes 4, and -3 becomes 0.
    w.nanido = std::clamp(read_runtime_setting(rt, Setting::NANIDO), 0, 4);
    w.game_speed = std::clamp(read_runtime_setting(rt, Setting::GameSpeed), 0, 3);

    DebugSettings& d = rt.vm.debug.settings;
    d.debug_mode = debug_mode(rt);
    d.report_no_voice = read_runtime_setting(rt, Setting::ReprotNoVoice) != 0;
    d.report_no_pic = read_runtime_setting(rt, Setting::ReprotNoPic) != 0;
    d.log_no_voice = read_runtime_setting(rt, Setting::LogNoVoice) != 0;
    d.log_no_pic = read_runtime_setting(rt, Setting::LogNoPic) != 0;
    d.auto_open_error_line = read_runtime_setting(rt, Setting::AutoOpenErrorLine) != 0;
    d.fast_voice_play = read_runtime_setting(rt, Setting::FastVoicePlay) != 0;
    d.tools_allowed = tools_allowed_by_player(rt);
    if (rt.settings.root.empty()) {
        d.watch_list.clear();
        d.editor = "none";
    } else {
        d.watch_list = read_setting(rt.settings, TextSetting::WatchList);
        d.editor = read_setting(rt.settings, TextSetting::Editor);
    }
    // The editors looked for here live at fixed Windows paths; none exists on
    // this system, so "none" only becomes "no editor yet" for the fast-read list.
    if (d.debug_mode && d.editor == "none") {
        d.editor.clear();
    }

    w.topmost = read_runtime_setting(rt, Setting::TOPMOST);
    w.full_screen_freq = read_runtime_setting(rt, Setting::FullScFreq);
    w.full_screen_bits = read_runtime_setting(rt, Setting::FullScBits);
    // Read before the next line overwrites it. Stored as 0 during the run, WinStat becomes 1 only
    // when save_window_settings finds the game in full screen, so after a crash the next start
    // sees 0.
    w.saved_full_screen = read_runtime_setting(rt, Setting::WinStat);
    write_runtime_setting(rt, Setting::WinStat, 0, true);
    w.win_pos_x = read_runtime_setting(rt, Setting::WinPosX);
    w.win_pos_y = read_runtime_setting(rt, Setting::WinPosY);
    w.save_screen_pos = read_runtime_setting(rt, Setting::SaveScreenpos);
}

void set_picture_budget(Runtime& rt, int64_t avail_bytes) {
    uint64_t avail = avail_bytes < 0 ? uint64_t{1} << 20 : static_cast<uint64_t>(avail_bytes);
    set_picture_cache_budget(attach_pictures(rt.graphics, rt.storage).cache, avail);
}

int64_t available_physical_memory() {
    long pages = sysconf(_SC_AVPHYS_PAGES);
    long size = sysconf(_SC_PAGESIZE);
    // sysconf gives -1 for a value it cannot tell.
    if (pages < 0 || size < 0) {
        return -1;
    }
    // Widened before multiplying, since long may have 32 bits: 2,000,000 pages of 4096 bytes make
    // 8,192,000,000, which would not fit.
    return static_cast<int64_t>(pages) * size;
}

} // namespace tovrel
