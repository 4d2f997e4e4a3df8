/*
 * Checks the WAV reader on files built chunk by chunk or from generated tones. Each test writes
 * its files, registers the data folder, opens a Stream and then reads it with wav_read. The stream
 * carries the state from read to read: the loop part, the queued file, the end of the first pass
 * and the stop time. Those fields are checked between reads, so the order of the reads matters.
 */
#include "riff_samples.h"
#include "sound/wav_source.h"
#include "sound_fixture.h"

namespace tovrel::test {
namespace {

class WavSourceTest : public SoundTest {
  protected:
    // A stream record of the file, opened (or not) by the WAV reader.
    bool open(Stream& s, const std::string& name, const std::string& loop_name = "",
              int32_t loop = 0) {
        s.file_name = name;
        s.loop_name = loop_name;
        s.loop = loop;
        // Only the source and the file name are passed on; the loop fields wait in the stream
        // until wav_read reaches the end of the file.
        return wav_open(storage, s.source, name);
    }
    // Builds a PCM file with an odd chunk ahead of the format, so each test that uses it also
    // needs the reader to skip an unknown chunk and its pad byte.
    std::vector<uint8_t> pcm_file(uint16_t channels, uint16_t bits, size_t bytes,
                                  uint32_t claimed = 0xFFFFFFFF) {
        std::vector<uint8_t> f = riff_header();
        add_chunk(f, "LIST", {1, 2, 3}); // odd: one pad byte follows
        add_chunk(f, "fmt ", fmt_body(1, channels, 44100, uint16_t(channels * bits / 8), bits));
        std::vector<uint8_t> data(bytes);
        for (size_t i = 0; i < bytes; ++i) {
            // Known content by position: the byte at i is i * 7 modulo 256, so a shifted read
            // shows up.
            data[i] = static_cast<uint8_t>(i * 7);
        }
        add_chunk(f, "data", data, claimed);
        return f;
    }
};

TEST_F(WavSourceTest, ChunksAreWholeBlocks) {
    // A chunk is cut down to a multiple of the block size: 35280 is 8820 blocks of 4, but for
    // blocks of 32 only 1102 fit, which is 35264 bytes.
    EXPECT_EQ(kPcmChunkBase - kPcmChunkBase % 4, 35280u);
    EXPECT_EQ(kPcmChunkBase - kPcmChunkBase % 32, 35264u);
    put("st16.wav", pcm_file(2, 16, 1000));
    put("mono8.wav", pcm_file(1, 8, 1000));
    register_data();
    const struct {
        const char* name;
        uint32_t chunk;
    } cases[] = {{"st16.wav", 35280}, {"mono8.wav", 35280}};
    for (const auto& c : cases) {
        Stream s;
        ASSERT_TRUE(open(s, c.name)) << c.name;
        EXPECT_EQ(s.source.read_chunk, c.chunk);
        EXPECT_EQ(s.source.output_chunk, c.chunk);
        EXPECT_EQ(s.source.output_format.bits, s.source.source_format.bits);
    }
}

TEST_F(WavSourceTest, OnlyWholeBlocksOfTheDataArePlayed) {
    put("odd.wav", pcm_file(2, 16, 1003));
    // A size past the end of the file plays what is there.
    put("long.wav", pcm_file(2, 16, 800, 0x7FFFFFF0));
    register_data();
    Stream s;
    ASSERT_TRUE(open(s, "odd.wav"));
    // 1003 bytes are 250 blocks of 4 and 3 bytes over, which are left out.
    EXPECT_EQ(s.source.data_length, 1000u);
    // All the data is shorter than one chunk, so a single read returns it and also reaches the
    // end.
    std::vector<uint8_t> bytes = wav_read(storage, s, 1);
    ASSERT_EQ(bytes.size(), 1000u);
    EXPECT_EQ(bytes[999], static_cast<uint8_t>(999 * 7));
    EXPECT_EQ(s.stop_time, -1); // the end of a sound that does not loop
    Stream l;
    ASSERT_TRUE(open(l, "long.wav"));
    EXPECT_EQ(l.source.data_length, 800u);
}

TEST_F(WavSourceTest, FilesThatCannotPlayAreRefused) {
    std::vector<uint8_t> no_format = riff_header();
    add_chunk(no_format, "data", {0, 0, 0, 0});
    put("noformat.wav", no_format);
    std::vector<uint8_t> short_format = riff_header();
    // The format chunk is there, but has only 4 of the 16 bytes that fmt_body writes.
    add_chunk(short_format, "fmt ", {1, 0, 2, 0});
    add_chunk(short_format, "data", {0, 0, 0, 0});
    put("shortfmt.wav", short_format);
    std::vector<uint8_t> cut_format = riff_header();
    // The size claims 4000 bytes while the file ends after 16.
    add_chunk(cut_format, "fmt ", fmt_body(1, 2, 44100, 4, 16), 4000);
    put("cutfmt.wav", cut_format);
    std::vector<uint8_t> zero_align = riff_header();
    // A block size of 0 cannot be used to cut chunks into whole blocks.
    add_chunk(zero_align, "fmt ", fmt_body(1, 2, 44100, 0, 16));
    add_chunk(zero_align, "data", {0, 0, 0, 0});
    put("zeroalign.wav", zero_align);
    std::vector<uint8_t> float_data = riff_header();
    // Format tag 3 is IEEE float, which this reader does not play.
    add_chunk(float_data, "fmt ", fmt_body(3, 2, 44100, 8, 32));
    add_chunk(float_data, "data", {0, 0, 0, 0, 0, 0, 0, 0});
    put("float.wav", float_data);
    put("empty.wav", {});
    // The content is a good PCM file, so it is the name that makes the reader refuse it.
    put("tone.ogg", pcm_file(2, 16, 100));
    register_data();
    for (const char* name : {"noformat.wav", "shortfmt.wav", "cutfmt.wav", "zeroalign.wav",
                             "float.wav", "empty.wav", "missing.wav", "tone.ogg"}) {
        Stream s;
        EXPECT_FALSE(open(s, name)) << name;
    }
}

TEST_F(WavSourceTest, TheLoopPartFollowsAndTheQueuedFileTakesOverAfterIt) {
    put("intro.wav", pcm_wav_file(tone(10, 300), 2, 44100));
    put("loop.wav", pcm_wav_file(tone(20, 500), 2, 44100));
    put("next.wav", pcm_wav_file(tone(30, 700), 2, 44100));
    register_data();
    Stream s;
    ASSERT_TRUE(open(s, "intro.wav", "loop.wav", -1));
    // Sizes in bytes: 10, 20 and 30 ms at 44100 Hz are 441, 882 and 1323 frames of 4 bytes.
    const size_t intro = 441 * 4, loop = 882 * 4, next = 1323 * 4;
    // A read stops at the end of a file, though a chunk has room for more; the loop part begins
    // with the next read.
    EXPECT_EQ(wav_read(storage, s, 1).size(), intro);
    EXPECT_TRUE(s.in_loop_part);
    EXPECT_EQ(s.first_pass_end, 0); // the intro is not the end of the first pass
    EXPECT_EQ(wav_read(storage, s, 1).size(), loop);
    EXPECT_EQ(s.first_pass_end, -1);
    s.queued_name = "next.wav";
    s.queued_loop_flag = 0;
    // Reset by hand so that the next end of a pass can be seen.
    s.first_pass_end = 0;
    // The loop part's pass in progress ends first.
    EXPECT_EQ(samples_of(wav_read(storage, s, 1)), tone(20, 500));
    // The switch happens within the read that returns the last bytes of the loop part, so the
    // stream already names the new file.
    EXPECT_EQ(s.file_name, "next.wav");
    EXPECT_EQ(s.loop, 0);
    EXPECT_TRUE(s.queued_name.empty());
    EXPECT_EQ(s.first_pass_end, -1);
    std::vector<uint8_t> last = wav_read(storage, s, 1);
    EXPECT_EQ(last.size(), next);
    EXPECT_EQ(samples_of(last), tone(30, 700));
    EXPECT_EQ(s.stop_time, -1);
}

TEST_F(WavSourceTest, ASwitchToAFileThatWillNotOpenGivesSilence) {
    put("intro.wav", pcm_wav_file(tone(10, 300), 2, 44100));
    register_data();
    Stream s;
    ASSERT_TRUE(open(s, "intro.wav", "gone.wav", -1));
    wav_read(storage, s, 1);
    // The read that uses up the intro also tries to open the loop part, so the failure shows at
    // once and the next read is empty.
    EXPECT_TRUE(s.source.broken);
    EXPECT_TRUE(wav_read(storage, s, 1).empty());
}

} // namespace
} // namespace tovrel::test
