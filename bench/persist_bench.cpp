// Saving and loading a game of 5,000 global variables (numbers, strings and
// arrays, some shared) and a full message log, written and synced on this
// machine's disk: ours (snapshot, save file and system file, each through the
// safe file layer) against the same save file's bytes written with one
// fwrite and fsync, the least any save can cost.
#include "peer_ratio.h"
#include "persist/save_files.h"
#include "persist/save_snapshot.h"
#include "platform/headless/headless_platform.h"
#include "vm/thread_list.h"

#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace tovrel::bench {
namespace {

namespace fs = std::filesystem;

// Builds a game state in memory and a folder of its own on disk, which the four benchmarks below
// save and load. Each benchmark makes its own SaveBench before its timed loop, so filling the
// variables is not measured. The save side repeats snapshot and write; the load side writes one
// save first and then reads it again and again.
struct SaveBench {
    SaveBench() {
        // The process id keeps two runs at the same time out of each other's folder.
        folder = fs::temp_directory_path() / ("tovrel-persist-bench-" + std::to_string(getpid()));
        fs::create_directories(folder);
        p.folders.write = folder;
        p.folders.read = {folder};
        reset_run_threads(vm);
        vm.threads[0]->frames.emplace_back();
        ArrayRecord* shared = new_array(ValueKind::IntArray, 64, 1, 1);
        for (uint32_t i = 0; i < 5000; ++i) {
            Value* v = vm.globals.append(0x10000 + i, StorageClass::Global);
            // Each kind gets 1250 of the 5000 variables; i = 6 gives 2, the shared array, which
            // gains one reference per variable that holds it.
            switch (i % 4) {
            case 0:
                *v = int_value(int32_t(i));
                break;
            case 1:
                *v = string_value(new_string("text of variable " + std::to_string(i)));
                break;
            case 2:
                *v = array_value(shared);
                ++shared->refs;
                break;
            default:
                *v = array_value(new_array(ValueKind::StringArray, 4, 1, 1));
                break;
            }
            // Set after the switch, because assigning a whole Value there can overwrite the hash.
            v->hash = 0x10000 + i;
        }
        // Gives up the reference held here since new_array, leaving the array to the variables
        // alone.
        release_array(shared);
        SavedMessageLog full;
        for (size_t i = 0; i < full.buffer.size(); ++i) {
            full.buffer[i] = static_cast<uint8_t>('a' + i % 26);
        }
        // The hook keeps its own copy of the log, since the local one ends with the constructor.
        p.hooks.save_message_log = [full] { return full; };
        p.saving_allowed = true;
        p.save_points_enabled = true;
    }
    ~SaveBench() {
        vm.threads.clear();
        // The error code keeps remove_all from throwing file system errors out of the destructor.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // Declaration order matters: each member is built from those above it, boxes from platform,
    // storage from boxes, vm from both.
    HeadlessPlatform platform{nullptr};
    MessageBoxes boxes{platform};
    Storage storage{boxes, {}};
    Vm vm{storage, boxes};
    Persist p;
    fs::path folder;
};

void BM_Save_ours(benchmark::State& state) {
    SaveBench b;
    for (auto _ : state) {
        take_snapshot(b.vm, b.p, nullptr);
        benchmark::DoNotOptimize(write_save(b.vm, b.p, b.folder / "tovrel_0001.sav"));
    }
}

void BM_Save_fwrite_fsync(benchmark::State& state) {
    SaveBench b;
    take_snapshot(b.vm, b.p, nullptr);
    // Encoded once outside the loop, so only the file work is timed.
    std::vector<uint8_t> bytes = encode_save_file(b.p.snapshot, b.p.thumbnail);
    fs::path path = b.folder / "plain.sav";
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        // fflush hands the C library's buffer to the system; without it fsync could miss bytes
        // still held there.
        std::fflush(f);
        fsync(fileno(f));
        std::fclose(f);
    }
}

void BM_Load_ours(benchmark::State& state) {
    SaveBench b;
    take_snapshot(b.vm, b.p, nullptr);
    write_save(b.vm, b.p, b.folder / "tovrel_0001.sav");
    for (auto _ : state) {
        std::optional<LoadedSave> save = read_save(b.folder / "tovrel_0001.sav");
        std::optional<ResolvedSave> resolved = resolve_save(b.vm, std::move(*save));
        // Emptied on each pass, so apply_save does not start from the variables of the pass
        // before.
        b.vm.globals.clear();
        apply_save(b.vm, *resolved);
        benchmark::DoNotOptimize(b.vm.globals.size());
    }
}

void BM_Load_fread(benchmark::State& state) {
    SaveBench b;
    take_snapshot(b.vm, b.p, nullptr);
    write_save(b.vm, b.p, b.folder / "tovrel_0001.sav");
    // Allocated before the loop; the loop times only opening, reading and closing, with nothing
    // decoded.
    std::vector<uint8_t> bytes(fs::file_size(b.folder / "tovrel_0001.sav"));
    for (auto _ : state) {
        std::FILE* f = std::fopen((b.folder / "tovrel_0001.sav").c_str(), "rb");
        benchmark::DoNotOptimize(std::fread(bytes.data(), 1, bytes.size(), f));
        std::fclose(f);
    }
}

BENCHMARK(BM_Save_ours)->Name("BM_Save/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save_fwrite_fsync)->Name("BM_Save/fwrite_fsync")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load_ours)->Name("BM_Load/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load_fread)->Name("BM_Load/fread")->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tovrel::bench

TOVREL_BENCHMARK_MAIN_WITH_RATIOS()
