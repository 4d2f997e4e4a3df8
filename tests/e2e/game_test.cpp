// The tovrel program on small games assembled for each test, run headless.
#include "game_runner.h"
#include "storage/name_hash.h"
#include "support/xvfb_server.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace tovrel::test {
namespace {
namespace fs = std::filesystem;

// Runs the built tovrel program as a separate process on tiny games and judges it by exit status,
// run log, error output and settings file. A test usually has make_product_game or make_debug_game
// lay out the game, writes the input, answers or commands the run will consume, and only then
// starts it; the settings are read after the process has ended or been killed. Tests that need a
// live first instance start it in the background and wait for a word in its log before going on.
// REG_GLOBAL and REG_LOCAL below must match the names passed to settings_file.
constexpr const char* kEnv = "TITLEBAR e2e-game\nREG_GLOBAL E2E\nREG_LOCAL GAME\n";

// debugout ends every argument with a blank.
// Writes three lines through debugout, a second apart, and ends with system_end.
constexpr const char* kCountdown = R"(.entry $main@GLOBAL
.function $init@GLOBAL
    spush "init"
    sys.void debugout 1
    ret
.function $main@GLOBAL
    spush "first"
    sys.void debugout 1
    push 1000
    sys.void time_wait 1
    sys time_get 0
    spush "second at"
    sys.void debugout 2
    push 1000
    sys.void time_wait 1
    spush "last"
    sys.void debugout 1
    sys.void system_end 0
    ret
)";

// Announces itself, then waits for ever.
constexpr const char* kForever = R"(.entry $main@GLOBAL
.function $init@GLOBAL
    ret
.function $main@GLOBAL
    spush "running"
    sys.void debugout 1
    push -1
    sys.void time_wait 1
    ret
)";

// The product game: archives only.
void make_product_game(GameRunner& g, const char* source, const char* env = kEnv) {
    // The file has to be in the folder before pack, which archives the folder and then removes it.
    g.write("fastdata/tovrel.env", env);
    g.pack("fastdata");
    // The script lands in scenario/start.tvo, so this folder is packed second; a folder left loose
    // would turn the game into a debug-mode one.
    g.script("start", source);
    g.pack("scenario");
}

// The development game: loose folders, so debug mode.
void make_debug_game(GameRunner& g, const char* source, const char* env = kEnv) {
    // Nothing is packed here: the fastdata and scenario folders stay loose, and that alone selects
    // debug mode.
    g.write("fastdata/tovrel.env", env);
    g.script("start", source);
}

TEST(EndToEnd, AProductGameRunsItsScriptsOnTheVirtualClockAndEnds) {
    GameRunner g;
    make_product_game(g, kCountdown);
    RunResult r = g.run({"--headless", "--log", g.log_path().string(), g.game().string()});
    EXPECT_EQ(r.status, 0) << r.err;
    // The whole log can be compared because the clock is virtual: the first wait of 1000 ends at
    // exactly 1000. The script pushes the time before the label, and debugout prints the last
    // pushed value first, hence "second at 1000".
    EXPECT_EQ(read_file(g.log_path()),
              "debug init \ndebug first \ndebug second at 1000 \ndebug last \n");
    EXPECT_FALSE(std::filesystem::exists(g.game() / "debugout.log")) << "product mode";
    std::string settings = read_file(g.settings_file("E2E", "GAME"));
    // 0 marks a run that shut down in order; a killed run leaves 1 behind.
    EXPECT_NE(settings.find("AbnormalTerminateFlg=0"), std::string::npos) << settings;
}

TEST(EndToEnd, ADevelopmentGameWritesTheDebugLog) {
    GameRunner g;
    make_debug_game(g, kCountdown);
    RunResult r = g.run({"--headless", g.game().string()});
    EXPECT_EQ(r.status, 0) << r.err;
    // debugout.log lies in the game folder, not at the --log path. The searches below start with a
    // blank instead of matching whole lines, so text in front of the message does not matter.
    std::string log = read_file(g.game() / "debugout.log");
    EXPECT_NE(log.find(" init \n"), std::string::npos) << log;
    EXPECT_NE(log.find(" second at 1000 \n"), std::string::npos) << log;
    EXPECT_NE(log.find(" last \n"), std::string::npos) << log;
}

TEST(EndToEnd, TheMainLoopStartsOverAndTheInitHandlersStay) {
    // The init function's start handler is made permanent; each run counts in
    // an eternal, which no start-over clears, and the third ends the game.
    char push_handler[40];
    // The script refers to its handler by the hash of the function's name, so the number is
    // computed here and spliced into the source. With eight hex digits the text takes 15
    // characters and a terminator, well within the 40.
    std::snprintf(push_handler, sizeof push_handler, "push 0x%08X", name_hash("$on_start@GLOBAL"));
    // The loop ends through #runs: on run 1 the test 1 < 3 jumps to again, main returns and the
    // game starts over; on run 3 the test 3 < 3 fails and system_end is reached. Were #runs
    // cleared between runs, it would stay at 1 and the run would only stop at the runner's time
    // limit.
    std::string source = std::string(".entry $main@GLOBAL\n"
                                     ".function $init@GLOBAL\n") +
                         push_handler +
                         "\nspush event:start\nsys.void event_add 2\nret\n"
                         ".function $on_start@GLOBAL\nparams a:int b:str c:int\n"
                         "load _c\nload _a\nspush \"start\"\nsys.void debugout 3\nret\n"
                         ".function $main@GLOBAL\n"
                         "load #runs\npush 1\nadd\nset.pop #runs\n"
                         "load #runs\nspush \"run\"\nsys.void debugout 2\n"
                         "load #runs\npush 3\nlt\njt again\nsys.void system_end 0\n"
                         "again:\nret\n";
    GameRunner g;
    make_product_game(g, source.c_str());
    RunResult r = g.run({"--headless", "--log", g.log_path().string(), g.game().string()});
    EXPECT_EQ(r.status, 0) << r.err;
    // A start line ahead of each run line shows that the handler fires again on every start-over,
    // although $init added it once.
    EXPECT_EQ(read_file(g.log_path()), "debug start 0 0 \ndebug run 1 \n"
                                       "debug start 0 0 \ndebug run 2 \n"
                                       "debug start 0 0 \ndebug run 3 \n");
}

// kForever never returns from its wait, so only --run-for can end this run. The end must look like
// a normal one: status 0 and the abnormal-end flag back at 0.
TEST(EndToEnd, RunForEndsCleanlyAfterThatMuchClockTime) {
    GameRunner g;
    make_product_game(g, kForever);
    RunResult r = g.run(
        {"--headless", "--run-for", "5000", "--log", g.log_path().string(), g.game().string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(g.log_path()), "debug running \n");
    std::string settings = read_file(g.settings_file("E2E", "GAME"));
    EXPECT_NE(settings.find("AbnormalTerminateFlg=0"), std::string::npos) << settings;
}

TEST(EndToEnd, WaitsEndWhenTheyWouldWithPassesEveryMillisecond) {
    // Passes that block until the click, the deadline or the forced frame
    // leave every time the script sees as 1 ms passes did.
    GameRunner g;
    make_product_game(g, R"(.entry $main@GLOBAL
.function $init@GLOBAL
    ret
.function $main@GLOBAL
    sys time_get 0
    spush "start"
    sys.void debugout 2
    sys.void input_wait 0
    sys time_get 0
    spush "clicked"
    sys.void debugout 2
    push 1000
    sys.void time_wait 1
    sys time_get 0
    spush "waited"
    sys.void debugout 2
    sys.void frame_wait 0
    sys time_get 0
    spush "frame"
    sys.void debugout 2
    sys.void system_end 0
    ret
)");
    write_file(g.log_path("input"), "2500 click 10 10\n");
    RunResult r = g.run({"--headless", "--input", g.log_path("input").string(), "--log",
                         g.log_path().string(), g.game().string()});
    EXPECT_EQ(r.status, 0) << r.err;
    // The times build on each other: the click sent at 2500 is seen at 2501, the wait of 1000 then
    // ends at 3501, and frame_wait returns at 3503. A pass that blocks one millisecond too long
    // shifts its own value and those after it.
    EXPECT_EQ(read_file(g.log_path()), "debug start 0 \ndebug clicked 2501 \n"
                                       "debug waited 3501 \ndebug frame 3503 \n");
}

// The script waits for ever, so the run can only end by itself through the second close; otherwise
// the runner's limit gives status -1.
TEST(EndToEnd, ClosingTheWindowAsksAndYesEndsTheGame) {
    GameRunner g;
    make_product_game(g, kForever);
    write_file(g.log_path("input"), "100 close\n300 close\n");
    // Answers are used in order, one per box: the close at 100 gets no and the game goes on, the
    // one at 300 gets yes.
    write_file(g.log_path("answers"), "no\nyes\n");
    RunResult r =
        g.run({"--headless", "--input", g.log_path("input").string(), "--answers",
               g.log_path("answers").string(), "--log", g.log_path().string(), g.game().string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(g.log_path()), "debug running \n"
                                       "box question 終了してよろしいですか？ -> no\n"
                                       "box question 終了してよろしいですか？ -> yes\n");
}

TEST(EndToEnd, WithGuiExitDlgTheCloseGoesToTheGame) {
    char push_handler[40];
    std::snprintf(push_handler, sizeof push_handler, "push 0x%08X", name_hash("$on_close@GLOBAL"));
    // The handler is added in $init, before main begins its endless wait, and calls system_end
    // itself; without that call the close would not end the game.
    std::string source = std::string(".entry $main@GLOBAL\n.function $init@GLOBAL\n") +
                         push_handler +
                         "\nspush event:close\nsys.void event_add 2\nret\n"
                         ".function $on_close@GLOBAL\nspush \"game closes\"\n"
                         "sys.void debugout 1\nsys.void system_end 0\nret\n"
                         ".function $main@GLOBAL\npush -1\nsys.void time_wait 1\nret\n";
    GameRunner g;
    // The env text replaces kEnv as a whole, so the title and registry names are repeated beside
    // the added GUIEXITDLG line.
    make_product_game(g, source.c_str(),
                      "TITLEBAR e2e-game\nREG_GLOBAL E2E\nREG_LOCAL GAME\nGUIEXITDLG 1\n");
    write_file(g.log_path("input"), "250 close\n");
    RunResult r = g.run({"--headless", "--input", g.log_path("input").string(), "--log",
                         g.log_path().string(), g.game().string()});
    EXPECT_EQ(r.status, 0) << r.err;
    // Comparing the whole log also proves that no box line was written.
    EXPECT_EQ(read_file(g.log_path()), "debug game closes \n") << "no question of our own";
}

TEST(EndToEnd, AMissingEnvFileEndsWithItsBoxAndStatus255) {
    GameRunner g;
    // The file makes the game folder exist with something in it, but data is not one of the groups
    // searched for tovrel.env.
    g.write("data/picture.dat", "not a game");
    RunResult r = g.run({"--headless", "--log", g.log_path().string(), g.game().string()});
    EXPECT_EQ(r.status, 255);
    // The log gets the technical reason first, then the box the player sees. No --answers file is
    // given, and the error box is recorded as answered with ok.
    EXPECT_EQ(read_file(g.log_path()),
              "start-up: tovrel.env is in none of the groups update, update1-update12, fastdata "
              "and fastdata1-fastdata12 (folders or .arc archives) of " +
                  g.game().string() + "\nbox error 起動に必要なファイルが不足しています。 -> ok\n");
    EXPECT_NE(r.err.find("tovrel: start-up: tovrel.env is in none"), std::string::npos) << r.err;
}

TEST(EndToEnd, WithoutAGameFolderTheCurrentFolderIsTriedThenTheProgramsOwn) {
    GameRunner g;
    make_product_game(g, kCountdown);
    // run_in passes no GAME_DIR, so the folder the process starts in is the only hint to the game.
    RunResult r = g.run_in(g.game(), {"--headless"});
    EXPECT_EQ(r.status, 0) << r.err;

    // The parent of the game folder holds no tovrel.env of its own, so the search moves on to the
    // program's folder and fails there as well.
    RunResult lost = g.run_in(g.game() / "..", {"--headless"});
    EXPECT_EQ(lost.status, 255) << "the program's own folder holds no game either";
    EXPECT_NE(lost.err.find("起動に必要なファイルが不足しています。"), std::string::npos);
}

TEST(EndToEnd, AStartScriptWithoutEntryIsReportedAndTheRunEnds) {
    GameRunner g;
    make_product_game(g, ".entry none\n.function $init@GLOBAL\nret\n");
    RunResult r = g.run({"--headless", "--log", g.log_path().string(), g.game().string()});
    // A script without an entry function is reported but is not a failed start: the status is 0,
    // not the 255 of a missing env file.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(g.log_path()), "report [start.tvs]実行関数が設定されていません。\n")
        << "product mode shows no box, the log still has the report";
}

TEST(EndToEnd, ACancelledRetryBoxEndsWithStatus255AfterTheEmergencyExit) {
    GameRunner g;
    // Debug mode, because the test needs the box to appear. The library named does not exist, so
    // the load fails.
    make_debug_game(g, ".entry $main@GLOBAL\n.function $init@GLOBAL\nret\n"
                       ".function $main@GLOBAL\nspush \"missing\"\nsys load_library 1\nret\n");
    // Without an --answers file the retry box is taken as cancelled, which is what leads to the
    // 255.
    RunResult r = g.run({"--headless", "--log", g.log_path().string(), g.game().string()});
    EXPECT_EQ(r.status, 255);
    std::string log = read_file(g.log_path());
    EXPECT_NE(
        log.find("box retry TovrelObj : ファイル [missing] の読み込みで失敗しました -> cancel"),
        std::string::npos)
        << log;
    // Despite the 255, the flag is 0: the emergency exit still closes the settings in order,
    // unlike a kill.
    std::string settings = read_file(g.settings_file("E2E", "GAME"));
    EXPECT_NE(settings.find("AbnormalTerminateFlg=0"), std::string::npos) << settings;
}

TEST(EndToEnd, ASecondInstanceOfTheSameTitleIsRefused) {
    GameRunner g;
    make_product_game(g, kForever);
    // The first instance keeps a log of its own, so the second one's log can be compared as a
    // whole.
    pid_t first =
        g.start({"--headless", "--log", g.log_path("first.log").string(), g.game().string()});
    ASSERT_GT(first, 0);
    // Seeing the script's output proves the first instance is fully up; starting the second
    // earlier would leave open which of the two is refused.
    ASSERT_TRUE(GameRunner::wait_for_text(g.log_path("first.log"), "running"));

    RunResult second = g.run({"--headless", "--log", g.log_path().string(), g.game().string()});
    // Being refused counts as a normal end, so only the log and the caption tell it from a real
    // run.
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(read_file(g.log_path()), "box error 既に起動中です -> ok\n");
    EXPECT_NE(second.err.find("[e2e-game]"), std::string::npos) << "captioned with the title";

    GameRunner other;
    make_product_game(other, kCountdown, "TITLEBAR other-game\nREG_GLOBAL E2E\nREG_LOCAL OTHER\n");
    // Run through g, not other, so that it shares the environment, and with it the locks, of the
    // instance still running. In other's own folders it would start whatever its title.
    RunResult third = g.run({"--headless", other.game().string()});
    EXPECT_EQ(third.status, 0) << "another title starts: " << third.err;
    // kForever has no end of its own, so the background process has to be killed here.
    GameRunner::kill_hard(first);
}

TEST(EndToEnd, AKilledRunLeavesTheAbnormalEndFlagAndTheNextDebugStartAsks) {
    GameRunner g;
    make_debug_game(g, kForever);
    pid_t first =
        g.start({"--headless", "--log", g.log_path("first.log").string(), g.game().string()});
    ASSERT_GT(first, 0);
    // The kill must come after start-up, when the flag has been set; the script's first output
    // shows that point has passed.
    ASSERT_TRUE(GameRunner::wait_for_text(g.log_path("first.log"), "running"));
    GameRunner::kill_hard(first);
    // Read before the next run, which sets the flag back to 0.
    std::string settings = read_file(g.settings_file("E2E", "GAME"));
    EXPECT_NE(settings.find("AbnormalTerminateFlg=1"), std::string::npos) << settings;

    write_file(g.log_path("answers"), "no\n");
    // --run-for is needed because the script itself would wait for ever.
    RunResult r =
        g.run({"--headless", "--run-for", "100", "--answers", g.log_path("answers").string(),
               "--log", g.log_path().string(), g.game().string()});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string log = read_file(g.log_path());
    // rfind with position 0 matches only at the very start of the log, so the question has to come
    // before any other line.
    EXPECT_EQ(log.rfind("box question 前回のプログラム実行時に異常終了が確認されました。\n", 0), 0u)
        << log;
    EXPECT_NE(log.find("-> no\n"), std::string::npos) << log;
    settings = read_file(g.settings_file("E2E", "GAME"));
    EXPECT_NE(settings.find("AbnormalTerminateFlg=0"), std::string::npos) << settings;
}

TEST(EndToEnd, ATextFileAKilledRunWasWritingIsRemovedAtTheNextStartAndNothingElse) {
    GameRunner g;
    // The file is created and written to but never closed, and "writing" is logged only after
    // that, so a kill after this word finds the file half done.
    make_product_game(g, R"(.entry $main@GLOBAL
.function $init@GLOBAL
    ret
.function $main@GLOBAL
    spush "notes.txt"
    sys text_file_create 1
    set.pop @h
    spush "half"
    load @h
    sys.void text_file_write_line 2
    spush "writing"
    sys.void debugout 1
    push -1
    sys.void time_wait 1
    ret
)");
    // A decoy with the same ending: the clean-up must go by the recorded names, not remove every
    // .part file it finds.
    g.write("other.part", "the game's own");
    pid_t first =
        g.start({"--headless", "--log", g.log_path("first.log").string(), g.game().string()});
    ASSERT_GT(first, 0);
    ASSERT_TRUE(GameRunner::wait_for_text(g.log_path("first.log"), "writing"));
    GameRunner::kill_hard(first);
    fs::path part = g.game() / "notes.txt.part";
    ASSERT_TRUE(fs::exists(part));
    fs::path state = g.log_path("state") / "tovrel";
    ASSERT_TRUE(fs::is_directory(state));
    // Only this game has run in the runner's fresh state folder, so the first entry is taken as
    // its folder; the name check below backs that up.
    fs::path game_state = fs::directory_iterator(state)->path();
    EXPECT_TRUE(game_state.filename().string().starts_with("game-")) << game_state;
    EXPECT_TRUE(fs::exists(game_state / "open-parts"));

    // The new start script replaces the old one and never touches notes.txt, so if the part file
    // disappears, start-up removed it.
    g.script("start", ".entry $main@GLOBAL\n.function $init@GLOBAL\nret\n"
                      ".function $main@GLOBAL\nsys.void system_end 0\nret\n");
    g.pack("scenario");
    RunResult r = g.run({"--headless", "--log", g.log_path().string(), g.game().string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(read_file(g.log_path())
                  .find("start-up: removed " + part.string() + ", left by a run that was killed"),
              std::string::npos)
        << read_file(g.log_path());
    EXPECT_FALSE(fs::exists(part));
    EXPECT_FALSE(fs::exists(g.game() / "notes.txt")) << "never finished, never renamed";
    EXPECT_EQ(read_file(g.game() / "other.part"), "the game's own");
    // The record goes together with the file it named, so a later start has nothing left to clean
    // up.
    EXPECT_FALSE(fs::exists(game_state / "open-parts"));
}

TEST(EndToEnd, TheSameGameRunsInADesktopWindow) {
    XvfbServer server;
    if (!server.start()) {
        GTEST_SKIP() << "no Xvfb here";
    }
    GameRunner g;
    // Both variables are needed to bring SDL to the test's own X server: one names the server, the
    // other picks the x11 driver.
    g.set_env("DISPLAY", server.display());
    g.set_env("SDL_VIDEODRIVER", "x11");
    // SDL starts libdbus and the fonts start fontconfig, which keep allocations
    // until the process ends; the leak checker of sanitised builds is told they
    // are not ours.
    write_file(g.log_path("leaks.supp"), "leak:libdbus-1.so\nleak:libfontconfig.so\n");
    g.set_env("LSAN_OPTIONS", "suppressions=" + g.log_path("leaks.supp").string());
    make_product_game(g, kCountdown);
    // No --headless, so this run takes the desktop path with its window.
    RunResult r = g.run({"--log", g.log_path().string(), g.game().string()});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string log = read_file(g.log_path());
    // The time after "second at" is left out of the comparison, since it need not be exactly 1000
    // here.
    EXPECT_EQ(log.rfind("debug init \ndebug first \ndebug second at ", 0), 0u) << log;
    EXPECT_NE(log.find("debug last \n"), std::string::npos) << log;
}

TEST(EndToEnd, AnAttachedDebuggerLetsTheGameRunAndHearsItEnd) {
    GameRunner g;
    make_product_game(g, kCountdown);
    // It stops at the first line (its function named from the symbol file),
    // then runs to the end.
    write_file(g.log_path("commands"), "continue\ncontinue\n");
    // The debugger takes the socket path first and then the complete command line of the game; its
    // own commands come from the file given as standard input.
    RunResult r = g.run_program(TOVREL_DBG,
                                {g.log_path("dbg.sock").string(), TOVREL_BIN, "--headless", "--log",
                                 g.log_path().string(), g.game().string()},
                                g.log_path("commands"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("stopped at START.TVO(3) in $init@GLOBAL thread 0"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("program ended"), std::string::npos) << r.out;
    EXPECT_NE(read_file(g.log_path()).find("debug last"), std::string::npos);
}

TEST(EndToEnd, HelpVersionAndBadArguments) {
    GameRunner g;
    RunResult help = g.run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: tovrel [options] [GAME_DIR]"), std::string::npos);
    EXPECT_NE(help.out.find("--shot-at"), std::string::npos);
    EXPECT_EQ(g.run({"--version"}).status, 0);
    // Only the first list spells out its type, which the plain braces after it take over. The
    // cases are an unknown option, a time that is no number, --shot-at without --shot-dir, a bad
    // entry in a time list, and two game folders.
    for (auto args : {std::vector<std::string>{"--frobnicate"},
                      {"--run-for", "soon"},
                      {"--shot-at", "100"},
                      {"--shot-at", "1,x", "--shot-dir", "/tmp"},
                      {"a", "b"}}) {
        RunResult r = g.run(args);
        // No game was laid out, yet the status is 2 and not 255: arguments are checked before a
        // game is looked for.
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_NE(r.err.find("tovrel: "), std::string::npos) << args[0];
    }
}

} // namespace
} // namespace tovrel::test
