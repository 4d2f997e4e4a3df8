// A child saves in a loop and is killed with SIGKILL at a random moment, again
// and again; after every kill each slot must hold a whole save, the old one or
// the new one. Usage: persist_crash_sweep FOLDER [ROUNDS]
#include "persist/save_file_format.h"
#include "storage/safe_file.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using namespace tovrel;
namespace fs = std::filesystem;

namespace {

constexpr int kSlots = 3;
constexpr int kVersions = 4;

// Distinct saves of different sizes, so that a torn file cannot pass as another.
std::vector<uint8_t> version(int v) {
    SaveSnapshot s;
    s.title = "version " + std::to_string(v);
    for (int i = 0; i < 200 * (v + 1); ++i) {
        Value x = string_value(new_string(std::string(20 + v, char('a' + v))));
        x.hash = uint32_t(i);
        s.globals.push(x);
    }
    return encode_save_file(s, Thumbnail{8, 8, std::vector<uint8_t>(192, uint8_t(v))});
}

[[noreturn]] void save_forever(const fs::path& folder, const std::vector<std::vector<uint8_t>>& v) {
    for (unsigned n = 0;; ++n) {
        fs::path slot = folder / ("tovrel_000" + std::to_string(n % kSlots) + ".sav");
        SafeWriteOptions keep;
        keep.keep_backup = (n % 2) == 0;
        write_file_safely(slot, v[n % kVersions], keep);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: persist_crash_sweep FOLDER [ROUNDS]\n");
        return 2;
    }
    fs::path folder = argv[1];
    int rounds = argc > 2 ? std::atoi(argv[2]) : 2000;
    fs::create_directories(folder);
    std::vector<std::vector<uint8_t>> versions;
    for (int v = 0; v < kVersions; ++v) {
        versions.push_back(version(v));
    }
    std::mt19937 rng(2026);
    auto started = std::chrono::steady_clock::now();
    for (int round = 0; round < rounds; ++round) {
        pid_t child = fork();
        if (child == 0) {
            save_forever(folder, versions);
        }
        usleep(200 + rng() % 8000);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        for (int s = 0; s < kSlots; ++s) {
            fs::path slot = folder / ("tovrel_000" + std::to_string(s) + ".sav");
            std::optional<std::vector<uint8_t>> bytes = read_whole_file(slot, 1 << 24);
            if (!bytes) {
                continue; // not written yet
            }
            bool whole = false;
            for (const auto& v : versions) {
                whole = whole || *bytes == v;
            }
            if (!whole || !decode_save_file(*bytes)) {
                std::fprintf(stderr, "round %d: %s is torn (%zu bytes)\n", round, slot.c_str(),
                             bytes->size());
                return 1;
            }
        }
    }
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("crash sweep: %d kills, every slot whole (%.1f s)\n", rounds, seconds);
    return 0;
}
