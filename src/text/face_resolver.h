// Face names as scripts give them (Shift-JIS, as the Windows font mapper takes
// them) turned into font files through fontconfig, with the common Windows
// Japanese faces standing for free faces of matching metrics.
#pragma once

#include <future>
#include <map>
#include <string>
#include <string_view>

namespace tovrel {

struct FontFile {
    std::string path; // empty when fontconfig found nothing at all
    int index = 0;    // the face inside a collection file
};

// The best file for a family (UTF-8), a Japanese face when nothing has the
// family. Fontconfig reads its configuration on the first call of the process
// (about 9 ms), so start-up makes that call off the main thread. Safe on any thread.
FontFile match_font_family(const std::string& family);

class FaceResolver {
  public:
    FaceResolver() = default;
    FaceResolver(const FaceResolver&) = delete;
    FaceResolver& operator=(const FaceResolver&) = delete;

    // A family (UTF-8) that replaces the face wherever it is named (the
    // player's "FontFace.<face>" settings); consulted before the built-in table.
    void substitute(std::string face_utf8, std::string family_utf8);
    // The family that a face name stands for, before fontconfig matches it.
    std::string family_of(std::string_view face_sjis) const;
    // The best file for the face; the result of each name is kept.
    const FontFile& resolve(std::string_view face_sjis);
    // Makes the fonts of a file available under their family names to this
    // process only; false when fontconfig refused the file.
    bool add_font_file(const std::string& path);
    // After the font list changed: every name is matched afresh.
    void forget_matches() { resolved_.clear(); }
    // Fontconfig being configured on another thread: the first match waits
    // for it instead of reading the configuration a second time.
    void configured_by(std::shared_future<void> ready) { configured_ = std::move(ready); }

  private:
    void wait_configured() const {
        if (configured_.valid()) {
            configured_.wait();
        }
    }

    std::shared_future<void> configured_;
    std::map<std::string, std::string> substitutes_; // face (UTF-8) -> family
    std::map<std::string, FontFile, std::less<>> resolved_;
};

} // namespace tovrel
