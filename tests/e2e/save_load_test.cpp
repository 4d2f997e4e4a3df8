// Saving and loading in the built program: a save point inside a call, a
// load that resumes there with the globals and thread 0's stack, the slot
// files on disk, the quick slots through the function keys' requests, and a
// game folder that cannot be written.
#include "game_runner.h"
#include "tone/tone.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tovrel::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kEnv = "TITLEBAR saves\nREG_GLOBAL E2E\nREG_LOCAL SAVES\n"
                             "CLIENT_WIDTH 64\nCLIENT_HEIGHT 48\n";

void make_game(GameRunner& g, const std::string& source) {
    g.write("fastdata/tovrel.env", kEnv);
    g.pack("fastdata");
    g.script("start", source);
    g.pack("scenario");
}

// Saving and save points start off; the script allows both. First run through: a save point in
// $scene, slot 1 written, the state changed, slot 1 loaded. After the load the save point runs
// again with the saved state; the last slot is written on the second try only.
constexpr const char* kResumeGame = R"(.entry $main@GLOBAL
.function $init@GLOBAL
    ret
.function $main@GLOBAL
    locals outer:str
    load #starts
    push 1
    add
    set.pop #starts
    spush "kept"
    sset.pop _outer
    push 42
    set.pop @g
    push 5
    call.void $scene@GLOBAL 1
    load #starts
    load _outer:str
    spush "returned"
    sys.void debugout 3
    sys.void system_end 0
    ret
.function $scene@GLOBAL
    params k:int
    locals n:int s:str
    push 7
    set.pop _n
    spush "hello"
    sset.pop _s
    sys.void save_enable 0
    sys.void save_point_unlock 0
    spush "chapter one"
    sys.void save_point 1
    load _s:str
    load _k
    load _n
    load @g
    spush "at the save point"
    sys.void debugout 5
    load #phase
    jt after_load
    push 1
    set.pop #phase
    push 1
    sys.void save_to_slot 1
    push 99
    set.pop @g
    push 0
    set.pop _n
    push 1
    sys.void load_from_slot 1
    spush "not reached"
    sys.void debugout 1
    ret
after_load:
    push 1
    sys save_slot_title 1
    spush "title"
    sys.void debugout 2
    push 10001
    sys.void save_to_slot 1
    spush "tovrel_last.sav"
    spush "after the first save to the last slot"
    sys.void debugout 2
    push 10001
    sys.void save_to_slot 1
    ret
)";

TEST(SaveLoad, ALoadResumesAtTheSavePointWithTheGlobalsAndThread0sStack) {
    GameRunner g;
    make_game(g, kResumeGame);
    RunResult r = g.run({"--headless", "--log", g.log_path().string(), g.game().string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(g.log_path()),
              "debug at the save point 42 7 5 hello \n"
              "debug at the save point 42 7 5 hello \n"
              "debug title chapter one \n"
              "debug after the first save to the last slot tovrel_last.sav \n"
              "debug returned kept 1 \n")
        << "the main function ran once: the load resumed it";
    fs::path saves = g.game() / "savedata";
    EXPECT_TRUE(fs::exists(saves / "tovrel_0001.sav"));
    EXPECT_TRUE(fs::exists(saves / "tovrel_last.sav")) << "the second save to it writes";
    EXPECT_TRUE(fs::exists(saves / "tovrel_system.tss"));
    std::string head = read_file(saves / "tovrel_0001.sav").substr(0, 27);
    EXPECT_EQ(head, std::string("TovrelSavV1.103\0chapter one", 27));
}

// A page shown before the save point, a second one after it: the load brings
// back the log as the save point left it.
TEST(SaveLoad, ALoadBringsBackTheMessageLogOfTheSavePoint) {
    GameRunner g;
    make_game(g, R"(.entry $main@GLOBAL
.function $init@GLOBAL
    ret
.function $main@GLOBAL
    sys.void save_enable 0
    sys.void save_point_unlock 0
    text "一ページ目です。"
    text.end
    sys.void console_clear 0
    sys.void save_point 0
    load #phase
    jt after_load
    sys log_page_count 0
    spush "pages at the save point"
    sys.void debugout 2
    push 1
    set.pop #phase
    push 1
    sys.void save_to_slot 1
    text "二ページ目です。"
    text.end
    sys.void console_clear 0
    sys log_page_count 0
    spush "pages before the load"
    sys.void debugout 2
    push 1
    sys.void load_from_slot 1
    ret
after_load:
    sys log_page_count 0
    spush "pages after the load"
    sys.void debugout 2
    sys.void system_end 0
    ret
)");
    RunResult r = g.run({"--headless", "--log", g.log_path().string(), g.game().string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(g.log_path()), "debug pages at the save point 2 \n"
                                       "debug pages before the load 3 \n"
                                       "debug pages after the load 2 \n");
}

// Music playing at the save point plays again after the load, though it was
// stopped in between.
TEST(SaveLoad, ALoadRestartsTheMusicOfTheSavePoint) {
    GameRunner g;
    g.write("fastdata/tovrel.env", std::string(kEnv) + "MUSICVOL 1000\n");
    g.pack("fastdata");
    ToneShape shape;
    shape.ms = 3000;
    std::vector<int16_t> samples = tone_samples(shape);
    std::vector<uint8_t> wav = pcm_wav_file(samples, 2, 44100);
    g.write("data/theme.wav", std::string(wav.begin(), wav.end()));
    g.pack("data");
    g.script("start", R"(.entry $main@GLOBAL
.function $init@GLOBAL
    ret
.function $main@GLOBAL
    sys.void save_enable 0
    sys.void save_point_unlock 0
    spush "theme"
    sys.void music 1
    push 300
    sys.void time_wait 1
    sys.void save_point 0
    load #phase
    jt after_load
    push 1
    set.pop #phase
    sys music_stat 0
    spush "saved with music"
    sys.void debugout 2
    push 1
    sys.void save_to_slot 1
    sys.void music_stop 0
    push 300
    sys.void time_wait 1
    sys music_stat 0
    spush "stopped"
    sys.void debugout 2
    push 1
    sys.void load_from_slot 1
    ret
after_load:
    push 300
    sys.void time_wait 1
    sys music_stat 0
    spush "loaded with music"
    sys.void debugout 2
    sys.void system_end 0
    ret
)");
    g.pack("scenario");
    RunResult r = g.run({"--headless", "--log", g.log_path().string(), g.game().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string log = read_file(g.log_path());
    auto stat_after = [&](const std::string& label) {
        size_t at = log.find("debug " + label + " ");
        return at == std::string::npos
                   ? std::string("<none>")
                   : log.substr(at + label.size() + 7, log.find('\n', at) - at - label.size() - 7);
    };
    EXPECT_NE(stat_after("saved with music"), stat_after("stopped")) << log;
    EXPECT_EQ(stat_after("loaded with music"), stat_after("saved with music")) << log;
}

// The quick save and quick load of the menu: requests carried out between two
// instructions; the load resumes at the save point with the globals saved.
TEST(SaveLoad, QuickSaveAndQuickLoadFromTheMenu) {
    GameRunner g;
    // The menu with the quick items.
    g.write("fastdata/tovrel.env", std::string(kEnv) + "QORMENU 1\n");
    g.pack("fastdata");
    g.script("start", R"(.entry $main@GLOBAL
.function $init@GLOBAL
    ret
.function $main@GLOBAL
    sys.void save_enable 0
    sys.void save_point_unlock 0
    push 7
    set.pop @g
    sys.void save_point 0
    load #arrivals
    push 1
    add
    set.pop #arrivals
    load @g
    load #arrivals
    spush "at the save point"
    sys.void debugout 3
    push 99
    set.pop @g
    push -1
    sys.void time_wait 1
    ret
)");
    g.pack("scenario");
    write_file(g.log_path("input"), "500 menu 40045\n1500 menu 40046\n");
    RunResult r = g.run({"--headless", "--run-for", "2500", "--input", g.log_path("input").string(),
                         "--log", g.log_path().string(), g.game().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string log = read_file(g.log_path());
    size_t first = log.find("debug at the save point 1 7 \n");
    size_t saved = log.find("クイックセーブしました");
    size_t second = log.find("debug at the save point 2 7 \n");
    ASSERT_NE(first, std::string::npos) << log;
    ASSERT_NE(saved, std::string::npos) << log;
    ASSERT_NE(second, std::string::npos) << log;
    EXPECT_LT(first, saved);
    EXPECT_LT(saved, second);
    EXPECT_TRUE(fs::exists(g.game() / "savedata" / "tovrel_quick1.sav"));
}

// What one run leaves for the next: the eternal variable and the seen names in
// the system file, the lines read in the read-mark file.
TEST(SaveLoad, EternalsSeenNamesAndReadMarksComeBackAtTheNextStart) {
    GameRunner g;
    make_game(g, R"(.entry $main@GLOBAL
.readmarks 8
.function $init@GLOBAL
    ret
.function $main@GLOBAL
    line 3
    sys is_text_read 0
    spush "EV01.BMP"
    sys seen_check 1
    load #runs
    push 1
    add
    set.pop #runs
    load #runs
    spush "runs, seen, read"
    sys.void debugout 4
    spush "ev01.png"
    sys.void seen_register 1
    sys.void system_end 0
    ret
)");
    for (const char* log : {"first.log", "second.log"}) {
        RunResult r = g.run({"--headless", "--log", g.log_path(log).string(), g.game().string()});
        EXPECT_EQ(r.status, 0) << r.err;
    }
    EXPECT_EQ(read_file(g.log_path("second.log")), "debug runs, seen, read 2 1 1 \n");
    fs::path saves = g.game() / "savedata";
    EXPECT_TRUE(fs::exists(saves / "tovrel_system.tss.bak"));
    EXPECT_TRUE(fs::exists(saves / "tovrel_readmark.tss"));
    write_file(saves / "tovrel_0004.sav.tmp", "left by a killed run");

    // A damaged system file is kept aside; the backup of the last good one is read.
    write_file(saves / "tovrel_system.tss", "TovrelSysV1.100");
    RunResult r =
        g.run({"--headless", "--log", g.log_path("third.log").string(), g.game().string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(saves / "tovrel_system.tss.corrupt"), "TovrelSysV1.100");
    EXPECT_FALSE(fs::exists(saves / "tovrel_0004.sav.tmp"));
    EXPECT_EQ(read_file(g.log_path("third.log")), "debug runs, seen, read 2 1 1 \n")
        << "the backup holds the first run's state";
}

std::string dialogs_file(GameRunner& g, const std::string& text) {
    fs::path path = g.log_path("dialogs.txt");
    write_file(path, text);
    return path.string();
}

// The slot chooser in load mode refuses an empty row and takes a saved one;
// in save mode it takes any row of another page; the file dialog writes a
// save under the player's name.
TEST(SaveLoad, TheDialogsChooseSlotsAndFilesAsThePlayerDid) {
    GameRunner g;
    make_game(g, R"(.entry $main@GLOBAL
.function $init@GLOBAL
    ret
.function $main@GLOBAL
    sys.void save_enable 0
    sys.void save_point_unlock 0
    spush "第二章　森へ"
    sys.void save_point 1
    push 102
    sys.void save_to_slot 1
    push 105
    push 1
    sys loadsave_dialog 2
    push -1
    push 0
    sys loadsave_dialog 2
    sys save_as_dialog 0
    spush "chosen"
    sys.void debugout 4
    sys.void system_end 0
    ret
)");
    fs::path mine = g.log_path("mine.sav");
    std::string dialogs = dialogs_file(g, "slots row 1 ok row 2 ok\nslots tab 3 row 4 ok\nfile " +
                                              mine.string() + "\n");
    RunResult r = g.run(
        {"--headless", "--dialogs", dialogs, "--log", g.log_path().string(), g.game().string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(g.log_path()), "debug chosen 0 304 102 \n");
    EXPECT_NE(r.err.find("dialog [データのロード] ロードするデータを選択してください tab Page 1\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("dialog row 2   2|"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("|森へ|第二章|\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("dialog row 5   5||||NEW\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("dialog step ok 0\n"), std::string::npos) << "the empty row is refused";
    EXPECT_NE(r.err.find("dialog [データのセーブ] セーブする場所を選択してください tab Page 3\n"),
              std::string::npos);
    EXPECT_EQ(read_file(mine).substr(0, 16), std::string("TovrelSavV1.103\0", 16));
}

// A game whose "savedata" cannot be made saves in the player's data folder.
TEST(SaveLoad, AGameFolderThatCannotTakeSavesKeepsThemInTheUsersDataFolder) {
    GameRunner g;
    make_game(g, R"(.entry $main@GLOBAL
.function $init@GLOBAL
    ret
.function $main@GLOBAL
    sys.void save_enable 0
    push 3
    sys.void save_to_slot 1
    push 3
    sys save_slot_date 1
    sys.void debugout 1
    sys.void system_end 0
    ret
)");
    write_file(g.game() / "savedata", "a file where the folder would be");
    fs::path data = g.log_path("data");
    g.set_env("XDG_DATA_HOME", data.string());
    RunResult r = g.run({"--headless", "--log", g.log_path().string(), g.game().string()});
    EXPECT_EQ(r.status, 0) << r.err;
    fs::path saves = data / "tovrel" / "E2E" / "SAVES" / "savedata";
    EXPECT_TRUE(fs::exists(saves / "tovrel_0003.sav"));
    EXPECT_TRUE(fs::exists(saves / "tovrel_system.tss"));
    std::string log = read_file(g.log_path());
    EXPECT_EQ(log.size(), std::string("debug 26/12/19 00:00:00 \n").size()) << log;
}

} // namespace
} // namespace tovrel::test
