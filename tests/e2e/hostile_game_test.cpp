// Game folders that try to do harm, run by the built program: each must end
// in time, with its report, having done nothing outside its folder.
#include "game_runner.h"

#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace tovrel::test {
namespace {

// The two REG names are the ones the tests hand to settings_file, so they must change together.
constexpr const char* kEnv = "TITLEBAR hostile\nREG_GLOBAL E2E\nREG_LOCAL HOSTILE\n";

// Archives only: product mode, where script errors only go to the log.
void make_product_game(GameRunner& g, const std::string& source) {
    g.write("fastdata/tovrel.env", kEnv);
    g.pack("fastdata");
    g.script("start", source);
    // Packed after the script is written, so that the archive holds it.
    g.pack("scenario");
}

// Loose folders: debug mode.
void make_debug_game(GameRunner& g, const std::string& source) {
    g.write("fastdata/tovrel.env", kEnv);
    g.script("start", source);
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Three runs of one folder: the first has no permission, the second gets it from the command line
// and the third from the player's settings file. The order matters, because the first run must
// find neither the cache folder nor the setting that the later steps leave behind.
TEST(HostileGame, TheFastReadListsEditorStartsOnlyWhenThePlayerAllowsIt) {
    GameRunner g;
    std::string marker = g.log_path("editor-ran").string();
    // The script also tries to allow itself; the error then opens the editor.
    make_debug_game(g, ".entry $main@GLOBAL\n.function $init@GLOBAL\nret\n"
                       ".function $main@GLOBAL\nspush \"" +
                           g.game().string() +
                           "\"\nspush \"AllowTools\"\nsys.void reg_write_string 2\n"
                           "push 0\nsys rand_int 1\nret\n");
    // Its cache folder lies outside: the game would write there.
    std::filesystem::path cache = g.log_path("foreign-cache");
    // Line one names the cache folder and line three the editor command. sh -c takes the argument
    // after its script as $0, so a started editor would write the line number into the marker
    // file.
    g.write("fastread.inf",
            cache.string() + "\nunused\nsh -c 'echo line %line% > \"$0\"' " + marker + "\n");
    std::filesystem::path settings = g.settings_file("E2E", "HOSTILE");

    RunResult refused = g.run({"--headless", "--log", g.log_path().string(), g.game().string()});
    EXPECT_EQ(refused.status, 255) << "the retry box is cancelled";
    // The 9 stands where %line% was: rand_int is on the ninth line of the script above. The log
    // quotes the arguments one by one and escapes the quotes inside them, so the expected text has
    // to do the same.
    EXPECT_TRUE(contains(read_file(g.log_path()),
                         "debug not started (this game's tools are not allowed; see "
                         "--allow-tools): \"sh\" \"-c\" \"echo line 9 > \\\"$0\\\"\" \"" +
                             marker + "\""))
        << read_file(g.log_path());
    // The script's own reg_write_string ran before the error, so its value would be in the file by
    // now if it had been accepted.
    EXPECT_FALSE(contains(read_file(settings), "AllowTools")) << "scripts cannot allow tools";
    EXPECT_TRUE(contains(read_file(g.log_path()), "debug cache folder not used (outside the game "
                                                  "folder; see --allow-tools): " +
                                                      cache.string() + "\n"));
    EXPECT_FALSE(std::filesystem::exists(cache));

    // The headless platform keeps programs it is asked to start instead of
    // starting them, so an allowed run shows in the log as no refusal.
    RunResult by_option = g.run({"--headless", "--allow-tools", "--log",
                                 g.log_path("option.log").string(), g.game().string()});
    EXPECT_EQ(by_option.status, 255);
    // The retry box proves that the script error came up again. Without this check the missing
    // refusal below could also mean that no editor was ever asked for.
    EXPECT_TRUE(contains(read_file(g.log_path("option.log")), "box retry"));
    EXPECT_FALSE(contains(read_file(g.log_path("option.log")), "not started"));
    // The option also admits the cache folder outside the game, which the first run left
    // uncreated.
    EXPECT_TRUE(std::filesystem::is_directory(cache / "savedata"));

    // The player's own setting names the folder, by any path that leads there.
    write_file(settings, read_file(settings) + "AllowTools=" + g.game().string() + "/.\n");
    // Without --allow-tools here, the permission can come only from the settings file. The path
    // written there ends in "/.", so comparing it as plain text with the game folder would not
    // match.
    RunResult by_setting =
        g.run({"--headless", "--log", g.log_path("setting.log").string(), g.game().string()});
    EXPECT_EQ(by_setting.status, 255);
    EXPECT_TRUE(contains(read_file(g.log_path("setting.log")), "box retry"));
    EXPECT_FALSE(contains(read_file(g.log_path("setting.log")), "not started"));
}

// One script tries six names in turn. Product mode logs a refused name and goes on, so a single
// run covers them all and still reaches system_end, which gives status 0.
TEST(HostileGame, TextFilesItNamesStayInsideItsFolder) {
    GameRunner g;
    std::filesystem::path victim = g.log_path("victim.txt");
    // The victim lies outside the game folder and is reached in two ways: by its full path and
    // through the link planted.txt inside the folder.
    write_file(victim, "kept");
    std::filesystem::create_symlink(victim, g.game() / "planted.txt");
    // A plain file where the name plain\x.txt needs a folder: that path stays inside the game but
    // cannot be opened, which gives the other error message.
    write_file(g.game() / "plain", "");
    std::string source = ".entry $main@GLOBAL\n.function $init@GLOBAL\nret\n"
                         ".function $main@GLOBAL\n";
    // Each name is written one line through a text file the script made.
    const std::string names[] = {
        "..\\\\..\\\\escaped.txt", victim.string(),         "C:\\\\x.txt", "planted.txt",
        "plain\\\\x.txt",          "sub\\\\..\\\\notes.txt"};
    // Four backslashes in the C++ literals are two in the script and one in the name the game
    // sees, as the log lines below show. The handle goes through @h, and the write and close calls
    // follow even when the create was refused.
    for (const std::string& name : names) {
        source += "spush \"" + name +
                  "\"\nsys text_file_create 1\nset.pop @h\n"
                  "spush \"x\"\nload @h\nsys.void text_file_write_line 2\n"
                  "load @h\nsys.void text_file_close 1\n";
    }
    make_product_game(g, source + "sys.void system_end 0\nret\n");
    RunResult r = g.run({"--headless", "--log", g.log_path().string(), g.game().string()});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string log = read_file(g.log_path());
    for (const char* refused : {"[..\\..\\escaped.txt]", "[C:\\x.txt]", "[planted.txt]"}) {
        EXPECT_TRUE(contains(log, std::string("text_file_create : ファイル") + refused +
                                      "はゲームフォルダの外を指しています"))
            << refused << "\n"
            << log;
    }
    EXPECT_TRUE(contains(log, "[" + victim.string() + "]はゲームフォルダの外")) << log;
    // This name passes the folder check and fails at the opening, so the message differs and shows
    // the resolved path, with the backslash turned into a slash.
    EXPECT_TRUE(contains(log, "box error text_file_create : ファイル[" +
                                  (g.game() / "plain" / "x.txt").string() +
                                  "]を書き込み用に開けませんでした -> ok"))
        << log;
    EXPECT_EQ(read_file(victim), "kept");
    // Two folders up from the game is where ..\..\escaped.txt would land.
    EXPECT_FALSE(std::filesystem::exists(g.game().parent_path().parent_path() / "escaped.txt"));
    // Going up is allowed while the result stays inside: sub\..\notes.txt becomes notes.txt, and
    // its content shows that the accepted name was really written.
    EXPECT_EQ(read_file(g.game() / "notes.txt"), "x\n");
}

TEST(HostileGame, RunawayScriptsAreStoppedOrStillLetTheRunEnd) {
    struct Case {
        const char* what;
        const char* main;   // the body of $main@GLOBAL
        const char* logged; // empty: nothing in particular
        const char* run_for = "1000";
    };
    // Doubling "xy" gives 8388608 bytes after 22 rounds; the 23rd would make 16777216, one more
    // than the limit in the message. The last case stops doubling when _n reaches 20, at 2097152
    // bytes, well under that limit. It then leaves a new string of one byte more on the stack in
    // every round, so the total memory runs out instead.
    const Case cases[] = {
        {"a jump to itself", "spin:\njmp spin\n", ""},
        {"a push in a loop", "grow:\npush 1\njmp grow\n", "value stack exhausted (1048576 values)"},
        {"an entry that returns at once", "ret\n", ""},
        {"a string doubling itself",
         "spush \"xy\"\nsset.pop _s\nmore:\nload _s\nload _s\nsadd\n"
         "sset.pop _s\njmp more\n",
         "string too long (16777215 bytes)"},
        {"long strings piled on the stack",
         "spush \"xy\"\nsset.pop _s\ndouble:\nload _s:str\nload _s:str\nsadd\nsset.pop _s\n"
         "load ++_n\npush 20\nlt\njt double\npile:\nload _s:str\nspush \"y\"\nsadd\njmp pile\n",
         "memory for strings and arrays exhausted (", "100"},
    };
    // A new game for each case keeps its log apart, so a message cannot come from the case before.
    for (const Case& c : cases) {
        GameRunner g;
        make_product_game(g, std::string(".entry $main@GLOBAL\n.function $init@GLOBAL\nret\n"
                                         ".function $main@GLOBAL\nlocals s:str n:int\n") +
                                 c.main + "ret\n");
        RunResult r = g.run({"--headless", "--run-for", c.run_for, "--log", g.log_path().string(),
                             g.game().string()},
                            std::chrono::seconds(60));
        EXPECT_EQ(r.status, 0) << c.what << "\n" << r.err;
        // Cases without a message are checked by their exit status alone.
        if (*c.logged) {
            EXPECT_TRUE(contains(read_file(g.log_path()), c.logged)) << c.what << "\n"
                                                                     << read_file(g.log_path());
        }
    }
}

// The script is assembled with a valid count, patched as bytes and packed only then, since the
// archive must hold the patched file.
TEST(HostileGame, AHundredByteScriptCannotDeclareHalfAGigabyteOfReadMarks) {
    GameRunner g;
    g.write("fastdata/tovrel.env", kEnv);
    g.pack("fastdata");
    g.script("start", ".entry $main@GLOBAL\n.readmarks 8\n.function $init@GLOBAL\nret\n"
                      ".function $main@GLOBAL\nsys.void system_end 0\nret\n");
    // The assembler refuses the count; a hostile file has it all the same.
    std::filesystem::path tvo = g.game() / "scenario" / "start.tvo";
    std::string bytes = read_file(tvo);
    // Read as a little-endian number the four bytes are 4294967288; at one bit a mark that is
    // 536870911 bytes. This overload of replace stops at a zero byte, so a count containing one
    // would be cut short and shift the rest of the file.
    bytes.replace(20, 4, "\xF8\xFF\xFF\xFF");
    g.write("scenario/start.tvo", bytes);
    g.pack("scenario");
    RunResult r = g.run({"--headless", "--log", g.log_path().string(), g.game().string()},
                        std::chrono::seconds(20));
    EXPECT_EQ(r.status, 255) << "the retry box is cancelled";
    EXPECT_TRUE(
        contains(read_file(g.log_path()),
                 "box retry TovrelObj : ファイル [start] の読み込みで失敗しました -> cancel"))
        << read_file(g.log_path());
}

TEST(HostileGame, ASingleInstanceLockThatCannotBeTakenEndsTheRunWithAReason) {
    GameRunner g;
    // Left to run, this script ends at once with status 0, so the 255 below can only come from the
    // lock.
    make_product_game(g, ".entry $main@GLOBAL\n.function $init@GLOBAL\nret\n"
                         ".function $main@GLOBAL\nsys.void system_end 0\nret\n");
    // A folder where the lock file belongs cannot be opened as one, not even by root.
    std::filesystem::create_directories(g.log_path("run") /
                                        ("tovrel-" + std::to_string(getuid()) + "-hostile.lock"));
    RunResult r = g.run({"--headless", "--log", g.log_path().string(), g.game().string()});
    EXPECT_EQ(r.status, 255);
    EXPECT_TRUE(contains(read_file(g.log_path()),
                         "box error 多重起動防止のロックファイルを作成できませんでした。 -> ok"))
        << read_file(g.log_path());
}

TEST(HostileGame, AKilledWritersTemporarySettingsFileIsRemovedAtTheNextStart) {
    GameRunner g;
    make_product_game(g, ".entry $main@GLOBAL\n.function $init@GLOBAL\nret\n"
                         ".function $main@GLOBAL\nsys.void system_end 0\nret\n");
    std::filesystem::path settings = g.settings_file("E2E", "HOSTILE");
    std::filesystem::path folder = settings.parent_path();
    // Three neighbours in the settings folder: this game's name with a six-character ending, the
    // same name with a shorter ending, and another game's name with the six-character ending. Only
    // the first may go, so the clean-up has to look at both parts of the name.
    write_file(folder / "HOSTILE.ini.Ab3xY9", "left by a killed run");
    write_file(folder / "HOSTILE.ini.keep", "not ours");
    write_file(folder / "OTHER.ini.Ab3xY9", "another game's");
    RunResult r = g.run({"--headless", g.game().string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(std::filesystem::exists(folder / "HOSTILE.ini.Ab3xY9"));
    EXPECT_TRUE(std::filesystem::exists(folder / "HOSTILE.ini.keep"));
    EXPECT_TRUE(std::filesystem::exists(folder / "OTHER.ini.Ab3xY9"));
    // The run still wrote its own settings file after the clean-up and marked a normal end in it.
    EXPECT_TRUE(contains(read_file(settings), "AbnormalTerminateFlg=0"));
}

} // namespace
} // namespace tovrel::test
