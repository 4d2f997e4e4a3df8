/*
 * Decides what the HELP_FILE setting may open and hands an accepted web address or document path
 * to the platform.
 */
#include "shell/help_file.h"

#include "base/cp932.h"
#include "base/sjis.h"

#include <algorithm>

namespace tovrel {

std::optional<std::string> help_target(const std::filesystem::path& game_folder,
                                       std::string_view help_file_sjis) {
    namespace fs = std::filesystem;
    if (help_file_sjis.empty() || sjis::equals_nocase(help_file_sjis, "none")) {
        return std::nullopt;
    }
    std::string name = to_utf8_or_raw(help_file_sjis);
    if (name.starts_with("http://") || name.starts_with("https://")) {
        return name;
    }
    // Done after the conversion to UTF-8, because in Shift-JIS the backslash byte can also be the
    // second half of a character.
    std::replace(name.begin(), name.end(), '\\', '/');
    constexpr std::string_view kDocuments[] = {".htm", ".html", ".txt", ".pdf"};
    bool document =
        std::any_of(std::begin(kDocuments), std::end(kDocuments),
                    [&](std::string_view e) { return sjis::ends_with_nocase(name, e); });
    std::error_code ec;
    fs::path root = fs::weakly_canonical(game_folder, ec);
    // Resolves links and ".." before the comparison below, so that "../a.txt" shows its real
    // place.
    fs::path file = fs::weakly_canonical(root / name, ec);
    if (!document || ec || !fs::is_regular_file(file, ec)) {
        return std::nullopt;
    }
    // The file is inside when its path begins with all components of root. Comparing components,
    // not text, keeps "/game2/a.txt" out of "/game".
    auto [end, rest] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    if (end != root.end()) {
        return std::nullopt;
    }
    return file.string();
}

void open_help_file(Runtime& rt) {
    if (std::optional<std::string> target =
            help_target(rt.storage.game_folder, env_string(rt.env, EnvText::HELP_FILE))) {
        rt.platform.open_url(*target);
    }
}

} // namespace tovrel
