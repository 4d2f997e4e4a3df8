// The faces of the ImGui layer hold every character the settings dialogs
// show, and take in characters outside their ranges when a text asks.
// Skips where Xvfb is not installed.
#include "platform/sdl/imgui_layer.h"
#include "support/xvfb_server.h"

#include <SDL2/SDL.h>
#include <cstdlib>
#include <gtest/gtest.h>

namespace tovrel::test {
namespace {

// The dialogs' captions, labels, fixed texts and buttons.
const char* const kDialogTexts[] = {
    "スピード設定",
    "画面効果",
    "文字表示",
    "オートモード",
    "CTRLキーのスキップ動作は既読のみ",
    "高速",
    "低速",
    "サウンド設定",
    "音楽",
    "音声",
    "効果音",
    "男性の音声をＯＦＦ",
    "女性の音声をＯＦＦ",
    "音楽をＯＦＦ",
    "効果音をOFF",
    "音声をＯＦＦ",
    "音声個別設定",
    "音声は全てOFF",
    "ＯＦＦにする音声をチェックしてください",
    "フォント選択",
    "フォント名",
    "文字サンプルです。１２３４",
    "コンフィグレーション",
    "システム",
    "スクリーン",
    "フォント",
    "選択肢後もスキップを継続",
    "クイックロード時に確認ダイアログを表示する",
    "クイックセーブ時に確認ダイアログを表示する",
    "次テキスト表示時に音声を停止する",
    "人物の場所に合わせて音声をパンニング",
    "音声再生中にBGM音量を下げる",
    "アンチエイリアス",
    "影付き",
    "縁取り",
    "太字",
    "スクリーン詳細設定",
    "標準(4:3優先)",
    "標準(16:10優先)",
    "標準(16:9優先)",
    "常に手前に表示",
    "全画面時に拡大する（パフォーマンスが低下します）",
    "ウインドウモード",
    "フルスクリーンモード",
    "終了時にウィンドウの位置を保存",
    "拡張設定",
    "ウインドウ色",
    "緑",
    "青",
    "深青",
    "パープル",
    "プラム",
    "茶",
    "深緑",
    "灰",
    "'」'(閉じ括弧) 直後に文章が続く場合ののキー待ち",
    "クリックを待つ",
    "クリックを待たない",
    "Ｈシーンの音声カット",
    "♂ボイスをカット",
    "♀ボイスをカット",
    "Ｈシーン（♂×♀）の動作",
    "Ｈシーン（♀×♀）の動作",
    "通常プレイ",
    "ダイジェスト・モード",
    "完全カット",
    "バージョン情報",
    "音声抜けをDialogBoxにて表示",
    "ログに記録",
    "画像抜けをDialogBoxにて表示",
    "音声再生の倍速化(16bit/Monoのみ)",
    "エラー行を自動で開く",
    "エディタ設定",
    "ユーザーサポート",
    "より新しいサポート情報は\n下記のホームページにてご確認ください。",
    "▼「」",
    "OK",
    "初期化",
    "ｷｬﾝｾﾙ",
    "データのロード",
    "データのセーブ",
    "キャンセル",
    "SPR(%d) PAGE(%d) EXTPAGE(%d) CACHE(%dM/%d%%)",
};

// Reads the UTF-8 character that starts at text[i] and moves i past it. The text must be well
// formed with at most three bytes a character, and i must stand on a first byte. The bytes E3 81
// 82 give 0x3000 + 0x40 + 0x02 = 0x3042.
uint32_t decode(const std::string& text, size_t& i) {
    // Goes through unsigned char because a plain char may be signed, and bytes from 0x80 up would
    // then widen to huge values.
    auto b = [&](size_t k) { return uint32_t(static_cast<unsigned char>(text[k])); };
    uint32_t c = b(i);
    if (c < 0x80) {
        i += 1;
        return c;
    }
    if (c < 0xE0) {
        // The index moves first, so the bytes after the lead are read backwards from it, here and
        // below.
        i += 2;
        return ((c & 0x1F) << 6) | (b(i - 1) & 0x3F);
    }
    i += 3;
    return ((c & 0x0F) << 12) | ((b(i - 2) & 0x3F) << 6) | (b(i - 1) & 0x3F);
}

class ImguiFaces : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!server_.start()) {
            // Leaves SetUp and skips the test body, but TearDown still runs; that is why it checks
            // the window and renderer for null.
            GTEST_SKIP() << "no Xvfb here";
        }
        // SDL reads both variables when its video part starts, so they must be set before
        // SDL_InitSubSystem.
        setenv("DISPLAY", server_.display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("faces", 0, 0, 320, 200, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window_, nullptr);
        // The software renderer needs no graphics hardware, which the virtual screen does not
        // offer.
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        ASSERT_NE(renderer_, nullptr);
        layer_ = ImguiLayer::create(window_, renderer_);
        ASSERT_NE(layer_, nullptr);
        layer_->draw_frame([] {});
    }
    void TearDown() override {
        // The layer was made from the window and the renderer, so it goes first; then the
        // renderer, its window and SDL's video part, in reverse order of creation.
        layer_.reset();
        if (renderer_) {
            SDL_DestroyRenderer(renderer_);
        }
        if (window_) {
            SDL_DestroyWindow(window_);
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // The characters of the text the faces lack after a dialog's frame at the
    // scale that asked for them.
    std::string missing(const std::string& text, float scale = 1.0f) {
        // The request must come before the frame, since the glyphs are checked only after that
        // frame has been drawn.
        layer_->want_glyphs(text);
        // The text is drawn unformatted because one of the dialog texts holds percent signs, which
        // a formatting call would take as arguments.
        layer_->draw_dialog_frame(MenuBarView{}, nullptr, 0, scale,
                                  [&] { ImGui::TextUnformatted(text.c_str()); });
        std::string lacking;
        for (size_t i = 0; i < text.size();) {
            // Keeps where the character began, so its whole byte sequence can be copied into the
            // result and a failure prints it readably.
            size_t start = i;
            uint32_t c = decode(text, i);
            // A line break moves the pen and has no glyph, so the text with two lines must not
            // count it as lacking.
            if (c != '\n' && !layer_->has_glyph(c)) {
                lacking += text.substr(start, i - start);
            }
        }
        return lacking;
    }

    // Declared first and so destroyed last, after TearDown has closed SDL's connection to this
    // display.
    XvfbServer server_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<ImguiLayer> layer_;
};

TEST_F(ImguiFaces, EveryDialogTextHasItsGlyphs) {
    // The hiragana 0x3042 stands for any Japanese face: without one, almost every text below would
    // fail because of the machine's fonts.
    if (!layer_->has_glyph(0x3042)) {
        GTEST_SKIP() << "no Japanese face installed";
    }
    // At the bar's size, and larger in an enlarged window with a face of its own.
    for (float scale : {1.0f, 2.0f}) {
        // One layer serves all texts and both scales, so glyphs asked for by earlier texts may
        // already be there for later ones.
        for (const char* text : kDialogTexts) {
            EXPECT_EQ(missing(text, scale), "") << text << " at " << scale;
        }
    }
}

TEST_F(ImguiFaces, ARareKanjiOfAGameTextIsAddedWhenAsked) {
    // Kanji outside the common ones the faces start with.
    const std::string rare = "躑躅鼈";
    if (!layer_->has_glyph(0x3042)) {
        GTEST_SKIP() << "no Japanese face installed";
    }
    // The loop has no step of its own because decode moves i. All three must be lacking at first,
    // or the check after it would pass without anything being added.
    for (size_t i = 0; i < rare.size();) {
        EXPECT_FALSE(layer_->has_glyph(decode(rare, i)));
    }
    EXPECT_EQ(missing(rare), "");
}

} // namespace
} // namespace tovrel::test
