/*
 * Checks how the settings and data folders are chosen from the environment: an absolute XDG path
 * first, then a folder under HOME, then an empty string. The environment belongs to the whole
 * process, so each change is undone when its scope ends.
 */
#include "platform/user_folders.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace tovrel::test {
namespace {

// Sets a variable for the test's length and puts the old value back.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            // Copied, because setenv may invalidate the pointer getenv returned.
            old_ = old;
        }
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedVariable() {
        // An empty optional means the variable was unset, which differs from set but empty.
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(UserFolders, XdgVariablesElseHome) {
    ScopedVariable home("HOME", "/home/player");
    {
        ScopedVariable config("XDG_CONFIG_HOME", "/cfg");
        ScopedVariable data("XDG_DATA_HOME", "/data");
        EXPECT_EQ(user_settings_folder(), "/cfg/tovrel");
        EXPECT_EQ(user_data_folder(), "/data/tovrel");
    }
    {
        ScopedVariable config("XDG_CONFIG_HOME", nullptr);
        ScopedVariable data("XDG_DATA_HOME", "relative/is/ignored");
        EXPECT_EQ(user_settings_folder(), "/home/player/.config/tovrel");
        EXPECT_EQ(user_data_folder(), "/home/player/.local/share/tovrel");
    }
    ScopedVariable config("XDG_CONFIG_HOME", nullptr);
    // Hides the outer HOME; destruction in reverse order puts both values back correctly.
    ScopedVariable no_home("HOME", nullptr);
    EXPECT_EQ(user_settings_folder(), "");
}

} // namespace
} // namespace tovrel::test
