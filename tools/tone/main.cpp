// tovrel-tone: writes a test tone as a WAV or Ogg Vorbis file.
#include "base/command_line.h"
#include "tone/tone.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

constexpr tovrel::OptionSpec kOptions[] = {
    {"ms", 0, "MS", "length in milliseconds (default 1000)"},
    {"hz", 0, "HZ", "frequency at the start (default 440)"},
    {"to", 0, "HZ", "frequency at the end (default: the start's, a steady tone)"},
    {"rate", 0, "HZ", "sample rate, 1000..192000 (default 44100)"},
    {"channels", 0, "1|2", "mono or stereo; stereo puts a fifth above on the right (default 2)"},
    {"amp", 0, "0..1", "amplitude as a share of full scale (default 0.5)"},
};

// The parser, the early exit and the usage errors in main share this object, so the option table
// and the help text reach them together.
const tovrel::ProgramHelp kHelp = {
    "tovrel-tone",
    "writes test tones as WAV or Ogg Vorbis files",
    "usage: tovrel-tone [options] OUT.wav|OUT.ogg\n"
    "Writes a sine tone (a sweep from --hz to --to) as 16-bit PCM WAV, or as Ogg\n"
    "Vorbis when the name ends in .ogg.\n",
    nullptr,
    kOptions,
    "tovrel-tone --ms 2000 --hz 220 --to 330 theme.ogg",
};

// Succeeds when the whole text is one number: "440" passes, while "440hz" stops at the h and fails
// the end check. Empty text fails through ec. from_chars ignores the locale, so the decimal
// separator is a point everywhere.
bool number(const std::string& text, double& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

} // namespace

int main(int argc, char** argv) {
    tovrel::ParsedCommandLine parsed = tovrel::parse_command_line(kHelp, argc, argv);
    if (parsed.outcome != tovrel::ParseOutcome::Run) {
        return tovrel::finish_without_running(kHelp, parsed);
    }
    const tovrel::CommandLine& line = parsed.line;
    if (line.operands.size() != 1) {
        return tovrel::usage_error(kHelp, "one output file is needed");
    }
    const std::string& out = line.operands[0];
    tovrel::ToneShape shape;
    // The default of to_hz can't show whether --to was given. Without this flag, --hz 220 alone
    // would sweep from 220 up to 440.
    bool to_given = false;
    for (const tovrel::CommandLine::Option& o : line.options) {
        double v = 0;
        if (!number(o.value, v)) {
            return tovrel::usage_error(kHelp, "--" + o.name + " needs a number");
        }
        // The casts for ms, rate and channels drop any fraction, so --channels 1.9 becomes 1
        // before the range check sees it.
        if (o.name == "ms") {
            shape.ms = static_cast<int32_t>(v);
        } else if (o.name == "hz") {
            shape.from_hz = v;
        } else if (o.name == "to") {
            shape.to_hz = v;
            to_given = true;
        } else if (o.name == "rate") {
            shape.rate = static_cast<int32_t>(v);
        } else if (o.name == "channels") {
            shape.channels = static_cast<int32_t>(v);
        } else if (o.name == "amp") {
            shape.amplitude = v;
        }
    }
    // Waits until the loop is done, so --hz and --to may come in either order.
    if (!to_given) {
        shape.to_hz = shape.from_hz;
    }
    // Later code divides by the rate and by the channel count, so both must be above zero from
    // here on.
    if (shape.ms <= 0 || shape.rate < 1000 || shape.rate > 192000 || shape.channels < 1 ||
        shape.channels > 2 || shape.amplitude < 0 || shape.amplitude > 1) {
        return tovrel::usage_error(kHelp,
                                   "--ms > 0, --rate 1000..192000, --channels 1|2, --amp 0..1");
    }
    std::vector<int16_t> samples = tovrel::tone_samples(shape);
    // The match is case-sensitive: a name ending in .OGG gets WAV data.
    std::vector<uint8_t> bytes = out.ends_with(".ogg")
                                     ? tovrel::ogg_vorbis_file(samples, shape.channels, shape.rate)
                                     : tovrel::pcm_wav_file(samples, shape.channels, shape.rate);
    std::FILE* f = std::fopen(out.c_str(), "wb");
    // Empty bytes mean the encoder refused the settings. fclose belongs to the test because
    // buffered data may reach the disk only then, and a write error can first show up there.
    if (bytes.empty() || !f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() ||
        std::fclose(f) != 0) {
        std::fprintf(stderr, "tovrel-tone: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
