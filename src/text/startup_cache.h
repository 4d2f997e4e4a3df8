// The glyph cache files that start-up renders ahead for the env's two font
// sets, built on a thread of their own so that the first frame need not wait.
#pragma once

#include "text/face_resolver.h"

#include <cstdint>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace tovrel {

struct StartupCacheSet {
    std::string face;   // Shift-JIS (FC_NAME)
    std::string family; // UTF-8, what the face stands for; matched on the builder's thread
    int32_t height = 0;
    int32_t width = 0;
};

// Renders the startup characters of one set into its cache file unless the
// file holds a complete cache already (a damaged one is made again); false
// when the file could not be written.
bool build_startup_glyph_cache(const StartupCacheSet& set, const std::filesystem::path& folder,
                               bool smart);

class StartupCacheBuilder {
  public:
    StartupCacheBuilder(std::vector<StartupCacheSet> sets, std::filesystem::path folder,
                        bool smart);
    ~StartupCacheBuilder() { wait(); }
    StartupCacheBuilder(const StartupCacheBuilder&) = delete;
    StartupCacheBuilder& operator=(const StartupCacheBuilder&) = delete;

    // Ready once fontconfig has read its configuration (the thread's first step).
    std::shared_future<void> fontconfig_ready() const { return fontconfig_ready_; }
    // Returns once every file is written.
    void wait() {
        if (worker_.joinable()) {
            worker_.join();
        }
    }

  private:
    std::promise<void> configured_;
    std::shared_future<void> fontconfig_ready_ = configured_.get_future().share();
    std::thread worker_;
};

} // namespace tovrel
