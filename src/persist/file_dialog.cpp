/*
 * Runs the save and load file dialogs and settles the path that the player ends up with.
 * run_file_dialog fills a request, passes it to choose_save_path and anchors a relative answer to
 * the current dialog folder. For a save it also proposes a name made from the snapshot title and
 * the local time. The folder of a chosen file is stored in Persist, so the next dialog opens
 * there.
 */
#include "persist/file_dialog.h"

#include "base/cp932.h"
#include "base/sjis.h"
#include "base/text_format.h"

#include <cstdio>

namespace tovrel {
namespace fs = std::filesystem;

namespace {

struct Replacement {
    char from;
    const char* to; // UTF-8 of the full-width form
};

constexpr Replacement kReplacements[] = {
    {'\\', "￥"}, {'/', "／"}, {':', "："}, {',', "，"}, {';', "；"}, {'*', "＊"},
    {'?', "？"},  {'\'', "”"}, {'<', "＜"}, {'>', "＞"}, {'|', "｜"},
};

// The modulo gives the two-digit year, since tm_year counts from 1900: 124 becomes "24".
std::string two_digits(int v) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", v % 100);
    return text;
}

} // namespace

std::string proposed_save_name(std::string_view sjis_title, const std::tm& now) {
    std::string name(sjis_title);
    name += sjis_format("（%s年%s月%s日 %s時%s分）.sav", two_digits(now.tm_year).c_str(),
                        two_digits(now.tm_mon + 1).c_str(), two_digits(now.tm_mday).c_str(),
                        two_digits(now.tm_hour).c_str(), two_digits(now.tm_min).c_str());
    std::string out;
    // Steps by whole characters, because the second byte of a Shift-JIS character can equal an
    // ASCII one such as the backslash. Only one-byte characters are looked up.
    for (size_t i = 0; i < name.size();) {
        size_t n = sjis::char_length(name, i);
        const Replacement* r = nullptr;
        if (n == 1) {
            for (const Replacement& c : kReplacements) {
                if (c.from == name[i]) {
                    r = &c;
                }
            }
        }
        out += r ? sjis_text(r->to) : name.substr(i, n);
        i += n;
    }
    return out;
}

fs::path dialog_folder(const Persist& p) {
    if (!p.dialog_folder.empty()) {
        return p.dialog_folder;
    }
    // Where this game's saves are written, when they cannot go beside it.
    if (!p.folders.write.empty()) {
        return p.folders.write;
    }
    // With the error code, a failure does not throw: current_path is then empty and the result is
    // the relative "savedata".
    std::error_code ec;
    return fs::current_path(ec) / "savedata";
}

std::optional<fs::path> run_file_dialog(Vm& vm, Persist& p, bool save) {
    SaveDialogRequest request;
    request.title = save ? "データに名前を指定してセーブ" : "データの名前を指定してロード";
    request.filter_name = "ゲームデータ (*.sav)";
    request.filter_pattern = "*.sav";
    request.default_extension = "sav";
    request.folder = dialog_folder(p).string();
    request.open = !save;
    request.overwrite_prompt = save;
    if (save) {
        std::time_t t = std::time(nullptr);
        std::tm now{};
        localtime_r(&t, &now);
        request.file_name = to_utf8_or_raw(proposed_save_name(p.snapshot.title, now));
    }
    SavePathChoice chosen = choose_save_path(vm, request);
    if (chosen.kind != SavePathChoice::Kind::Chosen) {
        return std::nullopt;
    }
    fs::path path(chosen.path);
    // Must come before the remembered folder is replaced, as dialog_folder reads it.
    if (path.is_relative()) {
        path = dialog_folder(p) / path;
    }
    p.dialog_folder = path.parent_path();
    return path;
}

} // namespace tovrel
