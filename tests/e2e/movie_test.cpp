// Movies seen from the window: a small movie made by ffmpeg at test time
// (half a second red, half a second blue, with a tone) played over a green
// picture; screenshots show its pictures at their times, the log when waits
// end and what the calls answered.
#include "game_runner.h"
#include "rgb_png.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace tovrel::test {
namespace {

// The two REG names must stay the same as the arguments of settings_file("E2E", "MOVIE") below, or
// the test would write and read a different settings file than the game. The client size of 160 x
// 120 is also the size of the green page, so every point beside the movie shows green.
constexpr const char* kEnv =
    "TITLEBAR movie\nREG_GLOBAL E2E\nREG_LOCAL MOVIE\nCLIENT_WIDTH 160\nCLIENT_HEIGHT 120\n";

// $main@GLOBAL shows a green picture, waits 100 ms and runs $scene@GLOBAL;
// $say@GLOBAL (text) logs the text, whether the movie plays and the time.
std::string movie_script(const std::string& scene) {
    // The scene text is pasted right after the header of $scene@GLOBAL and a final ret is added,
    // so it has to be whole instruction lines ending in a newline. Arguments are pushed last one
    // first: in $say the text is loaded last but logged first, giving "debug ended 0 1100" for
    // text, playing and time. The time stands last so that the tests can parse it as a number.
    return R"(.entry $main@GLOBAL
.function $init@GLOBAL
    ret
.function $say@GLOBAL
    params text:str
    sys time_get 0
    sys movie_is_playing 0
    load _text:str
    sys.void debugout 3
    ret
.function $main@GLOBAL
    locals p:int s:int
    push 120
    push 160
    sys page_create 2
    set.pop _p
    push 0x00FF00
    push 120
    push 160
    push 0
    push 0
    load _p
    sys.void grp_boxfill 6
    load _p
    sys sprite_create 1
    set.pop _s
    push 0
    push 0
    load _s
    sys.void sprite_move 3
    push 100
    sys.void time_wait 1
    call $scene@GLOBAL 0
    push -1
    sys.void time_wait 1
    ret
.function $scene@GLOBAL
)" + scene +
           "    ret\n";
}

// The movie at (40, 30), 64 x 48, stopping the sound.
constexpr const char* kPlaceArgs = R"(    push 48
    push 64
    push 30
    push 40
    push 1
)";

// A file that cannot be opened gives an empty string, so a missing log shows up as a failed search
// in the caller.
std::string read_text(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

enum class Colour { Red, Blue, Green, Other };

// The point must lie inside the picture, as nothing checks the index. In a shot 160 wide, (72, 54)
// starts at byte (54 * 160 + 72) * 3 = 26136.
Colour colour_at(const Rgb& shot, int x, int y) {
    const uint8_t* p = &shot.pixels[(size_t(y) * size_t(shot.width) + size_t(x)) * 3];
    // Movie pictures went through a lossy codec, so their channels may be off by up to 39: 216
    // still counts as 255, and 39 as 0.
    auto near = [](int v, int want) { return v > want - 40 && v < want + 40; };
    if (near(p[0], 255) && near(p[1], 0) && near(p[2], 0)) {
        return Colour::Red;
    }
    if (near(p[0], 0) && near(p[1], 0) && near(p[2], 255)) {
        return Colour::Blue;
    }
    // The green page is drawn by the script and never encoded, so it has to match exactly.
    if (p[0] == 0 && p[1] == 255 && p[2] == 0) {
        return Colour::Green;
    }
    // No case expects this value, so a blend or a wrong picture fails the comparison.
    return Colour::Other;
}

// One screenshot: the time goes into --shot-at and comes back in the file name, and the colour is
// the one expected at the middle of the movie.
struct Shot {
    int at;
    Colour inside;
};

struct MovieCase {
    // Becomes part of the test's name, so it may hold only letters and digits. A name starting
    // with "AMissing" also switches the log checks to the ones for reported files.
    const char* name;
    std::string scene;
    // Lines for the --input file, each with a time in ms first; empty means that the player does
    // nothing.
    std::string input;
    // Written to the settings file before the game starts. Whether it is empty also decides which
    // value of the marker is expected there afterwards.
    std::string settings;
    std::vector<Shot> shots;
    // Ends in a space so that the digits of the time follow directly.
    std::string said;     // the debug line up to the time
    // Both bounds are inclusive, in ms.
    int earliest, latest; // when it was said
};

// Times count from the start of the run, and the scene begins at 100. The one-second movie
// therefore ends at 1100, and the shot at 800 shows its 700th ms, which is blue. In the loop, 1350
// is 250 ms into the second round, red again. The range from 600 to 900 lasts 300 ms and ends at
// 400. Where nothing waits, the line is said at exactly 100; waits get 20 ms of leeway.
const MovieCase kCases[] = {
    {"PlaysToItsEndAndTheLastPictureStaysUntilStopped",
     std::string(kPlaceArgs) + R"(    spush "op.avi"
    sys.void movie_play 6
    push 0
    sys.void movie_wait 1
    spush "ended"
    call $say@GLOBAL 1
    push 300
    sys.void time_wait 1
    sys.void movie_stop 0
)",
     "",
     "",
     {{300, Colour::Red}, {800, Colour::Blue}, {1300, Colour::Blue}, {1700, Colour::Green}},
     "debug ended 0 ",
     1100,
     1120},
    {"AClickEndsTheWaitWhileTheLoopGoesOn",
     std::string(kPlaceArgs) + R"(    spush "op.avi"
    sys.void movie_play_loop 6
    sys.void movie_wait 0
    spush "skipped"
    call $say@GLOBAL 1
)",
     "400 click 5 5\n",
     "",
     {{300, Colour::Red}, {800, Colour::Blue}, {1350, Colour::Red}},
     "debug skipped 1 ",
     400,
     420},
    {"ARangePlaysFromItsStartToItsEnd",
     std::string(kPlaceArgs) + R"(    push 900
    push 600
    spush "op.avi"
    sys.void movie_play_range 8
    push 0
    sys.void movie_wait 1
    spush "range"
    call $say@GLOBAL 1
)",
     "",
     "",
     {{200, Colour::Blue}},
     "debug range 0 ",
     400,
     420},
    {"TheGuardMarkerKeepsMoviesFromStarting",
     std::string(kPlaceArgs) + R"(    spush "op.avi"
    sys.void movie_play 6
    spush "guarded"
    call $say@GLOBAL 1
)",
     "",
     "AbnormalMovieTerminateFlg=1\n",
     {{300, Colour::Green}},
     "debug guarded 0 ",
     100,
     100},
    {"AMissingOrDamagedFileIsReportedAndTheGameGoesOn",
     std::string(kPlaceArgs) + R"(    spush "none.avi"
    sys.void movie_play 6
)" + kPlaceArgs +
         R"(    spush "bad.avi"
    sys.void movie_play 6
    spush "on"
    call $say@GLOBAL 1
)",
     "",
     "",
     {{300, Colour::Green}},
     "debug on 0 ",
     100,
     100},
};

// movie/op.avi: one silent second of red at 64 x 48, 10 frames a second.
RunResult make_red_movie(GameRunner& g) {
    std::filesystem::path movie = g.game() / "movie" / "op.avi";
    // ffmpeg does not create missing folders for its output.
    std::filesystem::create_directories(movie.parent_path());
    // The result is handed back because ASSERT macros work only in functions returning void; each
    // caller has to check the status itself.
    return g.run_program(TOVREL_FFMPEG,
                         {"-v", "error", "-f", "lavfi", "-i", "color=red:s=64x48:r=10:d=1", "-c:v",
                          "mpeg4", movie.string()},
                         "/dev/null");
}

class Movies : public testing::TestWithParam<MovieCase> {};

// Each case builds its own game folder, so no settings or logs carry over. Settings and input have
// to be on disk before the run; shots, log and stored settings are examined after it has ended.
TEST_P(Movies, AsThePlayerSeesThem) {
    const MovieCase& c = GetParam();
    GameRunner g;
    g.write("fastdata/tovrel.env", kEnv);
    g.pack("fastdata");
    g.script("start", movie_script(c.scene));
    g.pack("scenario");
    // Starts like an AVI file but holds no movie. It is written for every case, though only the
    // last one's script opens it.
    g.write("movie/bad.avi", "RIFF....AVI LIST not really a movie");
    std::filesystem::path movie = g.game() / "movie" / "op.avi";
    // Two half-second colours are joined to match the one-second tone. The low quantiser of -q:v 2
    // keeps the colours close enough for colour_at.
    RunResult made = g.run_program(
        TOVREL_FFMPEG,
        {"-v", "error", "-f", "lavfi", "-i",
         "color=red:s=64x48:r=10:d=0.5[a];color=blue:s=64x48:r=10:d=0.5[b];[a][b]concat=n=2", "-f",
         "lavfi", "-i", "sine=frequency=440:duration=1:sample_rate=22050", "-c:v", "mpeg4", "-q:v",
         "2", "-c:a", "pcm_s16le", movie.string()},
        "/dev/null");
    ASSERT_EQ(made.status, 0) << made.err;
    std::filesystem::path settings = g.settings_file("E2E", "MOVIE");
    std::filesystem::create_directories(settings.parent_path());
    // The unnamed stream is closed at the end of the statement, so the text is on disk before the
    // game reads it. The input file below relies on the same.
    std::ofstream(settings) << c.settings;
    std::filesystem::path input = g.log_path("input.txt");
    std::ofstream(input) << c.input;
    std::filesystem::path dir = g.log_path("shots");
    std::filesystem::create_directories(dir);
    std::string at;
    for (const Shot& s : c.shots) {
        // Gives a list such as "300,800,1300,1700".
        at += (at.empty() ? "" : ",") + std::to_string(s.at);
    }
    // The run of 2000 ms outlasts the latest shot, at 1700.
    RunResult r =
        g.run({"--headless", "--log", g.log_path().string(), "--run-for", "2000", "--input",
               input.string(), "--shot-at", at, "--shot-dir", dir.string(), g.game().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const Shot& s : c.shots) {
        Rgb shot;
        std::filesystem::path path = dir / ("shot-" + std::to_string(s.at) + ".png");
        // Must stop the test on failure, as colour_at would index into an empty picture.
        ASSERT_TRUE(read_rgb_png(path, shot)) << path;
        // The middle of the movie: 40 + 64 / 2 and 30 + 48 / 2.
        EXPECT_EQ(colour_at(shot, 72, 54), s.inside) << "at " << s.at;
        EXPECT_EQ(colour_at(shot, 10, 10), Colour::Green) << "outside at " << s.at;
    }
    std::string log = read_text(g.log_path());
    size_t said = log.find(c.said);
    // Without this stop, npos plus the length would wrap round and the number would be parsed from
    // some unrelated place.
    ASSERT_NE(said, std::string::npos) << log;
    // stoi stops at the first character that is not a digit, so the rest of the log does no harm.
    int when = std::stoi(log.substr(said + c.said.size()));
    EXPECT_GE(when, c.earliest) << log;
    EXPECT_LE(when, c.latest) << log;
    std::string stored = read_text(settings);
    // A case that starts without settings must end with the marker at 0, also after a stopped or
    // still looping movie; the guard case must keep its 1.
    EXPECT_NE(stored.find(c.settings.empty() ? "AbnormalMovieTerminateFlg=0"
                                             : "AbnormalMovieTerminateFlg=1"),
              std::string::npos)
        << stored;
    if (std::string(c.name).starts_with("AMissing")) {
        // The Japanese text says that the movie file none.avi does not exist.
        EXPECT_NE(log.find(" : movie_play : ムービーファイル[none.avi]が存在しません\n"),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("movie/bad.avi: "), std::string::npos) << log;
    } else {
        EXPECT_EQ(log.find("report"), std::string::npos) << log;
    }
}

// The movie's tone reaches the mixer: what the program plays while the movie
// runs is not silence, and it is silence before the movie starts.
TEST(MovieSound, TheMoviesToneIsHeard) {
    GameRunner g;
    g.write("fastdata/tovrel.env", kEnv);
    g.pack("fastdata");
    g.script("start", movie_script(std::string(kPlaceArgs) + R"(    spush "op.avi"
    sys.void movie_play 6
    sys.void movie_wait 0
    ret
)"));
    g.pack("scenario");
    std::filesystem::path movie = g.game() / "movie" / "op.avi";
    std::filesystem::create_directories(movie.parent_path());
    RunResult made =
        g.run_program(TOVREL_FFMPEG,
                      {"-v", "error", "-f", "lavfi", "-i", "color=red:s=64x48:r=10:d=1", "-f",
                       "lavfi", "-i", "sine=frequency=440:duration=1:sample_rate=44100", "-c:v",
                       "mpeg4", "-c:a", "pcm_s16le", movie.string()},
                      "/dev/null");
    ASSERT_EQ(made.status, 0) << made.err;
    std::filesystem::path audio = g.log_path("out.wav");
    RunResult r = g.run(
        {"--headless", "--run-for", "1500", "--audio-out", audio.string(), g.game().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string wav = read_text(audio);
    // 44 bytes of WAV header, then 4 bytes a frame at 44100 frames a second: more than one second
    // must be there, so the ranges tested below lie inside the file.
    ASSERT_GT(wav.size(), 44u + 4 * 44100u);
    // True when a byte other than zero lies in the range. If there is none up to the end of the
    // file, the search gives npos, which is not below the end.
    auto loud = [&](size_t from_ms, size_t to_ms) {
        // Multiplying by 4 last keeps the offsets on whole frames: 90 ms is 90 * 441 / 10 = 3969
        // frames, or byte 44 + 15876.
        size_t from = 44 + from_ms * 441 / 10 * 4, to = 44 + to_ms * 441 / 10 * 4;
        return wav.find_first_not_of('\0', from) < to;
    };
    // Stops 10 ms short of the movie's start at 100.
    EXPECT_FALSE(loud(0, 90)) << "sound before the movie";
    EXPECT_TRUE(loud(300, 900)) << "the movie's tone is not heard";
}

// The slot chooser and the file dialog hide a playing movie while they are
// open and show it again; a dialog without a movie logs nothing.
TEST(MovieHiding, DialogsHideThePlayingMovieUntilTheyClose) {
    GameRunner g;
    g.write("fastdata/tovrel.env", kEnv);
    g.pack("fastdata");
    g.script("start", movie_script(R"(    push 0
    push 1
    sys.void loadsave_dialog 2
)" + std::string(kPlaceArgs) + R"(    spush "op.avi"
    sys.void movie_play_loop 6
    push 0
    push 0
    sys.void loadsave_dialog 2
    sys.void save_as_dialog 0
    spush "after"
    call $say@GLOBAL 1
)"));
    g.pack("scenario");
    RunResult made = make_red_movie(g);
    ASSERT_EQ(made.status, 0) << made.err;
    std::filesystem::path dialogs = g.log_path("dialogs.txt");
    // One answer for each dialog in the script's order: the slot chooser before the movie starts,
    // the chooser over the movie, then the file dialog.
    std::ofstream(dialogs) << "slots cancel\nslots cancel\nfile cancel\n";
    std::filesystem::path dir = g.log_path("shots");
    RunResult r = g.run({"--headless", "--log", g.log_path().string(), "--run-for", "600",
                         "--dialogs", dialogs.string(), "--shot-at", "400", "--shot-dir",
                         dir.string(), g.game().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string log = read_text(g.log_path());
    // The lines must follow each other directly, and the 1 shows that the movie still counts as
    // playing after both dialogs.
    EXPECT_NE(log.find("movie hidden\nmovie shown\nmovie hidden\nmovie shown\ndebug after 1 "),
              std::string::npos)
        << log;
    size_t hidden = 0;
    for (size_t at = log.find("movie hidden"); at != std::string::npos;
         at = log.find("movie hidden", at + 1)) {
        ++hidden;
    }
    // The search above would also succeed with an extra pair earlier in the log; the count rules
    // that out.
    EXPECT_EQ(hidden, 2u) << "the first dialog had no movie to hide: " << log;
    Rgb shot;
    ASSERT_TRUE(read_rgb_png(dir / "shot-400.png", shot));
    EXPECT_EQ(colour_at(shot, 72, 54), Colour::Red) << "the movie is back after the dialogs";
}

// The save dialogs of a text file and of a screen capture (the menu's item)
// and the string dialog hide the playing movie too, each until it closes.
TEST(MovieHiding, TheSaveAndStringDialogsOfTheCallsHideThePlayingMovie) {
    GameRunner g;
    g.write("fastdata/tovrel.env", kEnv);
    g.pack("fastdata");
    g.script("start", movie_script(std::string(kPlaceArgs) + R"(    spush "op.avi"
    sys.void movie_play_loop 6
    spush "notes.txt"
    sys.void text_file_create 1
    spush "created"
    call $say@GLOBAL 1
    spush "name"
    spush "prompt"
    sys.void input_string 2
    spush "asked"
    call $say@GLOBAL 1
    push 300
    sys.void time_wait 1
    spush "after"
    call $say@GLOBAL 1
)"));
    g.pack("scenario");
    RunResult made = make_red_movie(g);
    ASSERT_EQ(made.status, 0) << made.err;
    std::filesystem::path dialogs = g.log_path("dialogs.txt");
    // Answers for the text file's dialog and the capture's dialog; the string dialog has no line
    // here.
    std::ofstream(dialogs) << "file cancel\nfile cancel\n";
    std::filesystem::path input = g.log_path("input.txt");
    // 250 falls into the script's 300 ms wait, so the capture's dialog opens between "asked" and
    // "after".
    std::ofstream(input) << "250 menu 40007\n";
    RunResult r =
        g.run({"--headless", "--log", g.log_path().string(), "--run-for", "700", "--dialogs",
               dialogs.string(), "--input", input.string(), g.game().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string log = read_text(g.log_path());
    // One pair before each line: the text file's dialog, the string dialog,
    // the capture's dialog.
    size_t at = 0;
    for (const char* next : {"debug created 1 ", "debug asked 1 ", "debug after 1 "}) {
        size_t line = log.find(next, at);
        ASSERT_NE(line, std::string::npos) << next << log;
        // A missing pair gives npos, which is not below the line's position, so the check fails
        // then too.
        size_t pair = log.find("movie hidden\nmovie shown\n", at);
        EXPECT_LT(pair, line) << next << log;
        // Moving on past this line keeps one pair from counting for two dialogs.
        at = line;
    }
}

// A press on the playing movie is a click on a child window: the wait ends,
// and the button is let go at once though the player still holds it; beside
// the movie the held button stays held.
TEST(MovieClicks, APressOnTheMovieIsReleasedAtOnce) {
    struct Case {
        const char* where;
        // The movie covers x 40 to 103 and y 30 to 77, so (60, 50) hits it and (10, 10) does not.
        int x, y;
        const char* buttons;
    };
    for (Case c : {Case{"on the movie", 60, 50, "debug buttons 0 \n"},
                   Case{"beside the movie", 10, 10, "debug buttons 1 \n"}}) {
        GameRunner g;
        g.write("fastdata/tovrel.env", kEnv);
        g.pack("fastdata");
        g.script("start", movie_script(std::string(kPlaceArgs) + R"(    spush "op.avi"
    sys.void movie_play_loop 6
    push 1
    sys.void movie_wait 1
    spush "waited"
    call $say@GLOBAL 1
    push 100
    sys.void time_wait 1
    sys mouse_get_buttons 0
    spush "buttons"
    sys.void debugout 2
)"));
        g.pack("scenario");
        RunResult made = make_red_movie(g);
        ASSERT_EQ(made.status, 0) << made.err;
        std::filesystem::path input = g.log_path("input.txt");
        // The wait ends at about 300 and the buttons are read 100 ms later, long before the
        // release at 900. A 0 can therefore only come from the movie letting go of the button.
        std::ofstream(input) << "300 down " << c.x << " " << c.y << "\n900 up " << c.x << " " << c.y
                             << "\n";
        RunResult r = g.run({"--headless", "--log", g.log_path().string(), "--run-for", "1000",
                             "--input", input.string(), g.game().string()});
        ASSERT_EQ(r.status, 0) << r.err;
        std::string log = read_text(g.log_path());
        size_t waited = log.find("debug waited 1 ");
        ASSERT_NE(waited, std::string::npos) << c.where << ": " << log;
        // 15 is the length of "debug waited 1 ", after which the time begins.
        int when = std::stoi(log.substr(waited + 15));
        EXPECT_GE(when, 300) << c.where;
        EXPECT_LE(when, 320) << c.where;
        EXPECT_NE(log.find(c.buttons), std::string::npos) << c.where << ": " << log;
    }
}

INSTANTIATE_TEST_SUITE_P(E2E, Movies, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<MovieCase>& p) {
                             // Names each test after its case instead of its index; the names have
                             // to be unique.
                             return std::string(p.param.name);
                         });

} // namespace
} // namespace tovrel::test
