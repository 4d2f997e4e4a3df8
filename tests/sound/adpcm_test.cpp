// Our Microsoft ADPCM decoder against sox's, on files sox encodes at test time.
#include "riff_samples.h"
#include "sound/ms_adpcm.h"
#include "sound/wav_source.h"
#include "sound_fixture.h"

#include <cstdlib>

namespace tovrel::test {
namespace {

// A test calls encode first, then register_data, then opens the files by name through storage.
class AdpcmTest : public SoundTest {
  protected:
    // The tone through sox into data/NAME.wav (ADPCM) and data/NAME_ref.wav
    // (sox's own decoding of it, 16-bit PCM).
    void encode(const std::string& name, int32_t channels) {
        // The pitch sweep keeps the signal changing, so the adaptive step size is exercised from
        // block to block.
        ToneShape shape;
        shape.ms = 700;
        shape.from_hz = 200;
        shape.to_hz = 5000;
        shape.amplitude = 0.9;
        shape.channels = channels;
        dir.write("src.wav", to_text(pcm_wav_file(tone_samples(shape), channels, 44100)));
        std::filesystem::create_directories(dir / "data");
        std::string adpcm = (dir / "data" / (name + ".wav")).string();
        std::string ref = (dir / "data" / (name + "_ref.wav")).string();
        // The second sox run reads what the first one wrote, so each exit status is checked before
        // going on.
        ASSERT_EQ(
            std::system(("sox " + (dir / "src.wav").string() + " -e ms-adpcm " + adpcm).c_str()),
            0);
        ASSERT_EQ(std::system(("sox " + adpcm + " -e signed-integer -b 16 " + ref).c_str()), 0);
    }
    static std::string to_text(const std::vector<uint8_t>& b) { return {b.begin(), b.end()}; }
    // Every byte a Stream of the file reads, pass by pass, until its end.
    struct Opened {
        uint32_t read_chunk = 0, output_chunk = 0;
        WaveFormat source_format, output_format;
    };
    std::vector<uint8_t> read_all(const std::string& name, Opened* opened = nullptr) {
        Stream s;
        s.file_name = name;
        EXPECT_TRUE(wav_open(storage, s.source, name)) << name;
        if (opened) {
            opened->read_chunk = s.source.read_chunk;
            opened->output_chunk = s.source.output_chunk;
            opened->output_format = s.source.output_format;
            opened->source_format = s.source.source_format;
        }
        std::vector<uint8_t> all;
        // A non-zero stop_time marks the end of the stream. The cap of 1000 reads keeps a stream
        // that never ends from hanging the test.
        for (int reads = 0; s.stop_time == 0 && reads < 1000; ++reads) {
            std::vector<uint8_t> b = wav_read(storage, s, 1);
            all.insert(all.end(), b.begin(), b.end());
        }
        return all;
    }
};

TEST_F(AdpcmTest, DecodesAsSoxDoesInMonoAndStereo) {
    if (std::system("command -v sox >/dev/null") != 0) {
        GTEST_FAIL() << "sox is missing (scripts/ensure-deps.sh test installs it)";
    }
    for (int32_t channels : {1, 2}) {
        std::string name = "adpcm" + std::to_string(channels);
        encode(name, channels);
        register_data();
        Opened opened;
        std::vector<uint8_t> ours = read_all(name + ".wav", &opened);
        std::vector<uint8_t> theirs = read_all(name + "_ref.wav");
        EXPECT_EQ(opened.source_format.tag, kFormatMsAdpcm);
        uint16_t align = opened.source_format.block_align;
        // The base is rounded down to whole blocks, so no read splits one. With a base of 1000 and
        // blocks of 256, 1000 - 232 = 768 would be read.
        EXPECT_EQ(opened.read_chunk, kAdpcmChunkBase - kAdpcmChunkBase % align);
        // Each 4-bit code becomes a 16-bit sample, hence the factor of four.
        EXPECT_EQ(opened.output_chunk, 4 * opened.read_chunk);
        EXPECT_EQ(opened.output_format.tag, kFormatPcm);
        EXPECT_EQ(opened.output_format.bits, 16);
        EXPECT_EQ(opened.output_format.block_align, 2 * channels);
        // 700 ms of mono is 30870 samples or 61740 bytes, so a nearly empty result cannot pass the
        // comparison below.
        ASSERT_GT(ours.size(), 10000u);
        // sox decodes the last block as far as its sample count says.
        ASSERT_LE(theirs.size(), ours.size());
        // Only the length of sox's output is compared; the size check above keeps std::equal
        // inside ours.
        EXPECT_TRUE(std::equal(theirs.begin(), theirs.end(), ours.begin())) << channels;
        // The next round registers the data folder again and must not find this round's groups.
        storage.groups.clear();
    }
}

TEST_F(AdpcmTest, APredictorOutOfRangeIsSilenceForThatRead) {
    encode("bad", 1);
    std::filesystem::path file = dir / "data" / "bad.wav";
    std::string bytes = read_file(file);
    // The chunk's name and its size take four bytes each, so the first block starts 8 bytes after
    // the match.
    size_t data = bytes.find("data");
    ASSERT_NE(data, std::string::npos);
    bytes[data + 8] = 7; // the first block's predictor; sox writes the seven standard pairs
    write_file(file, bytes);
    register_data();
    Stream s;
    s.file_name = "bad.wav";
    ASSERT_TRUE(wav_open(storage, s.source, "bad.wav"));
    std::vector<uint8_t> first = wav_read(storage, s, 1);
    // The silence is as long as the bytes read, not four times as long like decoded output.
    EXPECT_EQ(first, std::vector<uint8_t>(s.source.read_chunk, 0));
    // The bad block spoils its own read only; the stream goes on and decodes the next one.
    std::vector<uint8_t> second = wav_read(storage, s, 1);
    EXPECT_NE(second, std::vector<uint8_t>(second.size(), 0));

    AdpcmLayout layout = *adpcm_layout(s.source.source_format);
    std::vector<uint8_t> block(layout.block_align, 0);
    // The coefficients lie flat in pairs, so half their count is the first predictor index out of
    // range.
    block[0] = static_cast<uint8_t>(layout.coefficients.size() / 2);
    EXPECT_EQ(decode_ms_adpcm(layout, block.data(), block.size()), std::nullopt);
    block[0] = 0;
    std::optional<std::vector<uint8_t>> silent =
        decode_ms_adpcm(layout, block.data(), block.size());
    ASSERT_TRUE(silent);
    // An all-zero block is valid and gives a full block of two-byte mono samples.
    EXPECT_EQ(silent->size(), size_t(layout.samples_per_block) * 2);
}

} // namespace
} // namespace tovrel::test
