// tovrel: runs a game folder. So far it sets up the game's resources the way
// start-up does (run mode from the update and fastdata groups, the env file,
// then the other groups in search order) and reports what it found.
#include "base/cp932.h"
#include "base/text_format.h"
#include "platform/headless/headless_platform.h"
#include "platform/message_boxes.h"
#include "storage/storage.h"

#include <cstdio>
#include <cstring>
#include <string>

using namespace tovrel;

namespace {

constexpr const char* kUsage = "usage: tovrel [--headless] [GAME_DIR]\n";

void report_groups(const Storage& storage) {
    for (const auto& group : storage.groups) {
        if (group->kind == GroupKind::Archive) {
            std::printf("  %-12s archive, %zu entries\n", to_utf8_or_raw(group->name).c_str(),
                        group->table.entries.size());
        } else {
            std::printf("  %-12s folder, %zu files\n", to_utf8_or_raw(group->name).c_str(),
                        group->index.entries.size());
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    std::filesystem::path game = ".";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts("tovrel 0.1.0");
            return 0;
        }
        if (std::strcmp(argv[i], "--headless") == 0) {
            continue;
        }
        if (argv[i][0] == '-') {
            std::fputs(kUsage, stderr);
            return 2;
        }
        game = argv[i];
    }

    HeadlessPlatform platform;
    MessageBoxes boxes(platform);
    boxes.caption = sjis_text("ＴＯＶＲＥＬ　スクリプトエンジン");
    Storage storage(boxes, std::filesystem::absolute(game));

    bool debug = false;
    for (const char* stem : {"update", "fastdata"}) {
        for (const std::string& name : group_family(stem)) {
            debug |= register_group(storage, name, false) == 0;
        }
    }
    if (!resource_exists(storage, "tovrel.env")) {
        fail_fatal(boxes, sjis_text("起動に必要なファイルが不足しています。"), -1);
    }
    for (const char* stem : {"scenario", "data", "slowdata"}) {
        for (const std::string& name : group_family(stem)) {
            register_group(storage, name, false);
        }
    }
    for (const char* stem : {"stream", "voice"}) {
        for (const std::string& name : group_family(stem)) {
            register_group(storage, name, true);
        }
    }

    std::printf("tovrel: %s, %s mode, %zu resource groups:\n", storage.game_folder.c_str(),
                debug ? "debug" : "product", storage.groups.size());
    report_groups(storage);
    std::puts("tovrel: the script engine is not part of this build yet; stopping after set-up");
    return 0;
}
