// Seeds for the evaluator's fuzz target: complete hands in its input layout
// (14 tiles as 16-bit codes, 14 meld marks, the situation bytes, dora).
//
//     mahjong_seeds OUT_DIR
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// Marks left out of an initialiser are zero, so {} gives fourteen zero marks.
struct Seed {
    const char* name;
    int16_t tiles[14];
    int8_t marks[14];
    uint8_t flags;
};

// In flags the target reads bit value 1 as tsumo and 2 as first_turn, so the 3 of thirteen_orphans
// sets both.
constexpr Seed kSeeds[] = {
    {"seven_pairs_two_ways",
     {10, 11, 20, 21, 30, 31, 170, 171, 180, 181, 190, 191, 250, 251},
     {},
     0},
    {"pinfu_tsumo", {20, 30, 40, 90, 91, 150, 160, 170, 220, 230, 260, 270, 280, 240}, {}, 1},
    {"thirteen_orphans",
     {10, 90, 110, 190, 210, 290, 310, 320, 330, 340, 350, 360, 370, 11},
     {},
     3},
    {"closed_kan_riichi",
     {150, 151, 152, 20, 30, 40, 60, 70, 80, 230, 240, 250, 290, 291},
     {-1, -1, -1},
     0},
    {"open_chi", {20, 30, 40, 130, 140, 150, 180, 181, 240, 250, 260, 270, 280, 290}, {1, 2, 3}, 0},
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mahjong_seeds OUT_DIR\n");
        return 2;
    }
    std::filesystem::path out = std::filesystem::path(argv[1]) / "fuzz_mahjong_eval";
    std::filesystem::create_directories(out);
    for (const Seed& s : kSeeds) {
        std::vector<uint8_t> bytes;
        // Low byte first, as the target's memcpy into an int16_t expects on a little-endian
        // machine: 370 becomes 0x72, 0x01.
        for (int16_t t : s.tiles) {
            bytes.push_back(static_cast<uint8_t>(t & 0xFF));
            bytes.push_back(static_cast<uint8_t>((t >> 8) & 0xFF));
        }
        for (int8_t m : s.marks) {
            bytes.push_back(static_cast<uint8_t>(m));
        }
        // The target turns these into riichi 1, seat 1, prevailing 0 and mode 2 + 2 % 3 = 4. It
        // does not read the sixth byte, which still has to be there to keep the dora at offset 48.
        const uint8_t situation[6] = {s.flags, 1, 1, 0, 2, 0};
        bytes.insert(bytes.end(), situation, situation + 6);
        // These two bytes past the first 48 give the target 2 / 2 = 1 dora code.
        bytes.push_back(140); // a dora indicator, 4p
        bytes.push_back(0);
        std::ofstream(out / s.name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    return 0;
}
