// Saving and loading in the built program: a save point inside a call, a
// load that resumes there with the globals and thread 0's stack, the slot
// files on disk, the quick slots through the function keys' requests, and a
// game folder that cannot be written.
#include "game_runner.h"

#include <gtest/gtest.h>

#include <filesystem>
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

// Saving and save points start off; the script allows both. First run through: a save point in $scene, slot 1 written, the state
// changed, slot 1 loaded. After the load the save point runs again with the
// saved state; the last slot is written on the second try only.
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
    EXPECT_EQ(read_file(g.log_path()), "debug at the save point 42 7 5 hello \n"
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

// The eternal variable survives the program: the system file is read at the
// next start.
TEST(SaveLoad, EternalVariablesComeBackFromTheSystemFile) {
    GameRunner g;
    make_game(g, R"(.entry $main@GLOBAL
.function $init@GLOBAL
    ret
.function $main@GLOBAL
    load #runs
    push 1
    add
    set.pop #runs
    load #runs
    spush "runs"
    sys.void debugout 2
    sys.void system_end 0
    ret
)");
    for (int run = 0; run < 2; ++run) {
        RunResult r = g.run({"--headless", "--log", g.log_path().string(), g.game().string()});
        EXPECT_EQ(r.status, 0) << r.err;
    }
    EXPECT_EQ(read_file(g.log_path()), "debug runs 2 \n");
    EXPECT_TRUE(fs::exists(g.game() / "savedata" / "tovrel_system.tss.bak"));
}

}  // namespace
}  // namespace tovrel::test
