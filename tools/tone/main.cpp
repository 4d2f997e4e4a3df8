// tovrel-tone: writes a test tone as a WAV or Ogg Vorbis file.
#include "tone/tone.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr const char* kUsage =
    "usage: tovrel-tone OUT.wav|OUT.ogg [--ms MS] [--hz HZ] [--to HZ] [--rate HZ]\n"
    "                   [--channels 1|2] [--amp 0..1]\n"
    "Writes a sine tone (a sweep from --hz to --to) of MS milliseconds as 16-bit PCM\n"
    "WAV or Ogg Vorbis, by the name's extension. Stereo puts a fifth above on the right.\n";

bool number(const char* text, double& out) {
    std::string_view s(text);
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    std::string out = argv[1];
    tovrel::ToneSpec spec;
    bool to_given = false;
    for (int i = 2; i < argc; i += 2) {
        std::string_view opt = argv[i];
        double v = 0;
        if (i + 1 >= argc || !number(argv[i + 1], v)) {
            std::fprintf(stderr, "tovrel-tone: %s needs a number\n", argv[i]);
            return 2;
        }
        if (opt == "--ms") {
            spec.ms = static_cast<int32_t>(v);
        } else if (opt == "--hz") {
            spec.from_hz = v;
        } else if (opt == "--to") {
            spec.to_hz = v;
            to_given = true;
        } else if (opt == "--rate") {
            spec.rate = static_cast<int32_t>(v);
        } else if (opt == "--channels") {
            spec.channels = static_cast<int32_t>(v);
        } else if (opt == "--amp") {
            spec.amplitude = v;
        } else {
            std::fprintf(stderr, "tovrel-tone: unknown option %s\n%s", argv[i], kUsage);
            return 2;
        }
    }
    if (!to_given) {
        spec.to_hz = spec.from_hz;
    }
    if (spec.ms <= 0 || spec.rate < 1000 || spec.rate > 192000 || spec.channels < 1 ||
        spec.channels > 2 || spec.amplitude < 0 || spec.amplitude > 1) {
        std::fputs("tovrel-tone: --ms > 0, --rate 1000..192000, --channels 1|2, --amp 0..1\n",
                   stderr);
        return 2;
    }
    std::vector<int16_t> samples = tovrel::tone_samples(spec);
    std::vector<uint8_t> bytes = out.ends_with(".ogg")
                                     ? tovrel::ogg_vorbis_file(samples, spec.channels, spec.rate)
                                     : tovrel::pcm_wav_file(samples, spec.channels, spec.rate);
    std::FILE* f = std::fopen(out.c_str(), "wb");
    if (bytes.empty() || !f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() ||
        std::fclose(f) != 0) {
        std::fprintf(stderr, "tovrel-tone: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
