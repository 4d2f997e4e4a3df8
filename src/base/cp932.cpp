/*
 * Converts whole strings between code page 932 and UTF-8 with iconv. Each direction has a
 * converter per thread, which is reused from call to call and reset at the start of each run. A
 * failed open is remembered in the descriptor and makes each later run on that thread return
 * nothing.
 */
#include "base/cp932.h"

#include <cerrno>
#include <iconv.h>

namespace tovrel {
namespace {

// iconv descriptors carry shift state and may not be shared between threads;
// each thread keeps its own pair, opened on first use.
class Converter {
  public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != invalid()) {
            iconv_close(cd_);
        }
    }
    // A copy would close the same descriptor twice.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    std::optional<std::string> run(std::string_view in) {
        if (cd_ == invalid()) {
            return std::nullopt;
        }
        // Clears any state left by an earlier run, which may have stopped in the middle of its
        // input.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        // Only a first guess: a single-byte katakana takes 3 bytes in UTF-8, so 100 of them need
        // 300 where 158 are reserved.
        std::string out(in.size() * 3 / 2 + 8, '\0');
        char* src = const_cast<char*>(in.data());
        size_t src_left = in.size();
        size_t done = 0;
        while (src_left > 0) {
            char* dst = out.data() + done;
            size_t dst_left = out.size() - done;
            size_t r = iconv(cd_, &src, &src_left, &dst, &dst_left);
            // Saved before the resize, which can move the buffer. After E2BIG, iconv has advanced
            // src past what it converted, so the next turn continues there. Other errors, a
            // cut-off last character included, reject the whole input.
            done = out.size() - dst_left;
            if (r != static_cast<size_t>(-1)) {
                continue;
            }
            if (errno != E2BIG) {
                return std::nullopt;
            }
            out.resize(out.size() * 2);
        }
        out.resize(done);
        return out;
    }

  private:
    static iconv_t invalid() { return reinterpret_cast<iconv_t>(-1); }
    iconv_t cd_;
};

} // namespace

std::optional<std::string> cp932_to_utf8(std::string_view sjis) {
    thread_local Converter converter("UTF-8", "CP932");
    return converter.run(sjis);
}

std::optional<std::string> utf8_to_cp932(std::string_view utf8) {
    thread_local Converter converter("CP932", "UTF-8");
    return converter.run(utf8);
}

} // namespace tovrel
