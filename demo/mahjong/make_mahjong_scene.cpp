// make_mahjong_scene: what the sample game's mahjong scene has that is
// made, not written: the tile pictures and the script that declares the
// table's variables, with accessors for its arrays and the yaku names.
//
//     make_mahjong_scene OUT_DIR
//
// writes tiles.png (the 34 kinds of 32 x 44 side by side, then the back) and
// mahjong_table.tvs.
#include "graphics/picture_image.h"
#include "graphics/png_writer.h"
#include "mahjong/table_vars.h"
#include "mahjong/tiles.h"
#include "mahjong/yaku_names.h"
#include "storage/name_hash.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace tovrel;

namespace {

// Size of one tile in the strip. The offsets in paint_tile are fixed pixel counts fitted to 32 x
// 44, so a new size means going through them too.
constexpr int kTileW = 32;
constexpr int kTileH = 44;

struct Rgb {
    uint8_t r, g, b;
};

class Strip {
  public:
    // 35 places: 34 kinds and the back, 1120 pixels in all.
    Strip() : img_(make_picture_image(kTileW * 35, kTileH, false)) {}

    // Overwrites without blending, so the later of two boxes wins. It is clipped to the whole
    // strip and not to one tile; paint_tile has to stay inside its own 32 pixels.
    void box(int x, int y, int w, int h, Rgb c) {
        for (int yy = std::max(y, 0); yy < std::min(y + h, kTileH); ++yy) {
            for (int xx = std::max(x, 0); xx < std::min(x + w, img_.width); ++xx) {
                uint8_t* p = img_.row(yy) + 3 * xx;
                p[0] = c.b;
                p[1] = c.g;
                p[2] = c.r;
            }
        }
    }
    const PictureImage& image() const { return img_; }

  private:
    PictureImage img_;
};

// A face with a dark edge; numbers as pips in the suit's colour, winds as
// bars, dragons as a frame, a block or a cross.
void paint_tile(Strip& s, int index, int32_t kind) {
    int x0 = index * kTileW;
    // The tile is filled with the edge colour first; the face, 2 pixels smaller on each side,
    // leaves it showing as a border.
    s.box(x0, 0, kTileW, kTileH, {60, 50, 40});
    // Kind 0 stands for the back.
    if (kind == 0) {
        s.box(x0 + 2, 2, kTileW - 4, kTileH - 4, {40, 110, 170});
        return;
    }
    s.box(x0 + 2, 2, kTileW - 4, kTileH - 4, {250, 246, 230});
    constexpr Rgb kSuit[] = {{200, 30, 30}, {30, 60, 190}, {20, 140, 60}};
    if (mahjong::is_number_kind(kind)) {
        Rgb c = kSuit[mahjong::suit_of(kind)];
        int n = mahjong::number_of(kind);
        // Pips fill rows of three from the top left. The ninth has col 2 and row 2, so it covers x
        // 21 to 26 and y 30 to 37, still inside the face.
        for (int i = 0; i < n; ++i) {
            int col = i % 3;
            int row = i / 3;
            s.box(x0 + 5 + col * 8, 6 + row * 12, 6, 8, c);
        }
        return;
    }
    if (mahjong::is_wind(kind)) {
        // Kind 31 gets one bar and each following kind one more, up to four for 34.
        for (int i = 0; i <= kind - 31; ++i) {
            s.box(x0 + 6, 8 + i * 8, kTileW - 12, 4, {20, 20, 20});
        }
        return;
    }
    if (kind == 35) {
        s.box(x0 + 6, 8, kTileW - 12, kTileH - 16, {30, 60, 190});
        // Painting the face colour 3 pixels further in turns the blue block into a frame.
        s.box(x0 + 9, 11, kTileW - 18, kTileH - 22, {250, 246, 230});
    } else if (kind == 36) {
        s.box(x0 + 7, 9, kTileW - 14, kTileH - 18, {20, 140, 60});
    } else {
        s.box(x0 + 14, 7, 4, kTileH - 14, {200, 30, 30});
        s.box(x0 + 7, 19, kTileW - 14, 4, {200, 30, 30});
    }
}

// Names a variable by its hash in braces. A name that starts with '#' keeps that sigil and any
// other gets '@'. Callers add the type, such as ":int[1]".
std::string hash_ref(const char* name) {
    char text[32];
    std::snprintf(text, sizeof text, "{0x%08X}", name_hash(name));
    return std::string(name[0] == '#' ? "#" : "@") + text;
}

// The field name of a variable: its name without sigil, prefix and suffix.
std::string field_of(const char* name) {
    // The sigil has to go before the search, or a name that starts with '#' would be cut to
    // nothing. "@M_abc#x" becomes "M_abc#x", then "M_abc", then "abc". Without a '#' the whole
    // rest is kept.
    std::string n(name + 1);
    n = n.substr(0, n.find('#'));
    if (n.rfind("M_", 0) == 0) {
        n = n.substr(2);
    }
    return n;
}

// Builds one function that sets up all the variables, then a getter and a setter for each array.
// Both loops read the same layouts, so the accessors match what was declared.
std::string table_script() {
    std::string s = "; Made by make_mahjong_scene: the table's variables and their accessors.\n"
                    ".function $mj_declare@GLOBAL\n";
    for (const mahjong::TableVarLayout& layout : mahjong::table_var_layouts()) {
        // Capacity 0 marks a plain variable, which starts at 0; any other value is the length of
        // an int array.
        if (layout.capacity == 0) {
            s += "    push 0\n    set.pop " + hash_ref(layout.name) + "\n";
        } else {
            s += "    push " + std::to_string(layout.capacity) + "\n    sys int_array_create 1\n" +
                 "    iaset.pop " + hash_ref(layout.name) + ":int[]\n";
        }
    }
    s += "    push " + std::to_string(mahjong::kYakuNames.size()) +
         "\n    sys string_array_create 1\n    saset.pop @mj_yaku_names:str[]\n";
    for (size_t i = 0; i < mahjong::kYakuNames.size(); ++i) {
        // The value is pushed before the index, the same order as in the setters below. Names go
        // between the quotes as they are, so they must not contain a quote themselves.
        s += "    spush \"" + std::string(mahjong::kYakuNames[i]) + "\"\n    push " +
             std::to_string(i) + "\n    esset.pop @mj_yaku_names:str[1]\n";
    }
    s += "    ret\n";
    for (const mahjong::TableVarLayout& layout : mahjong::table_var_layouts()) {
        if (layout.capacity == 0) {
            continue;
        }
        std::string f = field_of(layout.name);
        std::string ref = hash_ref(layout.name);
        s += ".function $mj_get_" + f + "@GLOBAL\n    params i:int\n    load _i\n    eload " + ref +
             ":int[1]\n    ret\n";
        // The setter takes the index first, as the getter does, but loads the value first because
        // the store expects the index on top.
        s += ".function $mj_set_" + f + "@GLOBAL\n    params i:int v:int\n    load _v\n" +
             "    load _i\n    eset.pop " + ref + ":int[1]\n    ret\n";
    }
    return s;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_mahjong_scene OUT_DIR\n");
        return 2;
    }
    fs::path out(argv[1]);
    fs::create_directories(out);
    Strip strip;
    int index = 0;
    // The index moves on only for numbers that are kinds, so gaps in the numbering leave no gaps
    // in the strip. After 34 kinds it is 34, the place of the back.
    for (int32_t k = 1; k <= 37; ++k) {
        if (mahjong::is_kind(k)) {
            paint_tile(strip, index++, k);
        }
    }
    paint_tile(strip, index, 0);
    std::vector<uint8_t> png = write_png(strip.image());
    std::ofstream(out / "tiles.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    std::ofstream(out / "mahjong_table.tvs") << table_script();
    return png.empty() ? 1 : 0;
}
