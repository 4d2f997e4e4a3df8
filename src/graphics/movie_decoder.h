// One movie file through FFmpeg: its pictures in time, converted to 24-bit
// blue-green-red of a chosen size, and its sound resampled for the mixer.
#pragma once

#include "graphics/pcm_source.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace tovrel {

class MovieDecoder {
  public:
    // Null with error set when the file is no movie FFmpeg can play. Only this
    // one file is read: a container that names other files or addresses is refused.
    static std::unique_ptr<MovieDecoder> open(const std::filesystem::path& file,
                                              std::string& error);
    // Loads FFmpeg's libraries now rather than at the first open; any thread.
    static void load_library();
    ~MovieDecoder();
    MovieDecoder(const MovieDecoder&) = delete;
    MovieDecoder& operator=(const MovieDecoder&) = delete;

    // The size pictures are converted to (at most 4096 x 4096).
    void set_output_size(int32_t width, int32_t height);
    int32_t output_width() const;
    int32_t output_height() const;
    // Decodes up to the picture shown at ms (movie time) and converts it; true
    // when the converted picture changed.
    bool advance_to(int64_t ms);
    // No picture after the last one decoded.
    bool at_end() const;
    // Back to ms: the next advance shows the picture at or after it.
    bool seek(int64_t ms);
    int64_t duration_ms() const;
    const uint8_t* picture() const;
    uint32_t picture_stride() const;
    // The sound as decoded so far; the mixer pulls it.
    std::shared_ptr<PcmQueue> sound() const;

  private:
    struct State;
    explicit MovieDecoder(std::unique_ptr<State> state);
    std::unique_ptr<State> s_;
};

} // namespace tovrel
