// The graphics fixture with the text calls and a text state over its pages.
#pragma once

#include "graphics_fixture.h"
#include "text/font_calls.h"
#include "text/text.h"
#include "text/text_render.h"

namespace tovrel::test {

class TextTest : public GraphicsTest {
  protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        register_font_calls(vm.syscalls);
        vm.text = &t;
        t.settings.client_width = 320;
        t.settings.cache_folder = dir.path();
        t.hooks.user_setting = [this](std::string_view name, int32_t fallback) {
            auto it = user_settings.find(std::string(name));
            return it == user_settings.end() ? fallback : it->second;
        };
    }

    // The pen of the thread the calls run on.
    FontContext& the_pen() {
        EXPECT_EQ(t.stacks.size(), 1u);
        return t.stacks.begin()->second.back();
    }

    Text t{g};
    std::map<std::string, int32_t> user_settings;
};

} // namespace tovrel::test
