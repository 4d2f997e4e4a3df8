// Movies below the calls: the sound reaches the mixer's queue as 44.1 kHz
// 16-bit stereo, and dialogs hide the picture until their last show.
#include "graphics/movie.h"
#include "graphics/movie_decoder.h"
#include "graphics_fixture.h"
#include "support/temp_dir.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tovrel {
namespace {

// Half a second of 1 kHz at 22,050 Hz mono, under a tiny grey picture.
std::filesystem::path make_tone_movie(const test::TempDir& dir) {
    std::filesystem::path movie = dir.path() / "tone.avi";
    std::string command = std::string(TOVREL_FFMPEG) +
                          " -v error -f lavfi -i color=gray:s=16x16:r=10:d=0.5 -f lavfi -i "
                          "sine=frequency=1000:duration=0.5:sample_rate=22050 -ac 1 -c:v mpeg4 "
                          "-c:a pcm_s16le " +
                          movie.string();
    // A failed encoder run is recorded here but does not stop the test; the path is returned
    // either way, and opening the movie then decides.
    EXPECT_EQ(std::system(command.c_str()), 0);
    return movie;
}

TEST(MovieSound, ADecodedMovieQueuesItsToneResampledForTheMixer) {
    test::TempDir dir;
    std::filesystem::path movie = make_tone_movie(dir);
    std::string error;
    std::unique_ptr<MovieDecoder> d = MovieDecoder::open(movie, error);
    ASSERT_NE(d, nullptr) << error;
    d->set_output_size(16, 16);
    // One second is past the end of the half-second movie, so this single step decodes everything
    // and leaves the whole sound in the queue.
    d->advance_to(1000);
    EXPECT_TRUE(d->at_end());
    std::shared_ptr<PcmQueue> sound = d->sound();
    size_t queued = sound->queued_frames();
    // The 11,025 source frames double in number at 44.1 kHz; the margin leaves room for what the
    // conversion adds or drops at the ends.
    EXPECT_NEAR(double(queued), 22050.0, 600.0); // half a second at 44.1 kHz
    // Two samples a frame, left then right, while the queue itself counts frames.
    std::vector<int16_t> pcm(queued * 2);
    ASSERT_EQ(sound->pull(pcm.data(), queued), queued);
    // Both channels carry the tone: about 44.1 samples a period, so about
    // 1000 upward zero crossings a second in the left channel.
    int crossings = 0;
    // Starts at the second frame because each step looks back at the left sample of the frame
    // before, pcm[i - 2].
    for (size_t i = 2; i < pcm.size(); i += 2) {
        EXPECT_EQ(pcm[i], pcm[i + 1]);
        crossings += pcm[i - 2] < 0 && pcm[i] >= 0 ? 1 : 0;
    }
    // Half a second of 1 kHz holds 500 periods, each with one upward crossing. A tone played at
    // the wrong rate would miss this count.
    EXPECT_NEAR(crossings, 500, 10);
    EXPECT_EQ(sound->queued_frames(), 0u);
}

TEST(MovieSound, TheQueueKeepsTheNewestSecondAndAppliesTheVolume) {
    PcmQueue q;
    // One second of stereo, which fills the queue exactly. The 100 louder frames pushed next must
    // therefore drive out the 100 oldest.
    std::vector<int16_t> block(size_t(kPcmRate) * 2, 1000);
    q.push(block.data(), size_t(kPcmRate));
    block.assign(block.size(), 2000);
    q.push(block.data(), 100);
    EXPECT_EQ(q.queued_frames(), size_t(kPcmRate));
    // Volume counts in thousandths, so 500 halves the samples: 1000 from the first block comes out
    // as 500 at the front, 2000 from the second as 1000 at the back. It is set after the pushes
    // and still acts on what is already queued.
    q.set_volume(500);
    std::vector<int16_t> out(size_t(kPcmRate) * 2);
    ASSERT_EQ(q.pull(out.data(), size_t(kPcmRate)), size_t(kPcmRate));
    EXPECT_EQ(out.front(), 500);
    EXPECT_EQ(out.back(), 1000);
}

class MovieHiding : public test::GraphicsTest {};

TEST_F(MovieHiding, ASecondHideAndOneShowLeaveItHiddenTheSecondShowRestoresIt) {
    g.display.platform = &platform;
    MovieRequest q;
    q.file = make_tone_movie(dir);
    q.rect = {4, 4, 16, 16};
    ASSERT_TRUE(start_movie(g, q));
    // Starts from an empty frame each time, so an overlay found there was laid by this very call.
    auto shown = [this] {
        FrameView f;
        lay_movie_over(g, f);
        return f.overlay != nullptr;
    };
    EXPECT_TRUE(shown());
    // A copy, because the place is still needed after stop_movie below.
    const WindowRect at = g.movie->shown;
    struct Point {
        int32_t x, y;
        bool covered;
    };
    // The covered area includes its first and last pixel but not the column before it or the row
    // just after it.
    for (Point p : {Point{at.x, at.y, true}, Point{at.x + at.width - 1, at.y + at.height - 1, true},
                    Point{at.x - 1, at.y, false}, Point{at.x, at.y + at.height, false}}) {
        EXPECT_EQ(movie_covers(g, p.x, p.y), p.covered) << p.x << "," << p.y;
    }
    // Hides are counted, and both calls return true only when the picture's visibility changes: on
    // the first hide and on the show that matches it.
    EXPECT_TRUE(movie_hide(g));
    EXPECT_FALSE(movie_covers(g, at.x, at.y)) << "a hidden movie takes no clicks";
    EXPECT_FALSE(movie_hide(g));
    EXPECT_FALSE(movie_show(g));
    EXPECT_FALSE(shown());
    EXPECT_TRUE(movie_show(g));
    EXPECT_TRUE(shown());
    EXPECT_FALSE(movie_show(g)) << "a show without a hide";
    // Hiding affects the picture only; the movie counts as playing until it is stopped.
    EXPECT_TRUE(movie_playing(g));
    stop_movie(g);
    EXPECT_FALSE(shown());
    EXPECT_FALSE(movie_playing(g));
    EXPECT_FALSE(movie_covers(g, at.x, at.y)) << "a stopped movie takes no clicks";
    EXPECT_FALSE(movie_hide(g)) << "no movie to hide";
    EXPECT_FALSE(movie_show(g));
}

} // namespace
} // namespace tovrel
