// make_art: paints the sample game's pictures and writes them as PNG files,
// so the game's art is made from this source and no picture is committed.
//
//     make_art OUT_DIR
//
// writes title.png (the title screen), field.png (the walking scene's
// background) and chara.png (four walking frames of 64 x 96 side by side, with
// transparency).
#include "graphics/picture_image.h"
#include "graphics/png_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;
using namespace tovrel;

namespace {

// Components run from 0 to 255 but stay floats, so that blending loses nothing until the canvas is
// turned into bytes.
struct Colour {
    float r, g, b;
};

// Linear blend: t = 0 gives a and t = 1 gives b. From 16 to 250, t = 0.5 gives 133. t is not
// clamped, so callers keep it within 0 to 1.
Colour mix(Colour a, Colour b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Straight (not premultiplied) colour and opacity, painted over with coverage.
class Canvas {
  public:
    // Every pixel starts black at the given opacity: 1 for a full picture, 0 for a sheet whose
    // unpainted parts must stay transparent.
    Canvas(int w, int h, float opacity) : w_(w), h_(h), px_(size_t(w) * h, {0, 0, 0, opacity}) {}

    int width() const { return w_; }
    int height() const { return h_; }

    // Blends c over what is there. The colours are weighted by their opacities and divided by the
    // resulting one, so the black of an empty pixel never darkens a soft edge: red 200 at coverage
    // 0.5 on a transparent pixel gives opacity 0.5 and still red 200.
    void paint(int x, int y, Colour c, float coverage) {
        // Clipping happens here for every shape, which is why the drawing functions may run past
        // the picture's borders.
        if (x < 0 || y < 0 || x >= w_ || y >= h_ || coverage <= 0) {
            return;
        }
        Pixel& p = px_[size_t(y) * w_ + x];
        float a = std::min(coverage, 1.0f);
        float out = a + p.a * (1 - a);
        if (out > 0) {
            p.r = (c.r * a + p.r * p.a * (1 - a)) / out;
            p.g = (c.g * a + p.g * p.a * (1 - a)) / out;
            p.b = (c.b * a + p.b * p.a * (1 - a)) / out;
        }
        // The opacity is stored last because the three colour lines above still need the old
        // value.
        p.a = out;
    }

    // The colour picture, and the transparency picture (255 transparent) when asked.
    PictureImage colour() const {
        PictureImage img = make_picture_image(w_, h_, false);
        for (int y = 0; y < h_; ++y) {
            uint8_t* row = img.row(y);
            for (int x = 0; x < w_; ++x) {
                const Pixel& p = px_[size_t(y) * w_ + x];
                // Rows hold blue, green, red in that order. The opacity is left out here and goes
                // into transparency().
                row[x * 3] = to_byte(p.b);
                row[x * 3 + 1] = to_byte(p.g);
                row[x * 3 + 2] = to_byte(p.r);
            }
        }
        return img;
    }
    PictureImage transparency() const {
        PictureImage img = make_picture_image(w_, h_, true);
        for (int y = 0; y < h_; ++y) {
            for (int x = 0; x < w_; ++x) {
                // The scale is turned round: opacity 1 becomes 0 and opacity 0 becomes 255. The
                // walker's shadow at 0.35 gives 89, stored as 166.
                img.row(y)[x] = uint8_t(255 - to_byte(px_[size_t(y) * w_ + x].a * 255));
            }
        }
        return img;
    }

  private:
    struct Pixel {
        float r, g, b, a;
    };
    // The bounds are long because lround returns long and std::clamp wants a single type.
    static uint8_t to_byte(float v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); }

    int w_, h_;
    std::vector<Pixel> px_;
};

// Coverage of a shape whose signed distance (negative inside) is d: one pixel of soft edge.
float edge(float d) {
    // The edge itself (d = 0) gets 0.5. Half a pixel inside is full coverage, half a pixel outside
    // is none.
    return std::clamp(0.5f - d, 0.0f, 1.0f);
}

// Rows y0 to y1 - 1 are overwritten at full coverage. Dividing by the row count less one makes the
// last row exactly `bottom`: for 0 to 600, row 599 gives 599 / 599. The maximum with 1 avoids a
// division by zero for a single row.
void vertical_gradient(Canvas& c, int y0, int y1, Colour top, Colour bottom) {
    for (int y = y0; y < y1; ++y) {
        Colour col = mix(top, bottom, float(y - y0) / float(std::max(1, y1 - y0 - 1)));
        for (int x = 0; x < c.width(); ++x) {
            c.paint(x, y, col, 1);
        }
    }
}

void fill_rect(Canvas& c, int x0, int y0, int w, int h, Colour col, float opacity = 1) {
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            c.paint(x, y, col, opacity);
        }
    }
}

void fill_ellipse(Canvas& c, float cx, float cy, float rx, float ry, Colour col,
                  float opacity = 1) {
    // The box is a pixel larger on each side, to take in the soft edge and the fraction that int()
    // cuts off.
    for (int y = int(cy - ry) - 1; y <= int(cy + ry) + 1; ++y) {
        for (int x = int(cx - rx) - 1; x <= int(cx + rx) + 1; ++x) {
            float dx = (float(x) + 0.5f - cx) / rx, dy = (float(y) + 0.5f - cy) / ry;
            // The distance is measured in radii and scaled by the smaller one. That is exact for a
            // circle and an estimate for an ellipse: with radii 20 and 5, a point one pixel beyond
            // the long end gives 0.05 * 5 = 0.25, so long ends come out softer.
            float d = (std::sqrt(dx * dx + dy * dy) - 1) * std::min(rx, ry);
            c.paint(x, y, col, edge(d) * opacity);
        }
    }
}

// A line with round ends, r pixels from its centre line.
void thick_line(Canvas& c, float x0, float y0, float x1, float y1, float r, Colour col) {
    // The floor keeps a line whose ends coincide from dividing by zero; it is drawn as a dot of
    // radius r.
    float vx = x1 - x0, vy = y1 - y0, len2 = std::max(vx * vx + vy * vy, 1e-6f);
    for (int y = int(std::min(y0, y1) - r) - 1; y <= int(std::max(y0, y1) + r) + 1; ++y) {
        for (int x = int(std::min(x0, x1) - r) - 1; x <= int(std::max(x0, x1) + r) + 1; ++x) {
            float px = float(x) + 0.5f - x0, py = float(y) + 0.5f - y0;
            // t is the place on the centre line nearest to the pixel's middle. Clamping it to the
            // two ends is what makes them round.
            float t = std::clamp((px * vx + py * vy) / len2, 0.0f, 1.0f);
            float dx = px - t * vx, dy = py - t * vy;
            c.paint(x, y, col, edge(std::sqrt(dx * dx + dy * dy) - r));
        }
    }
}

// Everything below the curve y = base + amp * sin(x / period + phase).
void hills(Canvas& c, float base, float amp, float period, float phase, Colour col) {
    for (int x = 0; x < c.width(); ++x) {
        float top = base + amp * std::sin(float(x) / period + phase);
        for (int y = int(top); y < c.height(); ++y) {
            // The distance is taken from the curve to the middle of the pixel. With top = 440.3,
            // row 440 gets 0.7 and row 441 and those below get 1.
            c.paint(x, y, col, edge(top - float(y) - 0.5f));
        }
    }
}

// Block letters of 5 x 7 cells, enough for the game's words.
struct Glyph {
    char ch;
    // Rows run from top to bottom, and each needs five characters, since block_text reads all
    // five. '#' is a filled cell.
    std::array<std::string_view, 7> rows;
};
// Holds just the letters of the two title lines. Any other character is drawn as a blank, so new
// words may need new entries here.
constexpr Glyph kGlyphs[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###."}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
};

// A letter takes five cells and a gap of one, and the last gap is dropped. "TOVREL" at cell 16 is
// (6 * 6 - 1) * 16 = 560 pixels, which puts it at x = 120 when centred on 800. An empty text would
// give a negative width.
int text_width(std::string_view text, int cell) {
    return (int(text.size()) * 6 - 1) * cell;
}

// Letters with a drop shadow; the face runs from `top` to `bottom` colour downwards.
void block_text(Canvas& c, std::string_view text, int x, int y, int cell, Colour top,
                Colour bottom) {
    int shadow = std::max(2, cell / 3);
    // The whole shadow is drawn before any face, so one letter's shadow cannot fall on its
    // neighbour's face.
    for (int pass = 0; pass < 2; ++pass) {
        int ox = pass == 0 ? shadow : 0;
        for (size_t i = 0; i < text.size(); ++i) {
            const Glyph* g = std::find_if(std::begin(kGlyphs), std::end(kGlyphs),
                                          [&](const Glyph& gl) { return gl.ch == text[i]; });
            if (g == std::end(kGlyphs)) {
                continue; // a blank
            }
            for (int row = 0; row < 7; ++row) {
                // Row 0 gets `top` and row 6 gets `bottom` exactly.
                Colour face = mix(top, bottom, float(row) / 6);
                for (int col = 0; col < 5; ++col) {
                    if (g->rows[size_t(row)][size_t(col)] != '#') {
                        continue;
                    }
                    int cx = x + (int(i) * 6 + col) * cell + ox, cy = y + row * cell + ox;
                    if (pass == 0) {
                        fill_rect(c, cx, cy, cell, cell, {10, 8, 30}, 0.6f);
                    } else {
                        fill_rect(c, cx, cy, cell, cell, face);
                    }
                }
            }
        }
    }
}

// Small deterministic pseudo-random numbers for stars and grass.
struct Lcg {
    uint32_t state;
    // Gives a number from 0 to range - 1; range must not be 0. The state wraps at 32 bits, and the
    // lowest eight bits are dropped because in such a generator they repeat after short periods.
    uint32_t next(uint32_t range) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % range;
    }
};

// Painted from back to front: sky, stars, sun, three ranges of hills, then the words. Changing the
// order changes what hides what.
Canvas title_picture() {
    Canvas c(800, 600, 1);
    vertical_gradient(c, 0, 600, {16, 20, 70}, {250, 150, 90});
    // A fixed seed gives the same stars on every run. Each star draws x first and then y, so an
    // extra draw in between would move all later ones.
    Lcg rng{7};
    for (int i = 0; i < 90; ++i) {
        float x = float(rng.next(800)), y = float(rng.next(260));
        // Stars fade towards the horizon: opacity 1 at y = 0, and about 0.14 at the lowest
        // possible y of 259.
        fill_ellipse(c, x, y, 1.2f, 1.2f, {255, 250, 220}, 1 - y / 300);
    }
    fill_ellipse(c, 610, 430, 74, 74, {255, 236, 150});
    fill_ellipse(c, 610, 430, 96, 96, {255, 220, 140}, 0.25f);
    // Each range is lower and darker in the picture than the one before and covers its foot. This
    // first one also hides the lower part of the sun.
    hills(c, 440, 28, 70, 0.5f, {96, 64, 120});
    hills(c, 492, 22, 44, 2.0f, {36, 72, 48});
    hills(c, 548, 12, 30, 4.0f, {20, 44, 30});
    const std::string_view title = "TOVREL", subtitle = "SAMPLE GAME";
    block_text(c, title, (800 - text_width(title, 16)) / 2, 110, 16, {255, 240, 160},
               {240, 130, 40});
    block_text(c, subtitle, (800 - text_width(subtitle, 6)) / 2, 260, 6, {230, 240, 255},
               {170, 200, 240});
    return c;
}

// All measures scale with size, and ground is the y of the trunk's foot. For size 60 the trunk is
// 66 high and the crown comes down to 42 above the ground, so the crown must be painted second to
// cover the trunk's top.
void tree(Canvas& c, float x, float ground, float size) {
    fill_rect(c, int(x - size * 0.12f), int(ground - size * 1.1f), int(size * 0.24f),
              int(size * 1.1f), {90, 60, 35});
    fill_ellipse(c, x, ground - size * 1.3f, size * 0.7f, size * 0.6f, {40, 120, 50});
    fill_ellipse(c, x - size * 0.2f, ground - size * 1.45f, size * 0.4f, size * 0.35f,
                 {70, 150, 70});
}

Canvas field_picture() {
    Canvas c(800, 600, 1);
    vertical_gradient(c, 0, 380, {90, 150, 230}, {210, 232, 250});
    for (auto [x, y, s] : {std::array<float, 3>{140, 90, 1}, {520, 60, 1.4f}, {700, 150, 0.8f}}) {
        fill_ellipse(c, x, y, 60 * s, 20 * s, {255, 255, 255}, 0.9f);
        fill_ellipse(c, x + 30 * s, y - 12 * s, 36 * s, 22 * s, {255, 255, 255}, 0.9f);
    }
    // The crests lie between y = 342 and 378, above the meadow that starts at 380. The meadow then
    // paints over the rest of the hills and leaves a straight horizon.
    hills(c, 360, 18, 90, 1.0f, {120, 170, 110});
    vertical_gradient(c, 380, 600, {90, 170, 70}, {50, 120, 40});
    fill_rect(c, 0, 470, 800, 56, {210, 190, 140});
    fill_rect(c, 0, 470, 800, 4, {170, 150, 110});
    fill_rect(c, 0, 522, 800, 4, {170, 150, 110});
    Lcg rng{11};
    for (int i = 0; i < 400; ++i) {
        int x = int(rng.next(800)), y = 380 + int(rng.next(220));
        // Keeps grass off the path, which covers rows 470 to 525. A blade rises 5 pixels from its
        // foot, so the gap is wider than the path: a foot at 531 has its tip at 526. Skipped
        // blades have used their two numbers all the same.
        if (y < 466 || y > 530) {
            thick_line(c, float(x), float(y), float(x) + 1, float(y) - 5, 0.7f, {30, 90, 30});
        }
    }
    tree(c, 90, 440, 60);
    tree(c, 330, 430, 44);
    tree(c, 690, 450, 70);
    return c;
}

// One walking frame: legs and arms swing by `swing` (-1..1), the body bobs by `bob`.
void walker_frame(Canvas& c, int left, float swing, float bob) {
    // The figure stays within about 22 pixels of this centre. Painting is clipped to the sheet and
    // not to the frame, so anything beyond 32 would show in the neighbouring frame.
    float cx = float(left) + 32;
    fill_ellipse(c, cx, 90, 20, 5, {0, 0, 0}, 0.35f);
    const Colour skin{250, 210, 170}, shirt{200, 50, 60}, trousers{40, 50, 110};
    // Hips take the bob but feet stay at y = 86, so the legs stretch while the feet keep to the
    // ground. At swing 1 the feet are at cx + 6 and cx - 6, crossed over from the hips.
    thick_line(c, cx - 4, 60 + bob, cx - 4 + 10 * swing, 86, 3.5f, trousers);
    thick_line(c, cx + 4, 60 + bob, cx + 4 - 10 * swing, 86, 3.5f, trousers);
    // This arm is painted before the shirt and the other one after it, which puts one behind the
    // body and one in front.
    thick_line(c, cx - 10, 38 + bob, cx - 10 - 8 * swing, 58 + bob, 3, skin);
    fill_rect(c, int(cx) - 11, int(33 + bob), 22, 30, shirt);
    thick_line(c, cx + 10, 38 + bob, cx + 10 + 8 * swing, 58 + bob, 3, skin);
    fill_ellipse(c, cx, 20 + bob, 12, 12, skin);
    fill_ellipse(c, cx - 1, 13 + bob, 12.5f, 7, {70, 40, 25});
    fill_ellipse(c, cx + 6, 20 + bob, 1.6f, 1.6f, {30, 20, 20});
}

Canvas chara_sheet() {
    Canvas c(256, 96, 0);
    constexpr float kSwing[] = {0, 1, 0, -1};
    for (int f = 0; f < 4; ++f) {
        // Frames 1 and 3 are the wide steps, with opposite swings; there the body is raised by 2,
        // as y grows downwards.
        walker_frame(c, f * 64, kSwing[f], f % 2 == 0 ? 0.0f : -2.0f);
    }
    return c;
}

bool write_file(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.string().c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    // Having nothing to write counts as a failure.
    bool ok = !bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed even after a failed write. Its result matters
    // because buffered bytes may fail only then.
    return std::fclose(f) == 0 && ok;
}

} // namespace

// Returns 2 for wrong arguments, 1 when a file cannot be written, else 0. OUT_DIR must exist
// already, since nothing here creates it.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: make_art OUT_DIR\n", stderr);
        return 2;
    }
    fs::path dir = argv[1];
    Canvas chara = chara_sheet();
    PictureImage chara_alpha = chara.transparency();
    struct Out {
        const char* name;
        std::vector<uint8_t> png;
    };
    // All three pictures are encoded before the first file is opened. Only the sheet passes a
    // transparency picture, as the other two canvases start opaque.
    const Out outs[] = {{"title.png", write_png(title_picture().colour())},
                        {"field.png", write_png(field_picture().colour())},
                        {"chara.png", write_png(chara.colour(), &chara_alpha)}};
    for (const Out& o : outs) {
        if (!write_file(dir / o.name, o.png)) {
            std::fprintf(stderr, "make_art: cannot write %s\n", (dir / o.name).string().c_str());
            return 1;
        }
    }
    return 0;
}
