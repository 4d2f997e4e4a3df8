/*
 * Drives the archive tool from outside: a test writes a small source folder, packs it through the
 * command line, and judges the exit status, the printed text and the files that come back. Damaged
 * or odd archives are made by packing a valid one, then changing its bytes before it is listed or
 * extracted. Status 0 covers runs that only warned, 1 a job that failed and 2 a wrong command
 * line. Each test has its own temporary folders, so none depends on another's files.
 */
#include "base/le.h"
#include "run_tool.h"
#include "storage/name_hash.h"
#include "support/temp_dir.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <map>

namespace tovrel::test {
namespace {
namespace fs = std::filesystem;

ToolResult arc(const std::vector<std::string>& args) {
    return run_tool(TOVREL_ARC, args);
}

// Keys are paths relative to root, so trees in different places compare equal when names and
// contents match. Folders add no entry of their own, so an empty one goes unnoticed.
std::map<std::string, std::string> tree(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (e.is_regular_file()) {
            files[fs::relative(e.path(), root).string()] = read_file(e.path());
        }
    }
    return files;
}

std::string hex_key(std::string_view name) {
    // Eight hex digits and the closing NUL fill the nine bytes exactly.
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08x", resource_key(name));
    return buf;
}

TEST(ArcTool, PackListExtractRestoresTheTree) {
    TempDir src, work;
    // The explicit length keeps the NUL and the byte after it; without it the string would end
    // after eight bytes.
    src.write("title.png", std::string("\x89PNG\r\n\x1a\n\0\xff", 10));
    src.write("bgm/Theme.ogg", std::string(70000, 'o'));
    src.write("bgm/タイトル.wav", "RIFF");
    src.write("empty.bin", "");
    for (const char* version : {"--v1", "--v2"}) {
        fs::path out = work / (std::string("game") + version + ".arc");
        ToolResult packed = arc({"pack", version, out.string(), src.path().string()});
        ASSERT_EQ(packed.status, 0) << packed.err;

        ToolResult listed = arc({"list", out.string()});
        ASSERT_EQ(listed.status, 0) << listed.err;
        // The key comes from the file name alone, in lower case: bgm/Theme.ogg is listed under the
        // key of theme.ogg, while the name column keeps folder and case.
        EXPECT_NE(listed.out.find(hex_key("theme.ogg")), std::string::npos);
        EXPECT_NE(listed.out.find("      70000 bgm\\Theme.ogg\n"), std::string::npos) << listed.out;
        EXPECT_NE(listed.out.find("bgm\\タイトル.wav"), std::string::npos);

        fs::path back = work / (std::string("back") + version);
        ToolResult extracted = arc({"extract", out.string(), back.string()});
        ASSERT_EQ(extracted.status, 0) << extracted.err;
        // Comparing whole maps also catches lost or extra files, the empty one included, and
        // stored backslashes that did not become folders again.
        EXPECT_EQ(tree(back), tree(src.path())) << version;
    }
}

TEST(ArcTool, PackSelectsLikeTheFolderScanAndRefusesKeyClashes) {
    TempDir src, work;
    src.write("a.png", "a");
    src.write("readme.txt", "skipped");
    src.write(".hidden", "skipped");
    src.write("backup/old.png", "skipped");
    fs::path out = work / "x.arc";
    ASSERT_EQ(arc({"pack", out.string(), src.path().string()}).status, 0);
    ToolResult listed = arc({"list", out.string()});
    // The whole output is compared, so an entry for any of the three skipped files would fail
    // here.
    EXPECT_EQ(listed.out, hex_key("a.png") + "         55          1 a.png\n");

    // Keys ignore both folder and case, so this file gets the key of a.png, and pack has to refuse
    // the pair and name both.
    src.write("sub/A.PNG", "clash");
    ToolResult clash = arc({"pack", out.string(), src.path().string()});
    EXPECT_EQ(clash.status, 1);
    EXPECT_NE(clash.err.find("a.png and "), std::string::npos) << clash.err;
    EXPECT_NE(clash.err.find("A.PNG have the same key " + hex_key("a.png")), std::string::npos);
}

TEST(ArcTool, RepackingLeavesTheEarlierOutputOut) {
    TempDir src;
    src.write("a.png", "a");
    // The archive lies inside the folder being packed, so the second run finds the first one's
    // output there. Equal bytes show that it was not packed into itself.
    std::string out = (src / "game.arc").string();
    ASSERT_EQ(arc({"pack", out, src.path().string()}).status, 0);
    std::string first = read_file(out);
    ASSERT_EQ(arc({"pack", out, src.path().string()}).status, 0);
    EXPECT_EQ(read_file(out), first);

    TempDir empty, work;
    // An empty folder is refused without a version option but accepted with --v1, which then lists
    // as no lines at all.
    ToolResult v2 = arc({"pack", (work / "e.arc").string(), empty.path().string()});
    EXPECT_EQ(v2.status, 1);
    EXPECT_NE(v2.err.find("nothing to pack"), std::string::npos);
    EXPECT_EQ(arc({"pack", "--v1", (work / "e.arc").string(), empty.path().string()}).status, 0);
    EXPECT_EQ(arc({"list", (work / "e.arc").string()}).out, "");
}

TEST(ArcTool, DamagedArchiveIsAnErrorNotACrash) {
    TempDir work;
    std::string good;
    {
        TempDir src;
        src.write("a.png", "aaaa");
        ASSERT_EQ(arc({"pack", (work / "g.arc").string(), src.path().string()}).status, 0);
        good = read_file(work / "g.arc");
    }
    std::string bytes = good;
    // One byte too many at the end is enough to count as damage.
    bytes += "!";
    write_file(work / "long.arc", bytes);
    bytes = good;
    // Overwrites the four bytes from offset 16 with a huge number, leaving the file's length as it
    // was.
    store_u32le(reinterpret_cast<uint8_t*>(bytes.data() + 16), 0x7FFFFFFF);
    write_file(work / "count.arc", bytes);
    write_file(work / "text.arc", "not an archive at all, just text");
    for (const char* name : {"long.arc", "count.arc", "text.arc"}) {
        for (const char* command : {"list", "extract"}) {
            std::vector<std::string> args = {command, (work / name).string()};
            // Extract also needs a target folder; without it the run would test the argument check
            // instead of the archive.
            if (std::string(command) == "extract") {
                args.push_back((work / "out").string());
            }
            ToolResult r = arc(args);
            // A crash gives status -1 from run_tool, so asking for exactly 1 tells a reported
            // error from a crash.
            EXPECT_EQ(r.status, 1) << name << " " << command;
            EXPECT_NE(r.err.find("damaged archive"), std::string::npos) << r.err;
        }
    }
    EXPECT_EQ(arc({"list", (work / "absent.arc").string()}).status, 1);
}

TEST(ArcTool, ExtractNeverLeavesTheTargetFolder) {
    TempDir src, work;
    src.write("a.png", "a");
    fs::path out = work / "x.arc";
    ASSERT_EQ(arc({"pack", out.string(), src.path().string()}).status, 0);
    // Rewrite the stored name "a.png" to "..\a.p" (same length).
    std::string bytes = read_file(out);
    size_t at = bytes.find("a.png");
    ASSERT_NE(at, std::string::npos);
    // The new name is five bytes like the old one, so nothing behind it moves. Followed as a path
    // from dest, it would lead to work/ap.
    bytes.replace(at, 5, "..\\ap");
    write_file(out, bytes);
    ToolResult r = arc({"extract", out.string(), (work / "dest").string()});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("unsafe name"), std::string::npos);
    // The stored key was not touched, so the entry is still extracted, under the eight digits of
    // its old name's key.
    EXPECT_EQ(read_file(work / "dest" / hex_key("a.png")), "a");
    EXPECT_FALSE(fs::exists(work / "ap"));
}

TEST(ArcTool, ExtractNamesANameWithANulByItsKey) {
    TempDir src, work;
    src.write("b.png", "b");
    src.write("c.png", "c");
    fs::path out = work / "x.arc";
    ASSERT_EQ(arc({"pack", out.string(), src.path().string()}).status, 0);
    std::string bytes = read_file(out);
    size_t at = bytes.find("b.png");
    ASSERT_NE(at, std::string::npos);
    // Replaces the dot, so the stored name reads as "b" to code that stops at a NUL.
    bytes[at + 1] = '\0';
    write_file(out, bytes);
    ToolResult r = arc({"extract", out.string(), (work / "dest").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    std::map<std::string, std::string> got = tree(work / "dest");
    EXPECT_EQ(got[hex_key("b.png")], "b") << "a name cut by a NUL is not used";
    EXPECT_EQ(got["c.png"], "c");
    // Looking up a missing name with [] adds it to the map, so a file under a wrong name would
    // make this three.
    EXPECT_EQ(got.size(), 2u);
}

TEST(ArcTool, ExtractWarnsAboutRepeatedAndClashingNamesAndGoesOn) {
    TempDir src, work;
    src.write("a1.png", "1");
    src.write("a2.png", "2");
    src.write("cc", "file");
    src.write("cc2/d.png", "in folder");
    src.write("e.png", "e");
    fs::path out = work / "x.arc";
    ASSERT_EQ(arc({"pack", out.string(), src.path().string()}).status, 0);
    // Stored names of the same length: "a2.png" becomes a second "a1.png", and
    // "cc2\d.png" a file below "cc", which is a file itself.
    std::string bytes = read_file(out);
    for (auto [from, to] : {std::pair{"a2.png", "a1.png"}, std::pair{"cc2\\d.png", "cc\\dd.png"}}) {
        // The archive separates folders with a backslash, hence the spelling of the second pair.
        size_t at = bytes.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        bytes.replace(at, std::strlen(from), to);
    }
    write_file(out, bytes);
    ToolResult r = arc({"extract", out.string(), (work / "dest").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("repeats the name"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("is both a file and a folder; skipped"), std::string::npos) << r.err;
    std::map<std::string, std::string> got = tree(work / "dest");
    EXPECT_EQ(got.count("a1.png"), 1u);
    EXPECT_EQ(got["e.png"], "e") << "entries after the clashes are extracted";
    // Five entries go in; the repeated a1.png and the clash over cc each cost one.
    EXPECT_EQ(got.size(), 3u) << "a1.png, e.png and one of cc and cc/dd.png";
    for (const auto& [name, content] : got) {
        EXPECT_EQ(name.find(".part"), std::string::npos) << name;
    }
}

TEST(ArcTool, ExtractReplacesLeftoverPartFilesOfItsOwnNamesOnly) {
    TempDir src, work, outside;
    src.write("a.png", "a");
    src.write("sub/b.png", "b");
    fs::path out = work / "x.arc";
    ASSERT_EQ(arc({"pack", out.string(), src.path().string()}).status, 0);
    fs::path dest = work / "dest";
    write_file(outside / "victim", "kept");
    write_file(dest / "sub" / "b.png.part", "half");
    // If the tool opened this leftover for writing, it would follow the link and overwrite victim.
    fs::create_symlink(outside / "victim", dest / "a.png.part");
    // No entry is called z.png, so this file must survive although it ends in .part.
    write_file(dest / "z.png.part", "not an entry");
    ToolResult r = arc({"extract", out.string(), dest.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    std::map<std::string, std::string> want = {
        {"a.png", "a"}, {"sub/b.png", "b"}, {"z.png.part", "not an entry"}};
    EXPECT_EQ(tree(dest), want);
    // This looks at the link itself, not at the file it points to.
    EXPECT_FALSE(fs::is_symlink(dest / "a.png.part"));
    EXPECT_EQ(read_file(outside / "victim"), "kept");
}

TEST(ArcTool, HashPrintsResourceKeys) {
    ToolResult r = arc({"hash", "Start.TVO", "タイトル.png", ""});
    ASSERT_EQ(r.status, 0);
    // The second name is given to the tool in UTF-8, but its key is that of the Shift-JIS bytes
    // written out here.
    EXPECT_EQ(r.out, hex_key("start.tvo") + "\n" + hex_key("\x83\x5E\x83\x43\x83\x67\x83\x8B.png") +
                         "\n00000000\n");
}

TEST(ArcTool, UsageErrors) {
    EXPECT_EQ(arc({}).status, 2);
    // An unknown version is a usage error, so a and b need not exist.
    EXPECT_EQ(arc({"pack", "--v3", "a", "b"}).status, 2);
    EXPECT_EQ(arc({"frobnicate"}).status, 2);
    EXPECT_EQ(arc({"--help"}).status, 0);
}

} // namespace
} // namespace tovrel::test
