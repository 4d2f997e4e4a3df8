// The mahjong calls in the shipped program: a game that declares the table's
// variables deals, lets a computer player take its turn and scores a win; a
// game that declares none gets the box for each variable and still answers.
#include "game_runner.h"
#include "mahjong/table_vars.h"
#include "storage/name_hash.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace tovrel::test {
namespace {

constexpr const char* kEnv = "TITLEBAR mahjong\nREG_GLOBAL E2E\nREG_LOCAL MAHJONG\n"
                             "CLIENT_WIDTH 320\nCLIENT_HEIGHT 200\n";

// Turns a variable's name into a reference by hash, such as "@{0x1234ABCD}". The hash covers the
// whole name with its leading sign and scope, and that sign is repeated in front: "#" stays,
// anything else becomes "@".
std::string hash_ref(const char* name) {
    char text[32];
    std::snprintf(text, sizeof text, "{0x%08X}", name_hash(name));
    return std::string(name[0] == '#' ? "#" : "@") + text;
}

// Every variable of the table: integers 0, arrays of their full size.
std::string declarations() {
    std::string s;
    // A capacity of 0 marks a plain integer; anything else is the length of an array that has to
    // be created before elements can be stored. Taking the list from the engine's own layouts
    // keeps the script complete when a variable is added.
    for (const mahjong::TableVarLayout& layout : mahjong::table_var_layouts()) {
        if (layout.capacity == 0) {
            s += "    push 0\n    set.pop " + hash_ref(layout.name) + "\n";
        } else {
            s += "    push " + std::to_string(layout.capacity) + "\n    sys int_array_create 1\n" +
                 "    iaset.pop " + hash_ref(layout.name) + ":int[]\n";
        }
    }
    return s;
}

// The value is pushed before the index because eset.pop expects the index on top of the stack.
std::string set_element(const char* name, int index, int value) {
    return "    push " + std::to_string(value) + "\n    push " + std::to_string(index) +
           "\n    eset.pop " + hash_ref(name) + ":int[1]\n";
}

std::string load_element(const char* name, int index) {
    return "    push " + std::to_string(index) + "\n    eload " + hash_ref(name) + ":int[1]\n";
}

// Builds a script in two parts: a real deal with one computer turn, whose tiles vary, and then a
// fixed hand written over the player's tiles, whose score can be checked exactly. Each part ends
// in one debugout line that the test reads back.
std::string table_game() {
    std::string s = ".entry $main@GLOBAL\n.function $init@GLOBAL\n    ret\n"
                    ".function $main@GLOBAL\n" +
                    declarations();
    for (const char* list : {"@M_dora#@GLOBAL", "@M_dora_ura#@GLOBAL", "@M_my_sute#@GLOBAL"}) {
        s += set_element(list, 0, -1);
    }
    for (int i = 0; i < 3; ++i) {
        // One array holds the lists of all three computer players, 40 slots apiece, so their first
        // slots are 0, 40 and 80. The two settings below differ by player: 2, 3, 4 and 27, 28, 29.
        s += set_element("@M_com_sute#@GLOBAL", 40 * i, -1);
        s += set_element("@com_tuyosa#@GLOBAL", i, 2 + i);
        s += set_element("@com_lvl#@GLOBAL", i, 27 + i);
    }
    // The calls follow the order of a real game, as each uses what the one before left in the
    // table: wall, seats, hands, dora, then the draw and the discard. The drawn tile and the
    // chosen slot stay on the stack, so debugout 4 takes the label, the tiles left, the slot and
    // the tile.
    s += "    push 4\n    set.pop @M_maj_mode\n"
         "    sys.void maj_build_wall 0\n    sys.void maj_set_seats 0\n"
         "    sys.void maj_deal_by_luck 0\n    sys.void maj_deal_player 0\n"
         "    sys.void maj_flip_dora 0\n"
         "    push 0\n    sys.void maj_com_show_hand 1\n"
         "    push 0\n    sys maj_draw_com 1\n"
         "    push 0\n    sys maj_com_discard_slot 1\n"
         "    load @M_pi_tumo_nokori\n"
         "    spush \"com turn\"\n    sys.void debugout 4\n";
    // A pinfu hand won on the player's own draw: 234m 567p 234s 678s 99m.
    const int kHand[14] = {20, 30, 40, 90, 91, 150, 160, 170, 220, 230, 260, 270, 280, 240};
    // A tile is its suit times 100 plus its rank times 10 plus a digit that tells copies apart:
    // 150 is the 5 of the second suit, 90 and 91 are the pair of nines. The 240 stands last, out
    // of order; it completes 220 and 230, a two-sided wait, which pinfu needs.
    for (int i = 0; i < 14; ++i) {
        s += set_element("@M_my_pre_te#@GLOBAL", i, kHand[i]);
        s += set_element("@M_my_naki_flag#@GLOBAL", i, 0);
    }
    // An own draw without reach keeps the hand at exactly two yaku. The result of maj_evaluate
    // stays at the bottom of the stack; maj_export_result must run before the loads, since it
    // fills the variables they read. With the label, that makes the eight values for debugout.
    s += "    push 1\n    set.pop @M_my_kaze\n    push 1\n    set.pop @O_is_tumo\n"
         "    push 0\n    set.pop @M_my_is_reach\n"
         "    push 3\n    sys maj_evaluate 1\n    sys.void maj_export_result 0\n"
         "    load @M_yaku_score\n    load @M_yaku_fu_total\n    load @M_yaku_han_total\n" +
         load_element("@M_yaku_no#@GLOBAL", 0) + load_element("@M_yaku_no#@GLOBAL", 1) +
         load_element("@M_yaku_no#@GLOBAL", 2) +
         "    spush \"win\"\n    sys.void debugout 8\n"
         "    sys.void system_end 0\n    ret\n";
    return s;
}

void make_game(GameRunner& g, const std::string& source) {
    g.write("fastdata/tovrel.env", kEnv);
    g.pack("fastdata");
    g.script("start", source);
    g.pack("scenario");
}

// The search goes on one character after each match, so overlapping matches would count too.
int count_of(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

TEST(Mahjong, AGameDealsPlaysAComputerTurnAndScoresAWin) {
    GameRunner g;
    make_game(g, table_game());
    RunResult r = g.run({"--headless", "--log", g.log_path().string(), g.game().string()});
    EXPECT_EQ(r.status, 0) << r.err;
    // The first sscanf reads from the very start of the log, so a box or any other line before the
    // computer's turn makes it fail.
    std::string log = read_file(g.log_path());
    int tile = 0;
    int slot = 0;
    int left = 0;
    // debugout writes its arguments from the last pushed back.
    ASSERT_EQ(std::sscanf(log.c_str(), "debug com turn %d %d %d", &left, &slot, &tile), 3) << log;
    // The middle term takes out the rank digit, which may not be 0: 240 gives 4 and passes, while
    // 205 would give 0 and fail.
    EXPECT_TRUE(tile >= 10 && tile < 380 && tile % 100 / 10 != 0) << tile;
    EXPECT_TRUE(slot >= 0 && slot < 13) << "a first discard comes from the hand";
    EXPECT_EQ(left, 70);
    // 平和 (37) and 自摸 (41), 2 han, 20 fu, 13 units both as the result and exported.
    EXPECT_NE(log.find("debug win -1 41 37 2 20 13 13 \n"), std::string::npos) << log;
    // A box would appear for any variable the engine could not find, so its absence shows that the
    // declarations cover all that these calls use.
    EXPECT_EQ(log.find("box "), std::string::npos) << log;
}

TEST(Mahjong, UndeclaredVariablesEachGetTheirBoxOnEveryCall) {
    GameRunner g;
    make_game(g, ".entry $main@GLOBAL\n.function $init@GLOBAL\n    ret\n"
                 ".function $main@GLOBAL\n"
                 "    sys maj_build_wall 0\n    sys maj_draw 0\n"
                 "    spush \"answers\"\n    sys.void debugout 3\n"
                 "    sys.void system_end 0\n    ret\n");
    RunResult r = g.run({"--headless", "--log", g.log_path().string(), g.game().string()});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string log = read_file(g.log_path());
    // The eleven result variables are left out because these two calls do not look them up. Each
    // of the others is missed once by maj_build_wall and once by maj_draw, hence the factor of two
    // below.
    int imported = static_cast<int>(mahjong::table_var_layouts().size()) - 11; // not the results
    EXPECT_EQ(count_of(log, "が発見できませんでした"), 2 * imported);
    EXPECT_NE(log.find("box error item[@M_maj_mode@GLOBAL]が発見できませんでした"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("box error item[#kuitan@CONFIG]が発見できませんでした"), std::string::npos);
    int built = -1;
    int drawn = -1;
    // Here the boxes come first in the log, so the line has to be searched for. It gives the drawn
    // tile before the result of the wall, as the later push is written first.
    size_t at = log.find("debug answers ");
    ASSERT_NE(at, std::string::npos) << log;
    ASSERT_EQ(std::sscanf(log.c_str() + at, "debug answers %d %d", &drawn, &built), 2);
    EXPECT_EQ(built, 0);
    EXPECT_TRUE(drawn >= 10 && drawn < 380) << "the engine's own copies go on: mode 4";
}

} // namespace
} // namespace tovrel::test
