#include "platform/window_scale.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tovrel {
namespace {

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
    double region = 0.5 - 0.5 / prescale;
    double f = (from_centre - std::clamp(from_centre, -region, region)) * prescale + 0.5;
    return base + f;
}

} // namespace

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
        int64_t k = std::min(dst_w / l.source_width, dst_h / l.source_height);
        if (k >= 1) {
            w = k * l.source_width;
            h = k * l.source_height;
            break;
        }
        [[fallthrough]]; // smaller than the picture: fitted
    }
    case ScaleMode::Fit:
        if (int64_t{dst_w} * l.source_height <= int64_t{dst_h} * l.source_width) {
            h = std::max<int64_t>(int64_t{dst_w} * l.source_height / l.source_width, 1);
        } else {
            w = std::max<int64_t>(int64_t{dst_h} * l.source_width / l.source_height, 1);
        }
        break;
    }
    l.target = {int32_t((dst_w - w) / 2), int32_t((dst_h - h) / 2), int32_t(w), int32_t(h)};
    return l;
}

void window_to_picture(const PictureLayout& l, int32_t wx, int32_t wy, int32_t& px, int32_t& py) {
    px = int32_t(floor_div((int64_t{wx} - l.target.x) * l.source_width, l.target.width));
    py = int32_t(floor_div((int64_t{wy} - l.target.y) * l.source_height, l.target.height));
}

WindowRect picture_rect_to_window(const PictureLayout& l, WindowRect r) {
    const WindowRect& t = l.target;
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

template <typename Tap>
void make_taps(std::vector<Tap>& taps, int32_t source, int32_t target, ScaleMode mode) {
    taps.resize(size_t(target));
    double factor = double(target) / source;
    bool nearest = mode == ScaleMode::Integer && target % source == 0;
    for (int32_t i = 0; i < target; ++i) {
        double texel = (i + 0.5) / factor;
        Tap& t = taps[size_t(i)];
        if (nearest) {
            t.first = t.second = std::min(int32_t(texel), source - 1);
            t.weight = 0;
            continue;
        }
        double at = sharpen(texel, factor) - 0.5;
        double base = std::floor(at);
        auto w = uint32_t(std::lround((at - base) * 256.0));
        auto first = int32_t(base);
        if (w == 256) {
            ++first;
            w = 0;
        }
        t.first = std::clamp(first, 0, source - 1);
        t.second = std::clamp(first + 1, 0, source - 1);
        t.weight = w;
    }
}

} // namespace

void WindowScaler::prepare(const PictureLayout& layout) {
    layout_ = layout;
    make_taps(columns_, layout.source_width, layout.target.width, layout.mode);
    make_taps(rows_, layout.source_height, layout.target.height, layout.mode);
    upper_row_ = lower_row_ = -1;
}

void WindowScaler::horizontal(const uint8_t* row, int32_t x0, int32_t x1, uint16_t* out) const {
    for (int32_t x = x0; x < x1; ++x) {
        const Tap& t = columns_[size_t(x)];
        const uint8_t* a = row + size_t(t.first) * 3;
        const uint8_t* b = row + size_t(t.second) * 3;
        uint32_t w = t.weight, v = 256 - w;
        uint16_t* o = out + size_t(x - x0) * 3;
        o[0] = uint16_t(a[0] * v + b[0] * w);
        o[1] = uint16_t(a[1] * v + b[1] * w);
        o[2] = uint16_t(a[2] * v + b[2] * w);
    }
}

void widen_row(const uint8_t* in, uint32_t* out, int32_t count) {
    // Four bytes read per pixel, so the last pixel is taken by itself.
    int32_t x = 0;
    for (; x + 1 < count; ++x) {
        uint32_t v;
        std::memcpy(&v, in + size_t(x) * 3, 4);
        out[x] = v | 0xFF000000u;
    }
    if (x < count) {
        const uint8_t* p = in + size_t(x) * 3;
        out[x] = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
}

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
    size_t n = size_t(x1 - x0) * 3;
    if (upper_.size() < n) {
        upper_.resize(n);
        lower_.resize(n);
    }
    // The picture may have changed since the last call.
    upper_row_ = lower_row_ = -1;
    for (int32_t y = y0; y < y1; ++y) {
        const Tap& ty = rows_[size_t(y)];
        if (upper_row_ != ty.first) {
            if (lower_row_ == ty.first) {
                std::swap(upper_, lower_);
                std::swap(upper_row_, lower_row_);
            } else {
                horizontal(picture + size_t(ty.first) * picture_stride, x0, x1, upper_.data());
                upper_row_ = ty.first;
            }
        }
        if (ty.weight != 0 && lower_row_ != ty.second) {
            horizontal(picture + size_t(ty.second) * picture_stride, x0, x1, lower_.data());
            lower_row_ = ty.second;
        }
        uint32_t* out = out_base + size_t(y - y0) * out_stride;
        const uint16_t* a = upper_.data();
        int32_t count = x1 - x0;
        if (ty.weight == 0) {
            for (int32_t x = 0; x < count; ++x) {
                const uint16_t* p = a + size_t(x) * 3;
                out[x] = 0xFF000000u | uint32_t(p[2] >> 8) << 16 | uint32_t(p[1] >> 8) << 8 |
                         uint32_t(p[0] >> 8);
            }
            continue;
        }
        const uint16_t* b = lower_.data();
        uint32_t w = ty.weight, v = 256 - w;
        for (int32_t x = 0; x < count; ++x) {
            const uint16_t* p = a + size_t(x) * 3;
            const uint16_t* q = b + size_t(x) * 3;
            uint32_t c0 = (p[0] * v + q[0] * w) >> 16;
            uint32_t c1 = (p[1] * v + q[1] * w) >> 16;
            uint32_t c2 = (p[2] * v + q[2] * w) >> 16;
            out[x] = 0xFF000000u | c2 << 16 | c1 << 8 | c0;
        }
    }
}

} // namespace tovrel
