// The quick save and quick load requests: the quick slot rotation, the
// failsafe questions and the boxes of a missing or damaged quick save.
#include "base/text_format.h"
#include "persist/save_slots.h"
#include "persist/system_request_step.h"
#include "platform/headless/headless_platform.h"
#include "storage/safe_file.h"
#include "support/temp_dir.h"
#include "vm/scheduler.h"
#include "vm/thread_list.h"

#include <gtest/gtest.h>
#include <map>

namespace tovrel::test {
namespace {

namespace fs = std::filesystem;

// Each test posts requests against a fresh save folder and an in-memory settings map, so the
// rotation number and the failsafe can be set beforehand and read back afterwards.
class QuickRequests : public ::testing::Test {
  protected:
    void SetUp() override {
        vm.persist = &p;
        reset_run_threads(vm);
        p.folders.write = dir / "savedata";
        p.folders.read = {p.folders.write};
        // A name missing from the map gives the fallback, as if the setting had never been stored.
        // Both hooks capture this, so they are valid only as long as the fixture.
        p.hooks.read_setting = [this](std::string_view name, int32_t fallback) {
            auto it = settings.find(std::string(name));
            return it == settings.end() ? fallback : it->second;
        };
        p.hooks.write_setting = [this](std::string_view name, int32_t value) {
            settings[std::string(name)] = value;
        };
    }
    // Clears the threads while vm.persist still points to a live object: p is declared after vm
    // and is therefore destroyed before it.
    void TearDown() override { vm.threads.clear(); }

    int request(int32_t code) {
        post_system_request(vm.requests, code, false);
        return run_system_request_step(vm, p);
    }
    // Gives an empty string when no box was shown, because back() on an empty list is undefined.
    std::string last_box() const {
        return platform.boxes().empty() ? "" : platform.boxes().back().text;
    }

    // The order matters: boxes is built from platform, storage from boxes, and vm from both
    // storage and boxes.
    TempDir dir;
    HeadlessPlatform platform{nullptr};
    MessageBoxes boxes{platform};
    Storage storage{boxes, dir.path()};
    Vm vm{storage, boxes};
    Persist p;
    std::map<std::string, int32_t> settings;
};

// QuickNum names the slot written last. A save moves on by one and wraps, so 7 is followed by 0.
TEST_F(QuickRequests, AQuickSaveWithQuickNum7WritesQuickFile0AndStoresIt) {
    settings["QuickNum"] = 7;
    // Set beforehand so that the check below proves the save clears it; the load then sets it
    // again.
    p.just_loaded = true;
    EXPECT_EQ(request(kRequestQuickSave), 0);
    EXPECT_EQ(settings["QuickNum"], 0);
    EXPECT_TRUE(fs::exists(p.folders.write / "tovrel_quick0.sav"));
    EXPECT_FALSE(p.just_loaded);
    EXPECT_EQ(last_box(), "クイックセーブしました");

    // The request only leaves the path in load_path and returns the scheduler's code for loading a
    // game.
    EXPECT_EQ(request(kRequestQuickLoad), kSchedulerLoadGame);
    EXPECT_EQ(p.load_path, p.folders.write / "tovrel_quick0.sav");
    EXPECT_TRUE(p.just_loaded);
}

TEST_F(QuickRequests, AQuickSaveThatCannotBeWrittenLeavesQuickNum) {
    settings["QuickNum"] = 2;
    // A plain file where the folder belongs makes the save fail whatever rights the user has.
    write_file(dir / "savedata", "not a folder");
    EXPECT_EQ(request(kRequestQuickSave), 0);
    // The number moves only after a successful write, so a quick load would still look for slot 2.
    EXPECT_EQ(settings["QuickNum"], 2);
    EXPECT_EQ(last_box(), "ファイルの書き込みでエラーが発生しました");
}

TEST_F(QuickRequests, QuickLoadAsksFirstAndNamesWhatIsWrong) {
    // The last file is given with its length, 16, because a string built from the bare literal
    // would stop before the closing zero byte, at 15.
    struct Case {
        std::optional<std::string> file; // none: no quick save
        int32_t failsafe;
        bool answer_no;
        int result;
        const char* box;
    } cases[] = {
        {std::nullopt, 0, false, 0, "クイックセーブされていません"},
        {"not a save", 0, false, 0, "ロードに失敗しました"},
        {std::string("TovrelSavV1.103\0", 16), 1, true, 0,
         "クイックロードします。よろしいですか？"},
    };
    for (const Case& c : cases) {
        fs::remove_all(p.folders.write);
        if (c.file) {
            write_file(p.folders.write / "tovrel_quick0.sav", *c.file);
        }
        settings["QuickloadFailsafe"] = c.failsafe;
        if (c.answer_no) {
            platform.queue_answer(BoxAnswer::No);
        }
        EXPECT_EQ(request(kRequestQuickLoad), c.result) << c.box;
        EXPECT_EQ(last_box(), c.box);
        EXPECT_FALSE(p.load_path);
    }
}

// The held request is not lost: once in_progress is 0, the second step carries it out without a
// new post. With no QuickNum stored, that save goes to slot 1.
TEST_F(QuickRequests, ARequestInProgressHoldsTheNextBackAndIsInterruptedOnce) {
    vm.requests.in_progress = kRequestSave;
    post_system_request(vm.requests, kRequestQuickSave, false);
    EXPECT_TRUE(vm.requests.interrupted);
    EXPECT_EQ(run_system_request_step(vm, p), 0);
    EXPECT_FALSE(vm.requests.interrupted);
    EXPECT_FALSE(fs::exists(p.folders.write / "tovrel_quick1.sav")) << "held while in progress";
    vm.requests.in_progress = 0;
    EXPECT_EQ(run_system_request_step(vm, p), 0);
    EXPECT_TRUE(fs::exists(p.folders.write / "tovrel_quick1.sav"));
}

} // namespace
} // namespace tovrel::test
