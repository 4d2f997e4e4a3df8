/*
 * Starts the main menu on a headless platform from an environment text, then checks the menu bar,
 * the skip modes and the requests that commands and keys leave pending. MenuRun sets the
 * environment and the run mode before start_main_menu, because the items depend on both.
 * Afterwards run_menu_command, function_key and menu_window_handler work on the same Runtime, and
 * the tests read their effect there or in the platform's bar. The last test covers which HELP_FILE
 * values give something to open.
 */
#include "platform/headless/headless_platform.h"
#include "shell/help_file.h"
#include "shell/menu_commands.h"
#include "shell/menu_state.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace tovrel::test {
namespace {

struct MenuRun {
    explicit MenuRun(const std::string& env, int32_t run_mode = kRunModeProduct) {
        rt.env = parse_env(env);
        rt.shell.run_mode = run_mode;
        start_main_menu(rt);
    }
    // Looks only at the items directly under each menu, and the first match in bar order wins.
    // Null means that no item has the id, which is how the tests see that an item was removed.
    const MenuItemView* item(int32_t id) const {
        for (const MenuView& m : platform.menu_bar().menus) {
            for (const MenuItemView& i : m.items) {
                if (i.id == id) {
                    return &i;
                }
            }
        }
        return nullptr;
    }
    // Members are built in the order of declaration, so the platform has to stand before the
    // runtime that is constructed from it.
    HeadlessPlatform platform{nullptr};
    Runtime rt{platform};
};

TEST(MainMenu, EachResourceHoldsItsOwnItems) {
    struct Case {
        const char* env;
        const char* resource;
        std::vector<int32_t> present, absent;
    };
    // The four middle rows set two switches each to fix their order of precedence: LUMAMENU wins
    // over BEXMENU, BEXMENU over QORMENU, QORMENU over NOCONFIG, and NOCONFIG over USEEXTRASETUP.
    const Case cases[] = {
        {"", "TOVREL_MAIN", {40008, 40011, 40012, 40001}, {40015, 40042, 40030, 40050, 40045}},
        {"LUMAMENU 1\nBEXMENU 1\n", "TOVREL_MAIN_LUMA", {40015}, {40008}},
        {"BEXMENU 1\nQORMENU 1\n", "TOVREL_MAIN_BEX", {40042, 40030}, {40028}},
        {"QORMENU 1\nNOCONFIG 1\n", "TOVREL_MAIN_QOR", {40045, 40046, 40047, 40048}, {40011}},
        {"NOCONFIG 1\nUSEEXTRASETUP 1\n", "TOVREL_MAIN_NOCONFIG", {40030}, {40050}},
        {"USEEXTRASETUP 1\n", "TOVREL_MAIN_EXTRAMENU", {40050}, {40030}},
    };
    for (const Case& c : cases) {
        MenuRun run(c.env);
        EXPECT_STREQ(menu_resource_name(run.rt.shell.menu.variant), c.resource) << c.env;
        for (int32_t id : c.present) {
            EXPECT_NE(run.item(id), nullptr) << c.resource << " " << id;
        }
        for (int32_t id : c.absent) {
            EXPECT_EQ(run.item(id), nullptr) << c.resource << " " << id;
        }
    }
}

TEST(MainMenu, StartUpRemovesAndGreysByTheSettings) {
    MenuRun plain("");
    EXPECT_EQ(plain.item(40028), nullptr) << "HELP_FILE none";
    EXPECT_EQ(plain.item(40037), nullptr) << "product mode";
    EXPECT_EQ(plain.item(40039), nullptr) << "JOYUSE 0";
    EXPECT_EQ(plain.item(40049), nullptr) << "WIDEMODEMENU 0";
    EXPECT_EQ(plain.item(40040), nullptr) << "movies never failed";
    // The assertion ends the test here if the item is absent, since the next line dereferences the
    // pointer.
    ASSERT_NE(plain.item(40014), nullptr);
    EXPECT_EQ(plain.item(40014)->text, "オートプレイ(F6)");
    EXPECT_EQ(plain.item(40001)->text, "終了(X)") << "the mnemonic shows as its letter";

    // This run turns the settings the other way and uses debug mode, so the first four items
    // missing above must now be there.
    MenuRun set("HELP_FILE help.html\nLOADSAVEDISABLE 1\nFNDISABLE 1\nCAPTUREDISABLE 1\n"
                "WIDEMODEMENU 1\nJOYUSE 1\nNOSAVEAS 1\n",
                kRunModeDebug);
    EXPECT_NE(set.item(40028), nullptr);
    EXPECT_NE(set.item(40037), nullptr);
    EXPECT_NE(set.item(40039), nullptr);
    EXPECT_NE(set.item(40049), nullptr);
    // The disabling settings act in two ways: these five items are removed altogether, while the
    // three in the next loop stay in the bar but are greyed.
    for (int32_t id : {40014, 40013, 40008, 40011, 40012}) {
        EXPECT_EQ(set.item(id), nullptr) << id;
    }
    for (int32_t id : {40009, 40010, 40007}) {
        ASSERT_NE(set.item(id), nullptr) << id;
        EXPECT_FALSE(set.item(id)->enabled) << id;
    }
    EXPECT_TRUE(set.item(40001)->enabled);
}

TEST(MainMenu, TheRefreshChecksAndGreysFromTheRuntime) {
    MenuRun run("QORMENU 1\n");
    // The flag is set directly in the scheduler before any command runs. By the time the two
    // commands return, the bar must show it: 40048 is enabled, while 40047 stays grey.
    run.rt.vm.sched.skip.next_choice = true;
    run_menu_command(run.rt, 40020);
    run_menu_command(run.rt, 40026);
    EXPECT_TRUE(run.item(40048)->enabled);
    EXPECT_FALSE(run.item(40047)->enabled);
    EXPECT_TRUE(run.item(40020)->checked);
    EXPECT_FALSE(run.item(40018)->checked);
    EXPECT_TRUE(run.item(40026)->checked);
    EXPECT_TRUE(run.item(40003)->checked) << "windowed";
    EXPECT_FALSE(run.item(40002)->checked);
    EXPECT_EQ(run.rt.shell.window.nanido, 2);
    EXPECT_EQ(run.rt.shell.window.game_speed, 3);
}

TEST(MainMenu, FunctionKeysPostTheirRequestsAndBexRemapsThem) {
    struct Case {
        const char* env;
        int32_t vk;
        bool alt;
        int32_t request;
    };
    // 112 is the virtual key code of F1, so F1 + 1 is F2 and F1 + 8 is F9.
    constexpr int32_t F1 = 112;
    // The rows repeat a key under different settings. F9 posts nothing by default, the
    // configuration with NOCONFIG, nothing once FNDISABLE is added, and the previous choice under
    // BEXMENU. Alt turns F2 and F3 into the save-as and load-by-name requests, and the last two
    // rows expect nothing for them.
    const Case cases[] = {
        {"", F1 + 1, false, kRequestSave},
        {"", F1 + 2, false, kRequestLoad},
        {"", F1 + 11, false, kRequestHelp},
        {"", F1 + 8, false, 0},
        {"NOCONFIG 1\n", F1 + 8, false, kRequestConfiguration},
        {"FNDISABLE 1\nNOCONFIG 1\n", F1 + 8, false, 0},
        {"BEXMENU 1\n", F1 + 8, false, kRequestPreviousChoice},
        {"BEXMENU 1\nNOCONFIG 1\n", F1 + 2, false, kRequestConfiguration},
        {"BEXMENU 1\n", F1 + 2, false, 0},
        {"BEXMENU 1\n", F1, false, kRequestHelp},
        {"BEXMENU 1\n", F1 + 4, false, kRequestLoad},
        {"BEXMENU 1\n", F1 + 11, false, 0},
        {"", F1 + 1, true, kRequestSaveAs},
        {"", F1 + 2, true, kRequestLoadByName},
        {"QORMENU 1\n", F1 + 1, true, 0},
        {"NOSAVEAS 1\n", F1 + 2, true, 0},
    };
    for (const Case& c : cases) {
        // A new run for each row keeps a pending request from carrying over into the next.
        MenuRun run(c.env);
        WindowMessage m;
        // Windows reports a key pressed together with Alt as a system key message, so Alt is
        // expressed by the message and not by a flag.
        m.message = c.alt ? kMsgSysKeyDown : kMsgKeyDown;
        m.wparam = c.vk;
        menu_window_handler(&run.rt, m);
        EXPECT_EQ(run.rt.vm.requests.pending, c.request) << c.env << " key " << c.vk;
    }
}

TEST(MainMenu, SkipKeysAndItemsSetTheModesUnlessFunctionKeysAreOff) {
    struct Case {
        const char* env;
        bool key;
        int32_t code;
        bool forced, read, auto_mode;
    };
    // 117, 118 and 119 are F6, F7 and F8. They set the same modes as the items 40014, 40013 and
    // 40008, and no row expects more than one mode. With FNDISABLE the two keys tried set none.
    const Case cases[] = {
        {"", true, 117, false, false, true},
        {"", true, 118, false, true, false},
        {"", true, 119, true, false, false},
        {"FNDISABLE 1\n", true, 117, false, false, false},
        {"FNDISABLE 1\n", true, 119, false, false, false},
        {"", false, 40014, false, false, true},
        {"", false, 40013, false, true, false},
        {"", false, 40008, true, false, false},
    };
    for (const Case& c : cases) {
        MenuRun run(c.env);
        if (c.key) {
            function_key(run.rt, c.code);
        } else {
            run_menu_command(run.rt, c.code);
        }
        const SkipState& s = run.rt.vm.sched.skip;
        EXPECT_EQ(s.forced, c.forced) << c.env << c.code;
        EXPECT_EQ(s.read, c.read) << c.env << c.code;
        EXPECT_EQ(s.auto_mode, c.auto_mode) << c.env << c.code;
    }
}

TEST(MainMenu, RequestsWhileInputIsLockedKeepOnlyTheScreenAndCloseCodes) {
    MenuRun run("IGNORESCREENMODE 1\n");
    run.rt.shell.input.locked = true;
    // A save or load command under the lock is dropped, not queued, so pending stays 0. The screen
    // command that follows still gets through.
    run_menu_command(run.rt, 40009);
    EXPECT_EQ(run.rt.vm.requests.pending, 0);
    run_menu_command(run.rt, 40002);
    EXPECT_EQ(run.rt.vm.requests.pending, kRequestFullScreen);
    run.rt.vm.requests.in_progress = kRequestLoad;
    // The lock is lifted and pending cleared, so the load already in progress is the one reason
    // left for refusing 40010.
    run.rt.shell.input.locked = false;
    run.rt.vm.requests.pending = 0;
    run_menu_command(run.rt, 40010);
    EXPECT_EQ(run.rt.vm.requests.pending, 0) << "load while a load runs";
}

TEST(HelpFile, OnlyAddressesAndDocumentsOfTheGameFolderOpen) {
    TempDir game;
    game.write("help/index.html", "<p>help</p>");
    // The script exists, so its refusal comes from the kind of file. The row with missing.html
    // covers a file that is not there.
    game.write("help/run.sh", "#!/bin/sh\n");
    TempDir outside;
    outside.write("other.html", "x");
    // Climbs one level out of the game folder and into the other one by name. The target was
    // written above, so its place is the reason for the refusal.
    std::string escape = "..\\" + outside.path().filename().string() + "\\other.html";
    struct Case {
        std::string value;
        std::optional<std::string> target;
    };
    // A web address comes back unchanged, while a document path has its backslashes turned and is
    // resolved to a canonical path. nullopt means there is nothing to open.
    const Case cases[] = {
        {"none", std::nullopt},
        {"NONE", std::nullopt},
        {"https://example.com/help", "https://example.com/help"},
        {"help\\index.html", std::filesystem::weakly_canonical(game / "help/index.html").string()},
        {"help\\run.sh", std::nullopt},
        {"help\\missing.html", std::nullopt},
        {escape, std::nullopt},
        {"file:///etc/passwd", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(help_target(game.path(), c.value), c.target) << c.value;
    }
}

} // namespace
} // namespace tovrel::test
