/*
 * Reads picture files of four formats, told apart by their first bytes, and writes files so that a
 * failure leaves the old one in place. An RCT picture may name a base picture, which is loaded by
 * the same route, with the same key, and merged into it. Failures come back as an empty result
 * with a text in error, but a base that cannot be found only prints a warning and the picture is
 * returned unmerged.
 */
#include "picture_files.h"

#include "base/cp932.h"
#include "graphics/bmp_reader.h"
#include "graphics/png_reader.h"
#include "graphics/rct_reader.h"
#include "storage/host_files.h"
#include "storage/write_paths.h"

#include <cstdio>
#include <cstring>
#include <system_error>

namespace fs = std::filesystem;

namespace tovrel::pic {

std::optional<std::vector<uint8_t>> read_whole_file(const fs::path& path) {
    FileHandle f = open_host_file(path, "rb");
    if (!f) {
        return std::nullopt;
    }
    std::vector<uint8_t> bytes(open_file_length(f.get()));
    // A short read counts as a failure, so callers never get part of a file. An empty file gives
    // an empty vector.
    if (std::fread(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) {
        return std::nullopt;
    }
    return bytes;
}

bool write_whole_file(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::path temp = path;
    // Appends to the whole name, so a.png becomes a.png.part in the same folder, and the rename
    // need not cross file systems.
    temp += ".part";
    // Made afresh: an OUT.part a stopped run left, or a link planted there, is
    // removed, never written through.
    FileHandle f = create_temp_file(temp, "wb");
    if (!f) {
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
    // Closing stands first so that it also happens after a failed write; with the operands
    // swapped, the file would still be open when it is removed.
    ok = close_synced(f) && ok;
    std::error_code ec;
    if (ok) {
        // The target changes only here, once all the bytes are written and the file is closed.
        fs::rename(temp, path, ec);
    }
    if (!ok || ec) {
        // Reusing ec loses the rename's error, which no longer matters because the result is
        // already false.
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

// Looks only at the leading bytes and not at the file name. Sizes are tested first, so short or
// empty input ends up as Unknown. A match does not prove the rest is sound; the decoders check
// that.
FileFormat detect_format(const std::vector<uint8_t>& bytes) {
    static constexpr uint8_t png_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), png_signature, 8) == 0) {
        return FileFormat::Png;
    }
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
        return FileFormat::Bmp;
    }
    if (is_rct_signature(bytes.data(), bytes.size())) {
        return FileFormat::Rct;
    }
    if (is_rc8_signature(bytes.data(), bytes.size())) {
        return FileFormat::Rc8;
    }
    return FileFormat::Unknown;
}

const char* format_name(FileFormat format) {
    switch (format) {
    case FileFormat::Png:
        return "PNG";
    case FileFormat::Bmp:
        return "BMP";
    case FileFormat::Rct:
        return "RCT";
    case FileFormat::Rc8:
        return "RC8";
    case FileFormat::Unknown:
        break;
    }
    return "unknown";
}

namespace {

// Loads one picture and, through recursion, the chain of bases under it. depth is the number of
// bases followed so far, 0 for the file the caller asked for.
std::optional<LoadedPicture> load(const fs::path& path, const PictureKey& key, std::string& error,
                                  int depth) {
    std::optional<std::vector<uint8_t>> bytes = read_whole_file(path);
    if (!bytes) {
        error = path.string() + ": cannot read";
        return std::nullopt;
    }
    LoadedPicture out;
    out.format = detect_format(*bytes);
    const uint8_t* data = bytes->data();
    const size_t size = bytes->size();
    // PNG, BMP and RC8 are finished inside the switch; only RCT goes on below it, where the key
    // and the base matter.
    switch (out.format) {
    case FileFormat::Png: {
        TPngResult r = read_png(data, size, out.picture);
        if (r != TPngResult::Decoded) {
            error = path.string() + ": PNG error " + std::to_string(int(r));
            return std::nullopt;
        }
        return out;
    }
    case FileFormat::Bmp:
        if (!read_bmp(data, size, out.picture)) {
            error = path.string() + ": not a BMP of 8, 24 or 32 bits";
            return std::nullopt;
        }
        return out;
    case FileFormat::Rc8:
        if (read_rc8(data, size, out.picture.colour) != RctStatus::Decoded) {
            error = path.string() + ": damaged RC8 file";
            return std::nullopt;
        }
        return out;
    case FileFormat::Rct:
        break;
    case FileFormat::Unknown:
        error = path.string() + ": not a picture file";
        return std::nullopt;
    }
    RctStatus status = read_rct(data, size, key, out.rct, out.picture.colour);
    // Told apart from damage so that the user knows to try another password.
    if (status == RctStatus::WrongKey) {
        error = path.string() + ": scrambled with another password";
        return std::nullopt;
    }
    if (status != RctStatus::Decoded) {
        error = path.string() + ": damaged RCT file";
        return std::nullopt;
    }
    // Without a base name the picture is complete as decoded.
    if (out.rct.base_name.empty()) {
        return out;
    }
    const std::string base_utf8 = to_utf8_or_raw(out.rct.base_name);
    // The limit ends chains that loop: a picture naming itself is loaded at depths 0 to 8, and the
    // last load treats its base as not found. A bare file name has an empty parent path, so the
    // current folder is searched instead.
    std::optional<fs::path> base_path =
        depth < 8 ? find_in_folder(path.parent_path().empty() ? "." : path.parent_path(),
                                   out.rct.base_name, false)
                  : std::nullopt;
    if (!base_path) {
        std::fprintf(stderr,
                     "tovrel-pic: warning: base picture %s not found; its pixels stay "
                     "marked\n",
                     base_utf8.c_str());
        return out;
    }
    std::optional<LoadedPicture> base = load(*base_path, key, error, depth + 1);
    // A base that exists but cannot be decoded fails the whole load, unlike a missing one; error
    // already names the base file.
    if (!base) {
        return std::nullopt;
    }
    // The base has had its own base merged by now, so a chain is resolved from the bottom up.
    merge_difference(out.picture.colour, base->picture.colour);
    return out;
}

} // namespace

std::optional<LoadedPicture> load_picture_file(const fs::path& path, const PictureKey& key,
                                               std::string& error) {
    return load(path, key, error, 0);
}

} // namespace tovrel::pic
