// The Ogg reader against libvorbisfile's decoding of files we encode here.
#include "riff_samples.h"
#include "sound/ogg_source.h"
#include "sound/sound_source.h"
#include "sound_fixture.h"

#include <cstring>
#include <vorbis/vorbisfile.h>

namespace tovrel::test {
namespace {

// libvorbisfile's floats with our conversion: x 32767, truncated, held to 16 bits.
std::vector<int16_t> reference_decode(const std::vector<uint8_t>& file) {
    // Read cursor over the caller's bytes. It only points at them, so the vector must outlive the
    // decoding.
    struct Reader {
        const std::vector<uint8_t>* bytes;
        size_t at = 0;
    } reader{&file};
    // Only the read callback is set. Without a seek callback libvorbisfile treats the input as a
    // plain stream and decodes it front to back.
    ov_callbacks cb{};
    cb.read_func = [](void* ptr, size_t size, size_t n, void* src) -> size_t {
        auto* r = static_cast<Reader*>(src);
        // Held to what is left, so at the end the callback returns 0, which libvorbisfile takes as
        // end of file.
        size_t want = std::min(size * n, r->bytes->size() - r->at);
        std::memcpy(ptr, r->bytes->data() + r->at, want);
        r->at += want;
        return want / size;
    };
    OggVorbis_File vf;
    std::vector<int16_t> out;
    if (ov_open_callbacks(&reader, &vf, nullptr, 0, cb) != 0) {
        // A file that does not open gives an empty result, so a test needs a size check of its own
        // before it trusts a match.
        return out;
    }
    int channels = ov_info(&vf, -1)->channels;
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        long frames = ov_read_float(&vf, &pcm, 4096, &section);
        // 0 is the end and a negative value an error; both stop the decoding and keep what came
        // before.
        if (frames <= 0) {
            break;
        }
        for (long i = 0; i < frames; ++i) {
            // The library hands out one array per channel, while the result is interleaved: for
            // stereo L0, R0, L1, R1.
            for (int c = 0; c < channels; ++c) {
                float x = pcm[c][i] * 32767.0f;
                // The limits are tested before the cast, because converting a float outside the
                // range of int16_t is undefined.
                out.push_back(x >= 32767.0f ? 32767 : x <= -32768.0f ? -32768 : int16_t(x));
            }
        }
    }
    ov_clear(&vf);
    return out;
}

class OggSourceTest : public SoundTest {
  protected:
    std::vector<uint8_t> ogg(int32_t ms, double hz, int32_t channels = 2) {
        return ogg_vorbis_file(tone(ms, hz, channels), channels, 44100);
    }
    // Fills in the stream's names and loop count first, since open_source gets nothing but the
    // storage and the stream.
    bool open(Stream& s, const std::string& name, const std::string& loop_name = "",
              int32_t loop = 0) {
        s.file_name = name;
        s.loop_name = loop_name;
        s.loop = loop;
        return open_source(storage, s);
    }
    // Reads until the source signals the end (a bounded number of reads).
    std::vector<int16_t> read_to_end(Stream& s, int reads = 200) {
        std::vector<uint8_t> all;
        // The read limit keeps a source that never sets first_pass_end from hanging the test. For
        // a looping stream this stops after the first pass, not at the end of the sound.
        while (s.first_pass_end == 0 && reads-- > 0) {
            std::vector<uint8_t> b = read_source(storage, s, 1);
            all.insert(all.end(), b.begin(), b.end());
        }
        return samples_of(all);
    }
};

TEST_F(OggSourceTest, DecodesAsLibvorbisfileDoes) {
    for (int32_t channels : {1, 2}) {
        std::vector<uint8_t> file = ogg(1500, 330, channels);
        std::string name = "m" + std::to_string(channels) + ".ogg";
        put(name, file);
        // The second round adds a new file to the folder, so the groups are dropped and the folder
        // is registered afresh.
        storage.groups.clear();
        register_data();
        Stream s;
        ASSERT_TRUE(open(s, name));
        EXPECT_EQ(s.source.output_format.channels, channels);
        EXPECT_EQ(s.source.output_format.rate, 44100u);
        // 35280 bytes are 200 ms of stereo (44100 * 4 / 5) and 400 ms of mono: the chunk does not
        // depend on the channel count.
        EXPECT_EQ(s.source.read_chunk, 35280u);
        std::vector<int16_t> ours = read_to_end(s);
        std::vector<int16_t> theirs = reference_decode(file);
        // More than one second must have been decoded; otherwise two empty results would pass as
        // equal.
        ASSERT_GT(theirs.size(), 44100u * channels);
        EXPECT_EQ(ours, theirs) << channels;
        EXPECT_EQ(s.stop_time, -1);
        // Then only silence.
        std::vector<uint8_t> after = read_source(storage, s, 1);
        // After the end a read still gives a full chunk, filled with zeros, not an empty one.
        EXPECT_EQ(after, std::vector<uint8_t>(35280, 0));
    }
}

TEST_F(OggSourceTest, TheLoopPartFollowsTheIntroAndRepeats) {
    std::vector<uint8_t> intro = ogg(400, 300), loop = ogg(500, 450);
    put("intro.ogg", intro);
    put("loop.ogg", loop);
    register_data();
    Stream s;
    ASSERT_TRUE(open(s, "intro.ogg", "loop.ogg", -1));
    std::vector<int16_t> expected = reference_decode(intro);
    std::vector<int16_t> l = reference_decode(loop);
    // Three passes are more than the reads can reach: 400 ms and 500 ms are about 4.5 chunks of
    // 200 ms, so the fifth read ends inside the second pass.
    for (int i = 0; i < 3; ++i) {
        expected.insert(expected.end(), l.begin(), l.end());
    }
    std::vector<int16_t> got = read_to_end(s);
    // The read that ends the loop part's first pass goes on into its second.
    ASSERT_GT(got.size(), expected.size() - 2 * l.size());
    ASSERT_LT(got.size(), expected.size());
    EXPECT_TRUE(std::equal(got.begin(), got.end(), expected.begin()));
    // The first pass is over, but a stream that loops without end gets no stop time.
    EXPECT_EQ(s.stop_time, 0);
}

TEST_F(OggSourceTest, TheQueuedFileTakesOverAtTheEndOfThePass) {
    std::vector<uint8_t> first = ogg(400, 300), next = ogg(600, 600);
    put("first.ogg", first);
    put("next.ogg", next);
    register_data();
    Stream s;
    ASSERT_TRUE(open(s, "first.ogg", "", -1));
    s.queued_name = "next.ogg";
    // The name is set before the call. The stream was opened to loop forever, and the false makes
    // the queued file play once, as the loop count of 0 shows below.
    queue_source_next(s, false);
    std::vector<uint8_t> all;
    // Goes on until stop_time is set; read_to_end would stop at the first sign of first_pass_end.
    for (int reads = 0; s.stop_time == 0 && reads < 100; ++reads) {
        std::vector<uint8_t> b = read_source(storage, s, 1);
        all.insert(all.end(), b.begin(), b.end());
    }
    std::vector<int16_t> expected = reference_decode(first);
    std::vector<int16_t> n = reference_decode(next);
    expected.insert(expected.end(), n.begin(), n.end());
    // The two decodings must join with no gap, no lost sample and no second pass of the first
    // file.
    EXPECT_EQ(samples_of(all), expected);
    EXPECT_EQ(s.loop, 0);
    EXPECT_EQ(s.first_pass_end, -1);
    EXPECT_EQ(s.stop_time, -1);
}

// The pages of the three headers: those at granule position 0.
std::vector<uint8_t> header_pages(const std::vector<uint8_t>& file) {
    // Walks the file page by page. An Ogg page has a 27-byte header with the granule position in
    // bytes 6 to 13 and the segment count in byte 26, then one length byte per segment, then the
    // body. A page with one segment of 30 bytes takes 27 + 1 + 30 = 58 bytes.
    size_t at = 0;
    while (at + 27 < file.size() &&
           std::all_of(file.begin() + long(at) + 6, file.begin() + long(at) + 14,
                       [](uint8_t b) { return b == 0; })) {
        size_t segments = file[at + 26];
        size_t body = 0;
        for (size_t k = 0; k < segments; ++k) {
            body += file[at + 27 + k];
        }
        at += 27 + segments + body;
    }
    return {file.begin(), file.begin() + long(at)};
}

TEST_F(OggSourceTest, DamagedFilesFailOrFallSilentWithoutHanging) {
    std::vector<uint8_t> good = ogg(4000, 300);
    put("garbage.ogg", std::vector<uint8_t>(5000, 0x5A));
    put("tiny.ogg", {'O', 'g', 'g', 'S'});
    put("cut.ogg", std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2)));
    std::vector<uint8_t> headers = header_pages(good);
    ASSERT_GT(headers.size(), 100u);
    // Shows that the walk stopped at the first page with sound and did not run through the whole
    // file.
    ASSERT_LT(headers.size(), good.size());
    put("headers.ogg", headers);
    register_data();
    for (const char* name : {"garbage.ogg", "tiny.ogg", "none.ogg"}) {
        Stream s;
        EXPECT_FALSE(open(s, name)) << name;
    }
    // Cut short: what is there, then the end.
    Stream cut;
    ASSERT_TRUE(open(cut, "cut.ogg"));
    std::vector<int16_t> part = read_to_end(cut);
    std::vector<int16_t> whole = reference_decode(good);
    // Half of the bytes need not hold exactly half of the sound, so only loose bounds are checked.
    EXPECT_GT(part.size(), whole.size() / 4);
    EXPECT_LT(part.size(), whole.size());
    EXPECT_EQ(cut.stop_time, -1);
    // No sound at all, looping: silence, not a loop that never ends.
    Stream empty;
    ASSERT_TRUE(open(empty, "headers.ogg", "", -1));
    // Read twice, since the first call may be the one that finds the loop to be empty; the next
    // must return as well.
    EXPECT_TRUE(read_source(storage, empty, 1).empty());
    EXPECT_TRUE(read_source(storage, empty, 1).empty());
}

} // namespace
} // namespace tovrel::test
