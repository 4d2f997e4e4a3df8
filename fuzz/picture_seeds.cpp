// Writes small seed files for the picture fuzz targets: each format in its
// variants (scrambled with the key of "fuzz", difference, paletted, alpha).
#include "graphics/png_writer.h"
#include "graphics/rct_writer.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace tovrel;

namespace {

bool save(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the test so that the file is closed even after a short write; its
    // result also counts, because buffered bytes may fail only when flushed.
    return std::fclose(f) == 0 && ok;
}

// Fills whole rows, up to the stride, with values that hold for 7 bytes across and 3 rows down, so
// the picture repeats in both directions. Byte 14 of row 3 is (2 ^ 1) * 37 = 111; byte 49 of row 0
// is 7 * 37 = 259, which wraps to 3.
PictureImage sample(int32_t w, int32_t h, bool is8bit) {
    PictureImage p = make_picture_image(w, h, is8bit);
    for (int32_t y = 0; y < h; ++y) {
        for (uint32_t i = 0; i < p.stride; ++i) {
            p.row(y)[i] = uint8_t(((i / 7) ^ uint32_t(y / 3)) * 37);
        }
    }
    return p;
}

// Four little-endian words into a BMP header byte vector.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    // Lowest byte first. The vector must already reach at + 4, since nothing here grows it.
    for (int i = 0; i < 4; ++i) {
        b[at + i] = uint8_t(v >> (8 * i));
    }
}

std::vector<uint8_t> bmp(int32_t w, int32_t h, int bits) {
    // BMP rows are padded to a multiple of four bytes: 5 pixels take 8 bytes at 8 bits, 16 at 24
    // bits and 20 at 32 bits.
    const size_t stride = (size_t(w) * size_t(bits / 8) + 3) / 4 * 4;
    const size_t table = bits == 8 ? 1024 : 0;
    // A negative height marks rows stored top to bottom, so the size uses its absolute value while
    // the header keeps the sign. The 8-bit 5 by 3 file has 54 + 1024 + 8 * 3 = 1102 bytes.
    std::vector<uint8_t> b(54 + table + stride * size_t(h < 0 ? -h : h), 0x5A);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, uint32_t(b.size()));
    put32(b, 14, 40);
    put32(b, 18, uint32_t(w));
    put32(b, 22, uint32_t(h));
    // Two 16-bit fields in one word: one plane in the low half, the bit depth in the high half.
    put32(b, 26, 1 | (uint32_t(bits) << 16));
    // The zeros here and at 46 must be written out, because the vector starts filled with 0x5A.
    put32(b, 30, 0);
    put32(b, 46, 0);
    return b;
}

// The pipeline target's layout: the base's format (0: PNG), then the top
// picture and the base, each after a 16-bit length, then the transparency.
std::vector<uint8_t> pipeline(const std::vector<uint8_t>& top, const std::vector<uint8_t>& base,
                              const std::vector<uint8_t>& mask) {
    std::vector<uint8_t> out{0};
    for (const std::vector<uint8_t>* part : {&top, &base}) {
        // Two bytes of length limit each part to 65535 bytes. The mask needs none, as the target
        // takes whatever is left.
        out.push_back(uint8_t(part->size()));
        out.push_back(uint8_t(part->size() >> 8));
        out.insert(out.end(), part->begin(), part->end());
    }
    out.insert(out.end(), mask.begin(), mask.end());
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: picture_seeds DIR (writes DIR/fuzz_rct ... DIR/fuzz_png)\n", stderr);
        return 2;
    }
    const std::string dir = argv[1];
    for (const char* target :
         {"fuzz_rct", "fuzz_rc8", "fuzz_png", "fuzz_bmp", "fuzz_picture_pipeline"}) {
        std::filesystem::create_directories(dir + "/" + target);
    }
    PictureKey key;
    // The RCT target builds its second key from the same password, so the scrambled seed matches
    // it.
    set_picture_password(key, "fuzz");
    PictureImage colour = sample(19, 7, false);
    // Same size as the colour picture, because it also serves as its alpha.
    PictureImage grey = sample(19, 7, true);
    // The chain stops at the first seed that cannot be saved, and the later ones are then not
    // written.
    bool ok = save(dir + "/fuzz_rct/plain.rct", write_rct(colour, {})) &&
              save(dir + "/fuzz_rct/scrambled.rct", write_rct(colour, {&key, ""})) &&
              save(dir + "/fuzz_rct/difference.rct", write_rct(colour, {nullptr, "base.png"})) &&
              save(dir + "/fuzz_rc8/mask.rc8", write_rc8(grey)) &&
              save(dir + "/fuzz_png/rgb.png", write_png(colour)) &&
              save(dir + "/fuzz_png/rgba.png", write_png(colour, &grey)) &&
              save(dir + "/fuzz_png/paletted.png", write_png(grey)) &&
              save(dir + "/fuzz_png/grey.png", write_grey_png(grey)) &&
              save(dir + "/fuzz_bmp/8.bmp", bmp(5, 3, 8)) &&
              save(dir + "/fuzz_bmp/24.bmp", bmp(5, -3, 24)) &&
              save(dir + "/fuzz_bmp/32.bmp", bmp(5, 3, 32)) &&
              save(dir + "/fuzz_picture_pipeline/difference.bin",
                   pipeline(write_rct(colour, {nullptr, "base.png"}), write_png(colour),
                            write_rc8(grey)));
    if (!ok) {
        std::fputs("picture_seeds: cannot write the seeds\n", stderr);
        return 1;
    }
    return 0;
}
