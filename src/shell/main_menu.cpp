/*
 * Builds the main menu as plain data and answers questions about it. choose_menu_variant picks a
 * variant from the environment settings, menu_resource lists its six sections, and start-up or the
 * state refresh then marks items through their ids. Removing marks an item and leaves it in its
 * section; menu_bar_view skips such items when it makes the view to draw. Id 0 means a separator,
 * so no lookup matches it.
 */
#include "shell/main_menu.h"

namespace tovrel {
namespace {

MenuItem item(int32_t id, const char* text) {
    MenuItem i;
    i.id = id;
    i.text = text;
    return i;
}

MenuItem separator() {
    return MenuItem{};
}

MenuSection file_menu(MenuVariant v) {
    // Qor has no save or load by name and gets the quick save and load items instead.
    MenuSection s{"ファイル(&F)", {}};
    s.items.push_back(item(40009, "セーブ(&S)"));
    if (v != MenuVariant::Qor) {
        s.items.push_back(item(40011, "名前を付けてセーブ(&A)"));
    }
    s.items.push_back(item(40010, "ロード(&O)"));
    if (v != MenuVariant::Qor) {
        s.items.push_back(item(40012, "名前で指定してロード(&L)"));
    }
    if (v == MenuVariant::Qor) {
        s.items.push_back(separator());
        s.items.push_back(item(40045, "Qセーブ(&S)"));
        s.items.push_back(item(40046, "Qロード(&L)"));
    }
    s.items.push_back(separator());
    s.items.push_back(item(40007, "画面の保存(&T)..."));
    s.items.push_back(separator());
    s.items.push_back(item(40017, "タイトルへ戻る(&B)"));
    s.items.push_back(item(40001, "終了(&X)"));
    return s;
}

MenuSection screen_menu() {
    return {"画面(&D)",
            {item(40002, "フルスクリーン(&F)"), item(40003, "ウインドウ(&W)"),
             item(40049, "ワイドモード(&M)"), separator(), item(40029, "常に手前に表示(&T)"),
             item(40034, "スクリーン詳細設定(&O)...")}};
}

MenuSection settings_menu(MenuVariant v) {
    MenuSection s{"設定(&C)",
                  {item(40005, "スピード設定(&P)..."), item(40006, "サウンド設定(&V)..."),
                   item(40038, "音声個別設定(&C)..."), item(40035, "フォント設定(&F)..."),
                   separator(), item(40039, "ジョイスティック使用(&J)"),
                   item(40040, "ムービーを禁止(&M)")}};
    // At most one of these blocks applies, as each tests for a different variant.
    if (v == MenuVariant::NoConfig) {
        s.items.push_back(separator());
        s.items.push_back(item(40030, "設定(F9)"));
    }
    if (v == MenuVariant::Bex) {
        s.items.push_back(separator());
        s.items.push_back(item(40030, "コンフィグ"));
    }
    if (v == MenuVariant::ExtraMenu) {
        s.items.push_back(separator());
        s.items.push_back(item(40050, "拡張設定(&E)"));
    }
    return s;
}

MenuSection play_menu(MenuVariant v) {
    MenuSection s{"再生(&P)", {item(40014, "オートプレイ(F6)"), item(40013, "既読スキップ(F7)")}};
    // F8 shows the backlog in Luma and forces skipping elsewhere; function_key makes the same
    // distinction.
    s.items.push_back(v == MenuVariant::Luma ? item(40015, "バックログ(F8)")
                                             : item(40008, "強制スキップ(F8)"));
    s.items.push_back(separator());
    s.items.push_back(item(40047, "前の選択に戻る(&P)"));
    s.items.push_back(item(40048, "次の選択に飛ぶ(&N)"));
    return s;
}

// The mahjong mode's difficulty and game speed.
MenuSection mahjong_menu() {
    // run_menu_command subtracts 40018 or 40023 to get the level or the speed, so both runs of ids
    // must stay consecutive and in this order.
    return {"麻雀(&J)",
            {item(40018, "普通"), item(40019, "強い"), item(40020, "とても強い"),
             item(40021, "達人"), item(40022, "新宿歌舞伎町"), separator(), item(40023, "ゆっくり"),
             item(40024, "普通の速さ"), item(40025, "速い"), item(40026, "瞬時")}};
}

MenuSection help_menu(MenuVariant v) {
    return {"ヘルプ(&H)",
            {v == MenuVariant::Bex ? item(40042, "ヘルプ(&H)") : item(40028, "ヘルプ(&H)"),
             item(40041, "ユーザーサポート(&U)..."), item(40037, "エラーログを開く(&E)"),
             separator(), item(40004, "バージョン情報(&A)...")}};
}

} // namespace

const char* menu_resource_name(MenuVariant v) {
    switch (v) {
    case MenuVariant::Main:
        return "TOVREL_MAIN";
    case MenuVariant::Luma:
        return "TOVREL_MAIN_LUMA";
    case MenuVariant::Bex:
        return "TOVREL_MAIN_BEX";
    case MenuVariant::Qor:
        return "TOVREL_MAIN_QOR";
    case MenuVariant::NoConfig:
        return "TOVREL_MAIN_NOCONFIG";
    case MenuVariant::ExtraMenu:
        return "TOVREL_MAIN_EXTRAMENU";
    }
    // Reached only by a value outside the enum.
    return "TOVREL_MAIN";
}

MenuVariant choose_menu_variant(const EnvSettings& env) {
    // The order is the precedence: with both BEXMENU and QORMENU set, Bex wins.
    if (env_int(env, EnvInt::LUMAMENU) != 0) {
        return MenuVariant::Luma;
    }
    if (env_int(env, EnvInt::BEXMENU) != 0) {
        return MenuVariant::Bex;
    }
    if (env_int(env, EnvInt::QORMENU) != 0) {
        return MenuVariant::Qor;
    }
    if (env_int(env, EnvInt::NOCONFIG) != 0) {
        return MenuVariant::NoConfig;
    }
    if (env_int(env, EnvInt::USEEXTRASETUP) != 0) {
        return MenuVariant::ExtraMenu;
    }
    return MenuVariant::Main;
}

std::vector<MenuSection> menu_resource(MenuVariant v) {
    return {file_menu(v), screen_menu(),  settings_menu(v),
            play_menu(v), mahjong_menu(), help_menu(v)};
}

MenuItem* find_menu_item(MainMenu& menu, int32_t id) {
    for (MenuSection& s : menu.sections) {
        for (MenuItem& i : s.items) {
            // Removed items are found too, unlike in present_item. The pointer leads into the
            // section's vector and is lost when that vector reallocates.
            if (i.id == id && id != 0) {
                return &i;
            }
        }
    }
    return nullptr;
}

namespace {

const MenuItem* present_item(const MainMenu& menu, int32_t id) {
    for (const MenuSection& s : menu.sections) {
        for (const MenuItem& i : s.items) {
            if (i.id == id && id != 0 && !i.removed) {
                return &i;
            }
        }
    }
    return nullptr;
}

} // namespace

bool menu_has(const MainMenu& menu, int32_t id) {
    return present_item(menu, id) != nullptr;
}

bool menu_item_enabled(const MainMenu& menu, int32_t id) {
    const MenuItem* i = present_item(menu, id);
    // greyed comes from start-up and disabled from the refresh; either is enough to block the
    // item.
    return i && !i->greyed && !i->disabled;
}

void remove_menu_item(MainMenu& menu, int32_t id) {
    if (MenuItem* i = find_menu_item(menu, id)) {
        i->removed = true;
    }
}

void grey_menu_item(MainMenu& menu, int32_t id) {
    if (MenuItem* i = find_menu_item(menu, id)) {
        i->greyed = true;
    }
}

void check_menu_item(MainMenu& menu, int32_t id, bool on) {
    if (MenuItem* i = find_menu_item(menu, id)) {
        i->checked = on;
    }
}

void enable_menu_item(MainMenu& menu, int32_t id, bool on) {
    if (MenuItem* i = find_menu_item(menu, id)) {
        // Leaves greyed alone, so the refresh cannot bring back an item that start-up greyed.
        i->disabled = !on;
    }
}

std::string menu_label(std::string_view text) {
    std::string out;
    for (size_t k = 0; k < text.size(); ++k) {
        // "(&F)" becomes "(F)", "&&" becomes "&", and an & at the very end stays. Going byte by
        // byte works because no byte of a multi-byte UTF-8 character equals &.
        if (text[k] == '&' && k + 1 < text.size()) {
            ++k;
        }
        out += text[k];
    }
    return out;
}

MenuBarView menu_bar_view(const MainMenu& menu) {
    MenuBarView bar;
    for (const MenuSection& s : menu.sections) {
        MenuView view;
        view.title = menu_label(s.title);
        for (const MenuItem& i : s.items) {
            if (i.removed) {
                continue;
            }
            // Drops a separator at the top or right after another. With 40007 removed from the
            // file menu, the separators around it meet and the second goes.
            if (i.id == 0 && (view.items.empty() || view.items.back().id == 0)) {
                continue;
            }
            view.items.push_back({i.id, menu_label(i.text), !i.greyed && !i.disabled, i.checked});
        }
        // Runs are already collapsed, so one pop is enough.
        if (!view.items.empty() && view.items.back().id == 0) {
            view.items.pop_back();
        }
        // A section with no items left loses its title too.
        if (!view.items.empty()) {
            bar.menus.push_back(std::move(view));
        }
    }
    return bar;
}

} // namespace tovrel
