/*
 * Works out where a picture sits in a window, converts points and rectangles between the two, and
 * scales 24-bit picture rows into 32-bit window rows. A layout comes first; preparing the scaler
 * with it builds one table of source pixels and weights for columns and one for rows. Scaling then
 * clips the wanted rectangle, splits it into bands for several threads and fills each from those
 * tables. The tables depend on the layout alone, so they serve until it changes.
 */
#include "platform/window_scale.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

namespace tovrel {
namespace {

// C++ division rounds towards zero, which would put points just left of the picture into its first
// column. Here -1 / 3 gives -1 instead of 0. b must not be zero.
int64_t floor_div(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int64_t ceil_div(int64_t a, int64_t b) {
    return -floor_div(-a, b);
}

// Sharp bilinear: whole picture pixels keep their colour over the whole
// multiple the picture is enlarged by, and only the seam between two is blended.
double sharpen(double texel, double factor) {
    double prescale = std::max(std::floor(factor), 1.0);
    double base = std::floor(texel);
    double from_centre = texel - base - 0.5;
    // Half the width of the flat zone around a pixel's centre. At factor 2.5 prescale is 2 and
    // region 0.25: texel 3.4 lies inside and becomes 3.5, the exact centre, while 3.1 becomes 3.2
    // and is blended. Below factor 2 region is 0 and texel comes back unchanged, which is plain
    // bilinear.
    double region = 0.5 - 0.5 / prescale;
    double f = (from_centre - std::clamp(from_centre, -region, region)) * prescale + 0.5;
    return base + f;
}

} // namespace

// Values other than 1 and 2 fall back to Fit.
ScaleMode scale_mode_of(int32_t value) {
    switch (value) {
    case 1:
        return ScaleMode::Integer;
    case 2:
        return ScaleMode::Stretch;
    default:
        return ScaleMode::Fit;
    }
}

const char* scale_mode_name(ScaleMode mode) {
    switch (mode) {
    case ScaleMode::Integer:
        return "integer";
    case ScaleMode::Stretch:
        return "stretch";
    case ScaleMode::Fit:
        break;
    }
    return "fit";
}

PictureLayout layout_picture(ScaleMode mode, int32_t src_w, int32_t src_h, int32_t dst_w,
                             int32_t dst_h) {
    PictureLayout l;
    l.mode = mode;
    l.source_width = std::max(src_w, 1);
    l.source_height = std::max(src_h, 1);
    dst_w = std::max(dst_w, 1);
    dst_h = std::max(dst_h, 1);
    int64_t w = dst_w, h = dst_h;
    switch (mode) {
    case ScaleMode::Stretch:
        break;
    case ScaleMode::Integer: {
        // The largest whole factor that fits both ways: 640 x 480 in 1500 x 1000 gives 2, so 1280
        // x 960 with bars of 110 and 20. It is 0 when the picture is larger than the window.
        int64_t k = std::min(dst_w / l.source_width, dst_h / l.source_height);
        if (k >= 1) {
            w = k * l.source_width;
            h = k * l.source_height;
            break;
        }
        [[fallthrough]]; // smaller than the picture: fitted
    }
    case ScaleMode::Fit:
        // Compares the two aspect ratios without dividing. For 800 x 600 in 1920 x 1080 the height
        // is the limit, so w becomes 1080 * 800 / 600 = 1440 and the picture starts at x = 240.
        if (int64_t{dst_w} * l.source_height <= int64_t{dst_h} * l.source_width) {
            // At least 1, so that an extreme aspect ratio cannot produce an empty target to divide
            // by later.
            h = std::max<int64_t>(int64_t{dst_w} * l.source_height / l.source_width, 1);
        } else {
            w = std::max<int64_t>(int64_t{dst_h} * l.source_width / l.source_height, 1);
        }
        break;
    }
    l.target = {int32_t((dst_w - w) / 2), int32_t((dst_h - h) / 2), int32_t(w), int32_t(h)};
    return l;
}

// The result is not clamped. With 800 pixels shown 1440 wide from x = 240, window column 239 gives
// -1, so callers can tell the bars from the picture.
void window_to_picture(const PictureLayout& l, int32_t wx, int32_t wy, int32_t& px, int32_t& py) {
    px = int32_t(floor_div((int64_t{wx} - l.target.x) * l.source_width, l.target.width));
    py = int32_t(floor_div((int64_t{wy} - l.target.y) * l.source_height, l.target.height));
}

void picture_to_window(const PictureLayout& l, int32_t px, int32_t py, int32_t& wx, int32_t& wy) {
    // Aims at the middle of the picture pixel, doubled to stay in whole numbers. With 800 pixels
    // shown 1440 wide, column 1 gives 3 * 1440 / 1600 = 2 after rounding down.
    wx = l.target.x +
         int32_t(floor_div((2 * int64_t{px} + 1) * l.target.width, 2 * int64_t{l.source_width}));
    wy = l.target.y +
         int32_t(floor_div((2 * int64_t{py} + 1) * l.target.height, 2 * int64_t{l.source_height}));
}

WindowRect picture_rect_to_window(const PictureLayout& l, WindowRect r) {
    const WindowRect& t = l.target;
    // Widened by one picture pixel on each side, because a window pixel next to the rectangle may
    // blend in a pixel from it. At factor 2, column 10 alone covers window columns 20 and 21, but
    // 18 to 23 are returned.
    int64_t x0 = floor_div((int64_t{r.x} - 1) * t.width, l.source_width);
    int64_t y0 = floor_div((int64_t{r.y} - 1) * t.height, l.source_height);
    int64_t x1 = ceil_div((int64_t{r.x} + r.width + 1) * t.width, l.source_width);
    int64_t y1 = ceil_div((int64_t{r.y} + r.height + 1) * t.height, l.source_height);
    x0 = std::clamp<int64_t>(x0, 0, t.width);
    x1 = std::clamp<int64_t>(x1, 0, t.width);
    y0 = std::clamp<int64_t>(y0, 0, t.height);
    y1 = std::clamp<int64_t>(y1, 0, t.height);
    if (x1 <= x0 || y1 <= y0) {
        return {t.x, t.y, 0, 0};
    }
    return {int32_t(t.x + x0), int32_t(t.y + y0), int32_t(x1 - x0), int32_t(y1 - y0)};
}

namespace {

// Fills one entry per target pixel: the two source pixels it mixes and the share of the second in
// 256ths.
template <typename Tap>
void make_taps(std::vector<Tap>& taps, int32_t source, int32_t target, ScaleMode mode) {
    taps.resize(size_t(target));
    double factor = double(target) / source;
    // Integer mode that fell back to fitting is usually no whole multiple and is then blended like
    // Fit.
    bool nearest = mode == ScaleMode::Integer && target % source == 0;
    for (int32_t i = 0; i < target; ++i) {
        double texel = (i + 0.5) / factor;
        Tap& t = taps[size_t(i)];
        if (nearest) {
            t.first = t.second = std::min(int32_t(texel), source - 1);
            t.weight = 0;
            continue;
        }
        // Subtracting 0.5 counts from pixel centres, so the floor is the first of the two
        // neighbours. At factor 2.5, i = 2 has texel 1.0 and at 0.5: pixels 0 and 1 with weight
        // 128.
        double at = sharpen(texel, factor) - 0.5;
        double base = std::floor(at);
        auto w = uint32_t(std::lround((at - base) * 256.0));
        auto first = int32_t(base);
        // A share that rounds up to the full 256 becomes the next pixel with weight 0, which lets
        // scale_rows take its copying path.
        if (w == 256) {
            ++first;
            w = 0;
        }
        // Past the edges both taps land on the same border pixel, so the weight no longer matters
        // there.
        t.first = std::clamp(first, 0, source - 1);
        t.second = std::clamp(first + 1, 0, source - 1);
        t.weight = w;
    }
}

} // namespace

WindowScaler::WindowScaler()
    : threads_(int(std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads))) {}

// Must run before scale, and again whenever the layout changes.
void WindowScaler::prepare(const PictureLayout& layout) {
    layout_ = layout;
    make_taps(columns_, layout.source_width, layout.target.width, layout.mode);
    make_taps(rows_, layout.source_height, layout.target.height, layout.mode);
}

namespace {

// Pixel i of a 24-bit row as 32 bits; the row's last pixel is read by itself
// so nothing past the row is touched.
inline uint32_t load_pixel(const uint8_t* row, int32_t i, int32_t last) {
    const uint8_t* p = row + size_t(i) * 3;
    if (i < last) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v & 0xFFFFFFu;
    }
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// a and b mixed as 256 - w to w, all three channels in two multiplies.
inline uint32_t mix(uint32_t a, uint32_t b, uint32_t w) {
    uint32_t v = 256 - w;
    // Red and blue are mixed together, with eight free bits above each to take the product. As the
    // weights add up to 256, the largest sum is 255 * 256 per channel and cannot spill into the
    // next. Weight 0 returns a exactly.
    uint32_t rb = ((a & 0xFF00FFu) * v + (b & 0xFF00FFu) * w) >> 8 & 0xFF00FFu;
    uint32_t g = ((a & 0xFF00u) * v + (b & 0xFF00u) * w) >> 8 & 0xFF00u;
    return rb | g;
}

} // namespace

void widen_row(const uint8_t* in, uint32_t* out, int32_t count) {
    // Four bytes read per pixel, so the last pixel is taken by itself.
    int32_t x = 0;
    for (; x + 1 < count; ++x) {
        uint32_t v;
        std::memcpy(&v, in + size_t(x) * 3, 4);
        // The fourth byte read belongs to the next pixel; the OR overwrites it with opaque alpha.
        out[x] = v | 0xFF000000u;
    }
    if (x < count) {
        out[x] = load_pixel(in, x, x) | 0xFF000000u;
    }
}

// Columns x0 to x1 count from the target's left edge, and out[0] receives column x0. The whole
// source row is widened first, so both taps of a column can be fetched as ready 32-bit values.
void WindowScaler::horizontal(const uint8_t* row, int32_t x0, int32_t x1, uint32_t* out,
                              std::vector<uint32_t>& wide) const {
    wide.resize(size_t(layout_.source_width));
    widen_row(row, wide.data(), layout_.source_width);
    const uint32_t* in = wide.data();
    const Tap* taps = columns_.data();
    for (int32_t x = x0; x < x1; ++x) {
        const Tap& t = taps[x];
        out[x - x0] = mix(in[t.first], in[t.second], t.weight) | 0xFF000000u;
    }
}

// out_base stands for the corner of r, picture_stride is in bytes and out_stride in pixels. The
// scratch rows are shared between calls, so one scaler must not run two calls at once.
void WindowScaler::scale(const uint8_t* picture, uint32_t picture_stride, uint32_t* out_base,
                         uint32_t out_stride, WindowRect r) {
    const WindowRect& t = layout_.target;
    int32_t x0 = std::max(r.x, t.x) - t.x, x1 = std::min(r.x + r.width, t.x + t.width) - t.x;
    int32_t y0 = std::max(r.y, t.y) - t.y, y1 = std::min(r.y + r.height, t.y + t.height) - t.y;
    if (x1 <= x0 || y1 <= y0) {
        return;
    }
    // The first pixel written is (t.x + x0, t.y + y0), not always r's corner.
    out_base += size_t(t.y + y0 - r.y) * out_stride + size_t(t.x + x0 - r.x);
    int64_t area = int64_t{x1 - x0} * (y1 - y0);
    // Small areas stay on the calling thread, where starting helpers would cost more than it
    // gains. Otherwise each band gets at least about kBandPixels, within the limits of threads_
    // and the number of rows.
    int bands = area >= kBandPixels ? int(std::min<int64_t>(threads_, area / kBandPixels)) : 1;
    bands = std::max(std::min(bands, y1 - y0), 1);
    // Grown before a helper starts, as growing later would move the entries other bands are using.
    if (scratch_.size() < size_t(bands)) {
        scratch_.resize(size_t(bands));
    }
    auto band = [&](int k) {
        // Neighbouring bands share their boundary value, so no row is missed or done twice: 10
        // rows in 3 bands give 0-3, 3-6 and 6-10.
        int32_t from = y0 + (y1 - y0) * k / bands, to = y0 + (y1 - y0) * (k + 1) / bands;
        scale_rows(picture, picture_stride, out_base + size_t(from - y0) * out_stride, out_stride,
                   x0, x1, from, to, scratch_[size_t(k)]);
    };
    std::vector<std::thread> helpers;
    for (int k = 1; k < bands; ++k) {
        helpers.emplace_back(band, k);
    }
    // The calling thread takes the first band, then joins the helpers, which refer to local
    // variables of this call.
    band(0);
    for (std::thread& h : helpers) {
        h.join();
    }
}

// Keeps the two latest horizontally scaled source rows in s, tagged with their row numbers, so
// that neighbouring output rows can reuse them. The tags start at -1, which no tap can equal.
void WindowScaler::scale_rows(const uint8_t* picture, uint32_t picture_stride, uint32_t* out_base,
                              uint32_t out_stride, int32_t x0, int32_t x1, int32_t y0, int32_t y1,
                              Scratch& s) const {
    auto n = size_t(x1 - x0);
    if (s.upper.size() < n) {
        s.upper.resize(n);
        s.lower.resize(n);
    }
    // The picture may have changed since the last call.
    s.upper_row = s.lower_row = -1;
    const uint32_t* previous = nullptr; // the output row above, when it came from the same taps
    for (int32_t y = y0; y < y1; ++y) {
        const Tap& ty = rows_[size_t(y)];
        uint32_t* out = out_base + size_t(y - y0) * out_stride;
        // previous is null for the first row of a band, which also keeps y - 1 from going below
        // zero. At three times the size, output rows 0 to 2 share source row 0: the first is
        // scaled and the other two are copied.
        if (previous && ty.weight == 0 && rows_[size_t(y - 1)].weight == 0 &&
            rows_[size_t(y - 1)].first == ty.first) {
            std::memcpy(out, previous, n * 4); // an enlarged row again
            previous = out;
            continue;
        }
        if (s.upper_row != ty.first) {
            // Going down the picture, the old lower row often becomes the upper one. From source
            // rows 4 and 5 to 5 and 6, the swap leaves only row 6 to be scaled.
            if (s.lower_row == ty.first) {
                std::swap(s.upper, s.lower);
                std::swap(s.upper_row, s.lower_row);
            } else {
                horizontal(picture + size_t(ty.first) * picture_stride, x0, x1, s.upper.data(),
                           s.wide);
                s.upper_row = ty.first;
            }
        }
        if (ty.weight == 0) {
            std::memcpy(out, s.upper.data(), n * 4);
            previous = out;
            continue;
        }
        if (s.lower_row != ty.second) {
            horizontal(picture + size_t(ty.second) * picture_stride, x0, x1, s.lower.data(),
                       s.wide);
            s.lower_row = ty.second;
        }
        // Byte by byte over the whole row, which the compiler turns into vector code.
        const auto* a = reinterpret_cast<const uint8_t*>(s.upper.data());
        const auto* b = reinterpret_cast<const uint8_t*>(s.lower.data());
        auto* o = reinterpret_cast<uint8_t*>(out);
        // Sixteen bits are enough for the sum, as 255 * 256 = 65280. Two alpha bytes of 255 give
        // 255 again, so the output stays opaque.
        auto w = uint16_t(ty.weight), v = uint16_t(256 - ty.weight);
        for (size_t i = 0; i < n * 4; ++i) {
            o[i] = uint8_t((a[i] * v + b[i] * w) >> 8);
        }
        previous = out;
    }
}

} // namespace tovrel
