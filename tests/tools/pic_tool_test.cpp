/*
 * Runs the picture tool as a separate process to convert between PNG and the RCT and RC8 formats,
 * then compares pixels with the generated picture it started from. Inputs are written with the
 * project's own PNG writer and results read back with its PNG reader, so a test sees only files,
 * exit status and messages. Status 1 stands for a picture or password that does not fit, 2 for a
 * wrong command line. Base pictures and leftover part files are placed in the test's folder before
 * the run that should meet them.
 */
#include "graphics/picture_samples.h"
#include "graphics/png_reader.h"
#include "graphics/png_writer.h"
#include "run_tool.h"
#include "support/temp_dir.h"

#include <cstring>
#include <gtest/gtest.h>

namespace tovrel::test {
namespace {
namespace fs = std::filesystem;

ToolResult pic(const std::vector<std::string>& args) {
    return run_tool(TOVREL_PIC, args);
}

void write_bytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    // Built from a pair of iterators, the string keeps zero bytes, which binary files are full of.
    write_file(path, std::string(bytes.begin(), bytes.end()));
}

std::vector<uint8_t> bytes_of(const fs::path& path) {
    std::string s = read_file(path);
    return {s.begin(), s.end()};
}

// A failed read is recorded but does not stop the test; the caller goes on with whatever d holds.
// Use it where colour and optional transparency matter.
DecodedPicture decoded_png(const fs::path& path) {
    std::vector<uint8_t> b = bytes_of(path);
    DecodedPicture d;
    EXPECT_EQ(read_png(b.data(), b.size(), d), TPngResult::Decoded);
    return d;
}

// Reads the one-byte pixel values as stored, which decoded_png does not check; paletted and grey
// results are compared this way.
PictureImage indexed_png(const fs::path& path) {
    std::vector<uint8_t> b = bytes_of(path);
    PictureImage p;
    EXPECT_EQ(read_png_indexed(b.data(), b.size(), p), TPngResult::Decoded);
    return p;
}

// A failure is reported at the line in here, so loops add SCOPED_TRACE to show which case it was.
void expect_ok(const ToolResult& r) {
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(PicTool, RctRoundTripsPhotoAndFlatArt) {
    TempDir dir;
    const struct {
        const char* name;
        PictureImage picture;
        std::vector<std::string> extra;
    } cases[] = {
        {"photo", photo_picture(320, 200), {}},
        {"flat", flat_picture(333, 97), {"--password", "ひみつ"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = c.name;
        write_bytes(dir / (base + ".png"), write_png(c.picture));
        std::vector<std::string> args = {"encode", (dir / (base + ".png")).string(),
                                         (dir / (base + ".rct")).string()};
        // Encode and decode get the same extra arguments, since a picture scrambled with a
        // password needs it again.
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        expect_ok(pic(args));
        args = {"decode", (dir / (base + ".rct")).string(), (dir / (base + "2.png")).string()};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        expect_ok(pic(args));
        DecodedPicture back = decoded_png(dir / (base + "2.png"));
        EXPECT_TRUE(same_pixels(back.colour, c.picture));
        EXPECT_FALSE(back.alpha);
    }
    // Info is given no password, yet it reads the size of a scrambled picture and reports that it
    // is scrambled.
    ToolResult info = pic({"info", (dir / "flat.rct").string()});
    expect_ok(info);
    // The data size is the file size less 20 bytes.
    EXPECT_EQ(info.out, "format: RCT\nsize: 333 x 97\nbits: 24\ndata: " +
                            std::to_string(fs::file_size(dir / "flat.rct") - 20) +
                            " bytes\nscrambled: yes\n");
    // Without the password decoding has to fail and leave no output file behind.
    ToolResult wrong = pic({"decode", (dir / "flat.rct").string(), (dir / "x.png").string()});
    EXPECT_EQ(wrong.status, 1);
    EXPECT_NE(wrong.err.find("another password"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "x.png"));
}

TEST(PicTool, AlphaPictureBecomesColourAndTransparencyFiles) {
    TempDir dir;
    PictureImage colour = flat_picture(120, 80);
    PictureImage mask = mask_picture(120, 80);
    write_bytes(dir / "chara.png", write_png(colour, &mask));
    expect_ok(pic({"encode", (dir / "chara.png").string(), (dir / "chara.rct").string()}));
    // The same PNG gives two files: the colours without --alpha, the transparency as an 8-bit
    // picture with it.
    expect_ok(
        pic({"encode", (dir / "chara.png").string(), (dir / "chara_.rc8").string(), "--alpha"}));
    expect_ok(pic({"decode", (dir / "chara_.rc8").string(), (dir / "mask.png").string()}));
    EXPECT_TRUE(same_pixels(indexed_png(dir / "mask.png"), mask));
    expect_ok(pic({"decode", (dir / "chara.rct").string(), (dir / "colour.png").string()}));
    EXPECT_TRUE(same_pixels(decoded_png(dir / "colour.png").colour, colour));
    // The decoded PNG of the original keeps its transparency.
    expect_ok(pic({"decode", (dir / "chara.png").string(), (dir / "again.png").string()}));
    DecodedPicture again = decoded_png(dir / "again.png");
    ASSERT_TRUE(again.alpha);
    EXPECT_TRUE(same_pixels(*again.alpha, mask));

    write_bytes(dir / "opaque.png", write_png(colour));
    ToolResult none =
        pic({"encode", (dir / "opaque.png").string(), (dir / "o_.rc8").string(), "--alpha"});
    // The command line is valid but the picture has no transparency to take, so this is status 1,
    // not 2. Below, a colour picture for RC8 without --alpha fails likewise.
    EXPECT_EQ(none.status, 1);
    ToolResult rgb = pic({"encode", (dir / "opaque.png").string(), (dir / "o.rc8").string()});
    EXPECT_EQ(rgb.status, 1);
}

TEST(PicTool, Rc8FromPalettedAndGreyPng) {
    TempDir dir;
    PictureImage paletted = make_picture_image(50, 30, true);
    for (int32_t y = 0; y < 30; ++y) {
        for (int32_t x = 0; x < 50; ++x) {
            // Both quotients run from 0 to 9, giving flat blocks of 5 by 3 pixels with indices 0
            // to 18.
            paletted.row(y)[x] = uint8_t((x / 5 + y / 3) % 40);
        }
    }
    for (int i = 0; i < 256; ++i) {
        // The casts wrap modulo 256, so entry 100 becomes 44, 155, 188, 0.
        paletted.palette[4 * i] = uint8_t(i * 3);
        paletted.palette[4 * i + 1] = uint8_t(255 - i);
        paletted.palette[4 * i + 2] = uint8_t(i * 7);
        paletted.palette[4 * i + 3] = 0;
    }
    write_bytes(dir / "pal.png", write_png(paletted));
    PictureImage grey = mask_picture(64, 64);
    write_bytes(dir / "grey.png", write_grey_png(grey));
    for (auto [name, picture] : {std::pair{"pal", &paletted}, {"grey", &grey}}) {
        SCOPED_TRACE(name);
        const std::string n = name;
        expect_ok(pic({"encode", (dir / (n + ".png")).string(), (dir / (n + ".rc8")).string()}));
        expect_ok(pic({"decode", (dir / (n + ".rc8")).string(), (dir / (n + "2.png")).string()}));
        EXPECT_TRUE(same_pixels(indexed_png(dir / (n + "2.png")), *picture));
    }
    ToolResult info = pic({"info", (dir / "grey.rc8").string()});
    // The 38 characters end right after the word data, because the byte count behind it depends on
    // how well the picture packs.
    EXPECT_EQ(info.out.substr(0, 38), "format: RC8\nsize: 64 x 64\nbits: 8\ndata");
}

TEST(PicTool, DifferencePictures) {
    TempDir dir;
    PictureImage base = photo_picture(200, 150);
    PictureImage changed = base;
    PictureImage face = flat_picture(60, 40);
    for (int32_t y = 0; y < 40; ++y) {
        // Pastes the face at column 70, row 50, with three bytes a pixel; everything outside
        // columns 70 to 129 and rows 50 to 89 still equals the base.
        std::memcpy(changed.row(50 + y) + 3 * 70, face.row(y), 60 * 3);
    }
    write_bytes(dir / "bg.png", write_png(base));
    write_bytes(dir / "bg_b.png", write_png(changed));
    expect_ok(pic({"encode", (dir / "bg_b.png").string(), (dir / "bg_b.rct").string(), "--base",
                   (dir / "bg.png").string()}));
    // The limit is 18000 bytes, a fifth of the 90000 bytes of raw pixels, which leaves room for
    // the changed part but not for the whole picture unpacked.
    EXPECT_LT(fs::file_size(dir / "bg_b.rct"), 200u * 150 * 3 / 5);
    ToolResult info = pic({"info", (dir / "bg_b.rct").string()});
    // Only the file name of the base is recorded, not the path given to --base. The decode that
    // follows names no base and relies on this.
    EXPECT_NE(info.out.find("base: bg.png\n"), std::string::npos) << info.out;
    expect_ok(pic({"decode", (dir / "bg_b.rct").string(), (dir / "out.png").string()}));
    EXPECT_TRUE(same_pixels(decoded_png(dir / "out.png").colour, changed));

    fs::remove(dir / "bg.png");
    ToolResult missing = pic({"decode", (dir / "bg_b.rct").string(), (dir / "out2.png").string()});
    // A missing base is a warning: decoding still succeeds and writes a picture.
    expect_ok(missing);
    EXPECT_NE(missing.err.find("warning: base picture bg.png not found"), std::string::npos);
    PictureImage marked = decoded_png(dir / "out2.png").colour;
    // Pixels are stored blue, green, red, so 0, 0, 255 is pure red, which marks pixels that should
    // have come from the base.
    EXPECT_EQ(marked.row(0)[0], 0);
    EXPECT_EQ(marked.row(0)[1], 0);
    EXPECT_EQ(marked.row(0)[2], 255);
    // Changed pixels need no base: column 80, row 60 is the face's own pixel at column 10, row 10.
    EXPECT_EQ(std::memcmp(marked.row(60) + 3 * 80, face.row(10) + 3 * 10, 3), 0);

    // A pure red pixel that the base does not have could not come back.
    write_bytes(dir / "bg.png", write_png(base));
    PictureImage red = base;
    // Byte 12 of row 3 starts the pixel at column 4, which the message reports as 4,3, column
    // first.
    red.row(3)[3 * 4] = 0;
    red.row(3)[3 * 4 + 1] = 0;
    red.row(3)[3 * 4 + 2] = 255;
    write_bytes(dir / "red.png", write_png(red));
    ToolResult refused = pic({"encode", (dir / "red.png").string(), (dir / "red.rct").string(),
                              "--base", (dir / "bg.png").string()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("pixel 4,3"), std::string::npos) << refused.err;
}

TEST(PicTool, ALeftoverPartFileOfTheOutputIsReplacedNeverWrittenThrough) {
    TempDir dir, outside;
    PictureImage picture = flat_picture(16, 8);
    write_bytes(dir / "in.png", write_png(picture));
    write_file(outside / "victim", "kept");
    // Encoding goes through out.rct.part; opening this link for writing would change victim
    // instead.
    fs::create_symlink(outside / "victim", dir / "out.rct.part");
    write_file(dir / "other.part", "not ours");
    expect_ok(pic({"encode", (dir / "in.png").string(), (dir / "out.rct").string()}));
    expect_ok(pic({"decode", (dir / "out.rct").string(), (dir / "back.png").string()}));
    EXPECT_TRUE(same_pixels(decoded_png(dir / "back.png").colour, picture));
    EXPECT_EQ(read_file(outside / "victim"), "kept");
    // symlink_status does not follow the link, so one left behind would be found even if its
    // target were gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "out.rct.part")));
    EXPECT_EQ(read_file(dir / "other.part"), "not ours");
}

TEST(PicTool, WrongArguments) {
    // In order: no command, no output name, an output type the tool does not write, an unknown
    // command, a password for RC8, and info without a file.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{},
                                               {"encode", "a.png"},
                                               {"encode", "a.png", "b.jpg"},
                                               {"frob", "x"},
                                               {"encode", "a.png", "b.rc8", "--password", "p"},
                                               {"info"}}) {
        EXPECT_EQ(pic(args).status, 2);
    }
}

} // namespace
} // namespace tovrel::test
