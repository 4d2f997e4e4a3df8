// The graphics machine with sprites and presentation wired in, a 640 x 480
// front page and a script clock the test moves.
#pragma once

#include "graphics/front_page.h"
#include "graphics/redraw.h"
#include "graphics/sprites.h"
#include "graphics_fixture.h"

#include <vector>

namespace tovrel::test {

class SceneTest : public GraphicsTest {
  protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        install_scene_hooks(g);
        g.hooks.invalidate = [this](Graphics& gr, int32_t p, const Rect& r) {
            invalidated.push_back({p, r});
            scene_invalidate(gr, p, r);
        };
        front = create_shell_front_page(g, 640, 480);
        frame(0);
    }

    void frame(int32_t t) {
        vm.sched.clock.now = t;
        present_frame(g, t);
    }
    void at_time(int32_t t) { vm.sched.clock.now = t; }
    Sprite& sprite(int32_t handle) { return *find_sprite(g, handle); }

    // Sprite handles from the top of the list to the bottom.
    std::vector<int32_t> order() {
        std::vector<int32_t> out;
        for (Sprite* s = g.scene.top; s; s = s->below) {
            out.push_back(s->handle);
        }
        return out;
    }

    int32_t filled_page(int32_t w, int32_t h, std::vector<int> bgr) {
        int32_t p = page(w, h);
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                set_pixel(p, x, y, bgr);
            }
        }
        return p;
    }

    int32_t front = 0;
};

} // namespace tovrel::test
