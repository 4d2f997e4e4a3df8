// A script machine with the graphics calls, pages made in code, and calls
// made through small assembled scripts.
#pragma once

#include "graphics/graphics.h"
#include "graphics/graphics_calls.h"
#include "vm_fixture.h"

#include <cstdio>
#include <string>
#include <vector>

namespace tovrel::test {

// One argument of a scripted call.
struct Arg {
    enum Kind { Int, Float, Text, IntArray } kind;
    int32_t i = 0;
    double f = 0;
    std::string text;

    Arg(int32_t v) : kind(Int), i(v) {}
    Arg(uint32_t v) : kind(Int), i(static_cast<int32_t>(v)) {}
    Arg(double v) : kind(Float), f(v) {}
    Arg(const char* t) : kind(Text), text(t) {}
    static Arg array(uint32_t hash) {
        Arg a(int32_t(0));
        a.kind = IntArray;
        a.i = static_cast<int32_t>(hash);
        return a;
    }
};

class GraphicsTest : public VmTest {
  protected:
    void SetUp() override {
        VmTest::SetUp();
        register_graphics_calls(vm.syscalls);
        vm.graphics = &g;
        g.hooks.invalidate = [this](Graphics&, int32_t page, const Rect& r) {
            invalidated.push_back({page, r});
        };
        g.hooks.debug_output = [this](std::string_view line) { debug_lines.emplace_back(line); };
    }

    // Runs one system call with the arguments in script order; gives its result.
    int32_t call(const std::string& name, const std::vector<Arg>& args) {
        std::string body;
        for (auto it = args.rbegin(); it != args.rend(); ++it) {
            char line[64];
            switch (it->kind) {
            case Arg::Int:
                std::snprintf(line, sizeof line, "push %d\n", it->i);
                break;
            case Arg::Float:
                std::snprintf(line, sizeof line, "fpush %.9g\n", it->f);
                break;
            case Arg::Text:
                std::snprintf(line, sizeof line, "spush \"%s\"\n", it->text.c_str());
                break;
            case Arg::IntArray:
                std::snprintf(line, sizeof line, "load @{0x%08X}:int[]\n", uint32_t(it->i));
                break;
            }
            body += line;
        }
        body += "sys " + name + " " + std::to_string(args.size());
        return eval(body).i;
    }

    // A global integer array of the given length under the hash; elements from f.
    template <typename F> Arg global_array(uint32_t hash, int32_t length, F f) {
        Value* v = vm.globals.append(hash, StorageClass::Global);
        ArrayRecord* a = new_array(ValueKind::IntArray, length, 1, 1);
        for (int32_t k = 0; k < length; ++k) {
            a->elements()[k].i = f(k);
        }
        v->kind = ValueKind::IntArray;
        v->a = a;
        return Arg::array(hash);
    }

    int32_t page(int32_t w, int32_t h, bool is8bit = false) {
        return create_page(g.pages, g.boxes, w, h, is8bit, false, true);
    }
    Page& at(int32_t handle) { return *find_page(g.pages, handle); }

    // Bytes of pixel (x, y): blue, green, red for 24-bit pages, the index for 8-bit.
    std::vector<int> pixel(int32_t handle, int32_t x, int32_t y) {
        Page& p = at(handle);
        const uint8_t* b = p.row(y) + size_t(x) * p.bytes_per_pixel();
        return p.is8bit ? std::vector<int>{b[0]} : std::vector<int>{b[0], b[1], b[2]};
    }
    void set_pixel(int32_t handle, int32_t x, int32_t y, std::vector<int> bytes) {
        Page& p = at(handle);
        uint8_t* b = p.row(y) + size_t(x) * p.bytes_per_pixel();
        for (size_t i = 0; i < bytes.size(); ++i) {
            b[i] = static_cast<uint8_t>(bytes[i]);
        }
    }
    // Fills every byte of the page with values from f(index).
    template <typename F> void fill_bytes(int32_t handle, F f) {
        Page& p = at(handle);
        for (size_t i = 0; i < size_t(p.stride) * p.height; ++i) {
            p.pixels[i] = static_cast<uint8_t>(f(i));
        }
    }
    std::vector<uint8_t> bytes_of(int32_t handle) {
        Page& p = at(handle);
        return {p.pixels.get(), p.pixels.get() + size_t(p.stride) * p.height};
    }

    struct Invalidation {
        int32_t page;
        Rect r;
    };

    Graphics g{boxes};
    std::vector<Invalidation> invalidated;
    std::vector<std::string> debug_lines;
};

} // namespace tovrel::test
