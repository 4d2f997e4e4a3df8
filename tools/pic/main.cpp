// tovrel-pic: makes RCT and RC8 pictures from PNG files, turns any picture the
// runtime reads back into PNG, and describes picture files.
#include "base/command_line.h"
#include "base/cp932.h"
#include "graphics/png_reader.h"
#include "graphics/png_writer.h"
#include "graphics/rct_writer.h"
#include "picture_files.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace fs = std::filesystem;
using namespace tovrel;
using namespace tovrel::pic;

namespace {

constexpr OptionSpec kOptions[] = {
    {"password", 0, "P", "the picture key's password (RCT pictures)"},
    {"base", 0, "BASE", "encode: an RCT of the differences from the picture BASE"},
    {"alpha", 0, nullptr, "encode: an RC8 of the PNG's transparency"},
};

constexpr ProgramHelp kHelp = {
    "tovrel-pic",
    "encodes and decodes pictures",
    "usage: tovrel-pic encode IN.png OUT.rct [--password=P] [--base=BASE]\n"
    "       tovrel-pic encode IN.png OUT.rc8 [--alpha]\n"
    "       tovrel-pic decode IN OUT.png [--password=P]\n"
    "       tovrel-pic info IN [--password=P]\n",
    "  encode  make an RCT (24-bit) or RC8 (8-bit) picture from a PNG\n"
    "  decode  turn any picture the runtime reads into a PNG\n"
    "  info    describe a picture file\n",
    kOptions,
    "tovrel-pic encode title.png game/data/title.rct",
    "The exit status is 0 on success, 1 when a file cannot be read, written or\n"
    "decoded, 2 for wrong arguments.\n",
};

// Returns the exit status 1 so that callers can report and leave in a single return statement.
int fail(const std::string& message) {
    std::fprintf(stderr, "tovrel-pic: %s\n", message.c_str());
    return 1;
}

// The command's arguments without the command word. The optionals keep an option that was not
// given apart from one given with an empty value.
struct Options {
    std::vector<std::string> files;
    std::optional<std::string> password;
    std::optional<std::string> base;
    bool alpha = false;
};

Options options_of(const CommandLine& line) {
    Options o;
    // Skips the command word, so there must be at least one operand; main checks that before
    // calling.
    o.files.assign(line.operands.begin() + 1, line.operands.end());
    if (line.has("password")) {
        o.password = line.value("password");
    }
    if (line.has("base")) {
        o.base = line.value("base");
    }
    o.alpha = line.has("alpha");
    return o;
}

// Passwords reach the runtime from scripts, in Shift-JIS.
PictureKey key_of(const Options& o) {
    // Without a password the key stays as constructed, and it is still passed to the loader, which
    // takes a key for every picture.
    PictureKey key;
    if (o.password) {
        set_picture_password(key, to_cp932_or_raw(*o.password));
    }
    return key;
}

// Compares without regard to case in the file name only: ext must be given in lower case with its
// dot, so ".rct" matches "TITLE.RCT".
bool has_extension(const fs::path& path, const char* ext) {
    std::string e = path.extension().string();
    for (char& c : e) {
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return e == ext;
}

// Reads and decodes a PNG; error is written only on failure, and then names the file.
std::optional<DecodedPicture> read_png_file(const fs::path& path, std::string& error) {
    std::optional<std::vector<uint8_t>> bytes = read_whole_file(path);
    if (!bytes) {
        error = path.string() + ": cannot read";
        return std::nullopt;
    }
    DecodedPicture d;
    TPngResult r = read_png(bytes->data(), bytes->size(), d);
    if (r != TPngResult::Decoded) {
        error = path.string() + ": PNG error " + std::to_string(int(r));
        return std::nullopt;
    }
    return d;
}

bool is_marker(const uint8_t* px) {
    return px[0] == kDifferenceMarker[0] && px[1] == kDifferenceMarker[1] &&
           px[2] == kDifferenceMarker[2];
}

// Pixels equal to the base become the marker; a pixel that already has the
// marker colour but differs from the base could not come back, so it is refused.
std::string mark_difference(PictureImage& picture, const PictureImage& base) {
    // The comparison below steps three bytes per pixel in both pictures, which an 8-bit base does
    // not have.
    if (base.is8bit) {
        return "the base picture must be 24-bit";
    }
    for (int32_t y = 0; y < picture.height; ++y) {
        for (int32_t x = 0; x < picture.width; ++x) {
            uint8_t* p = picture.row(y) + 3 * x;
            // The base may be smaller than the picture. With a base of 320 x 240, pixel 400,100
            // has nothing to equal, so it keeps its own colour and is refused only if that is the
            // marker.
            const bool inside = x < base.width && y < base.height;
            const uint8_t* b = inside ? base.row(y) + 3 * x : nullptr;
            if (inside && std::memcmp(p, b, 3) == 0) {
                // Works in place, so a refusal further on leaves the picture partly marked;
                // encode_rct then gives up without writing it.
                std::memcpy(p, kDifferenceMarker.data(), 3);
            } else if (is_marker(p)) {
                return "pixel " + std::to_string(x) + "," + std::to_string(y) +
                       " is pure red (the marker colour) where the base differs";
            }
        }
    }
    // An empty string means success.
    return {};
}

int encode_rct(const Options& o) {
    std::string error;
    std::optional<DecodedPicture> in = read_png_file(o.files[0], error);
    if (!in) {
        return fail(error);
    }
    PictureKey key = key_of(o);
    RctWriteOptions w;
    // The writer gets a pointer to the local key, which must live until write_rct returns; without
    // a password it gets null.
    w.key = o.password ? &key : nullptr;
    // Declared outside the block below so that it still exists when write_rct uses w, however w
    // holds the name.
    std::string base_name;
    if (o.base) {
        // The base is loaded with the same password. If it is itself a difference picture, loading
        // merges it first, so the comparison uses its full pixels as long as its own base is
        // found.
        std::optional<LoadedPicture> base = load_picture_file(*o.base, key, error);
        if (!base) {
            return fail(error);
        }
        std::string why = mark_difference(in->colour, base->picture.colour);
        if (!why.empty()) {
            return fail(why);
        }
        // Only the file name is stored, without its folder, because the loader looks for the base
        // beside the picture that names it.
        base_name = to_cp932_or_raw(fs::path(*o.base).filename().string());
        // The limit applies to the converted bytes, not to characters: 130 double-byte characters
        // take 260 bytes and are refused.
        if (base_name.size() > kMaxBaseNameLength) {
            return fail("the base picture's name is longer than 259 bytes");
        }
        w.base_name = base_name;
    }
    if (!write_whole_file(o.files[1], write_rct(in->colour, w))) {
        return fail(o.files[1] + ": cannot write");
    }
    return 0;
}

// Fills one 8-bit picture from either of two sources: the transparency of a decoded PNG, or the
// PNG's own 8-bit pixels.
int encode_rc8(const Options& o) {
    std::string error;
    PictureImage picture;
    if (o.alpha) {
        std::optional<DecodedPicture> in = read_png_file(o.files[0], error);
        if (!in) {
            return fail(error);
        }
        if (!in->alpha) {
            return fail(o.files[0] + ": has no transparency");
        }
        // Moved rather than copied, as the decoded PNG is not used again; its colours are dropped.
        picture = std::move(*in->alpha);
    } else {
        std::optional<std::vector<uint8_t>> bytes = read_whole_file(o.files[0]);
        if (!bytes) {
            return fail(o.files[0] + ": cannot read");
        }
        TPngResult r = read_png_indexed(bytes->data(), bytes->size(), picture);
        // Told apart from other PNG errors because the user can act on it, with another kind of
        // PNG or with --alpha.
        if (r == TPngResult::UnsupportedColourType) {
            return fail(o.files[0] + ": RC8 needs a paletted or grey PNG (or --alpha)");
        }
        if (r != TPngResult::Decoded) {
            return fail(o.files[0] + ": PNG error " + std::to_string(int(r)));
        }
    }
    if (!write_whole_file(o.files[1], write_rc8(picture))) {
        return fail(o.files[1] + ": cannot write");
    }
    return 0;
}

int encode(const Options& o) {
    if (o.files.size() != 2) {
        return usage_error(kHelp, "wrong operands or options for this command");
    }
    const fs::path out = o.files[1];
    // The output's extension chooses the format, and an option that does not suit it counts as a
    // usage error: "encode a.png b.rct --alpha" matches neither branch and exits with 2.
    if (has_extension(out, ".rct") && !o.alpha) {
        return encode_rct(o);
    }
    if (has_extension(out, ".rc8") && !o.password && !o.base) {
        return encode_rc8(o);
    }
    return usage_error(kHelp, "wrong operands or options for this command");
}

int decode(const Options& o) {
    if (o.files.size() != 2 || o.base || o.alpha) {
        return usage_error(kHelp, "wrong operands or options for this command");
    }
    std::string error;
    std::optional<LoadedPicture> in = load_picture_file(o.files[0], key_of(o), error);
    if (!in) {
        return fail(error);
    }
    const DecodedPicture& d = in->picture;
    std::vector<uint8_t> png = write_png(d.colour, d.alpha ? &*d.alpha : nullptr);
    // An empty result means the PNG could not be made; it shares the message for a failed write,
    // and no output file is touched.
    if (png.empty() || !write_whole_file(o.files[1], png)) {
        return fail(o.files[1] + ": cannot write");
    }
    return 0;
}

// Describes a file from as little as it can. RCT and RC8 need only their headers, so a scrambled
// RCT can be described without its password.
int info(const Options& o) {
    if (o.files.size() != 1 || o.base || o.alpha) {
        return usage_error(kHelp, "wrong operands or options for this command");
    }
    std::optional<std::vector<uint8_t>> bytes = read_whole_file(o.files[0]);
    if (!bytes) {
        return fail(o.files[0] + ": cannot read");
    }
    FileFormat format = detect_format(*bytes);
    std::printf("format: %s\n", format_name(format));
    if (format == FileFormat::Rct) {
        std::optional<RctHeader> h = parse_rct_header(bytes->data(), bytes->size());
        if (!h) {
            return fail(o.files[0] + ": damaged RCT header");
        }
        std::printf("size: %d x %d\nbits: 24\ndata: %u bytes\nscrambled: %s\n", h->width, h->height,
                    h->data_size, h->scrambled ? "yes" : "no");
        // The stored name is Shift-JIS, so it is converted for the terminal; ordinary pictures
        // have no such line.
        if (h->difference) {
            std::printf("base: %s\n", to_utf8_or_raw(h->base_name).c_str());
        }
        return 0;
    }
    if (format == FileFormat::Rc8) {
        std::optional<Rc8Header> h = parse_rc8_header(bytes->data(), bytes->size());
        if (!h) {
            return fail(o.files[0] + ": damaged RC8 header");
        }
        std::printf("size: %d x %d\nbits: 8\ndata: %u bytes\n", h->width, h->height, h->data_size);
        return 0;
    }
    // Other formats are decoded in full to learn their size and depth. An unrecognised file comes
    // here too: it prints "format: unknown" and then fails in the loader.
    std::string error;
    std::optional<LoadedPicture> in = load_picture_file(o.files[0], key_of(o), error);
    if (!in) {
        return fail(error);
    }
    const DecodedPicture& d = in->picture;
    std::printf("size: %d x %d\nbits: %d\ntransparency: %s\n", d.colour.width, d.colour.height,
                d.colour.is8bit ? 8 : 24, d.alpha ? "yes" : "no");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    ParsedCommandLine parsed = parse_command_line(kHelp, argc, argv);
    if (parsed.outcome != ParseOutcome::Run) {
        return finish_without_running(kHelp, parsed);
    }
    if (parsed.line.operands.empty()) {
        return usage_error(kHelp, "a command is needed (encode, decode or info)");
    }
    const std::string& command = parsed.line.operands[0];
    // Depends on the check for an empty operand list above, since options_of steps over the first
    // operand.
    Options o = options_of(parsed.line);
    if (command == "encode") {
        return encode(o);
    }
    if (command == "decode") {
        return decode(o);
    }
    if (command == "info") {
        return info(o);
    }
    return usage_error(kHelp, "unknown command " + command);
}
