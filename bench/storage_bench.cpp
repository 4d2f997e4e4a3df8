// Name hashing against zlib's crc32, and resource lookups in a large archive.
#include "platform/headless/headless_platform.h"
#include "storage/archive_writer.h"
#include "storage/name_hash.h"
#include "storage/storage.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fstream>
#include <random>
#include <zlib.h>

namespace {
using namespace tovrel;
namespace fs = std::filesystem;

// Repeats the alphabet, so index 26 is 'a' again, and the text for a given length is the same for
// both hash functions.
std::string text_of(size_t length) {
    std::string s(length, 'a');
    for (size_t i = 0; i < length; ++i) {
        s[i] = static_cast<char>('a' + i % 26);
    }
    return s;
}

void BM_name_hash(benchmark::State& state) {
    std::string s = text_of(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(name_hash(s));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size()));
}
BENCHMARK(BM_name_hash)->Arg(12)->Arg(64)->Arg(4096);

// Uses the same text and lengths as BM_name_hash, so the bytes per second of the two can be set
// side by side.
void BM_zlib_crc32(benchmark::State& state) {
    std::string s = text_of(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size()));
}
BENCHMARK(BM_zlib_crc32)->Arg(12)->Arg(64)->Arg(4096);

constexpr int kEntries = 50'000;

// Archive entries and lookups both take their names from here, cg0.png to cg49999.png, so each
// lookup asks for an entry that was written.
std::string entry_name(int i) {
    return "cg" + std::to_string(i) + ".png";
}

// An archive of 50,000 one-byte entries in a temporary game folder.
struct LargeArchive {
    // All entries share one blob file as their source, which avoids creating 50,000 files on disk.
    // The stream that writes it is a temporary, closed before the archive is built.
    LargeArchive() {
        std::string pattern = (fs::temp_directory_path() / "tovrel-bench-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        fs::path blob = folder / "blob";
        std::ofstream(blob) << "x";
        std::vector<ArchiveSource> sources;
        for (int i = 0; i < kEntries; ++i) {
            sources.push_back({resource_key(entry_name(i)), entry_name(i), blob});
        }
        write_archive(folder / "data.arc", 2, sources);
        for (int i = 0; i < kEntries; ++i) {
            names.push_back(entry_name(i));
        }
        // Shuffled so that successive lookups jump about the table instead of walking it in the
        // order of writing. The fixed seed repeats the same order in each run.
        std::shuffle(names.begin(), names.end(), std::mt19937(1));
    }
    // The benches declare the archive first, so it is destroyed last and the folder is removed
    // only after their Storage is gone.
    ~LargeArchive() { fs::remove_all(folder); }
    fs::path folder;
    std::vector<std::string> names;
};

// Times the search alone: the keys are computed before the loop and the table is used directly.
// The reference into groups[0] holds because no group is added after it is taken.
void BM_archive_table_search(benchmark::State& state) {
    LargeArchive archive;
    HeadlessPlatform platform(nullptr);
    MessageBoxes boxes(platform);
    Storage storage(boxes, archive.folder);
    register_group(storage, "data", false);
    const ArchiveTable& table = storage.groups[0]->table;
    std::vector<uint32_t> keys;
    for (const std::string& n : archive.names) {
        keys.push_back(resource_key(n));
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(find_archive_entry(table, keys[i]));
        // Wraps to 0 after the last key, so any number of iterations stays in range.
        i = (i + 1) % keys.size();
    }
}
BENCHMARK(BM_archive_table_search);

// The whole query a caller makes: key from the name, lock, search.
void BM_resource_size_in_archive(benchmark::State& state) {
    LargeArchive archive;
    HeadlessPlatform platform(nullptr);
    MessageBoxes boxes(platform);
    Storage storage(boxes, archive.folder);
    register_group(storage, "data", false);
    size_t i = 0;
    for (auto _ : state) {
        // The name is passed instead of a ready key, so the difference from
        // BM_archive_table_search is the cost around the search.
        benchmark::DoNotOptimize(resource_size(storage, archive.names[i]));
        i = (i + 1) % archive.names.size();
    }
}
BENCHMARK(BM_resource_size_in_archive);

// The same with a cache folder of 20 files, which every non-audio name tries first.
void BM_resource_size_with_cache_folder(benchmark::State& state) {
    LargeArchive archive;
    fs::path cache = archive.folder / "cache";
    fs::create_directory(cache);
    // The files are named override0.png to override19.png, and no lookup asks for those names.
    // Each query therefore misses the cache folder and goes on to the archive, which measures the
    // added cost of a miss.
    for (int i = 0; i < 20; ++i) {
        std::ofstream(cache / ("override" + std::to_string(i) + ".png")) << "x";
    }
    HeadlessPlatform platform(nullptr);
    MessageBoxes boxes(platform);
    Storage storage(boxes, archive.folder);
    storage.base_folder = cache;
    register_group(storage, "data", false);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(resource_size(storage, archive.names[i]));
        i = (i + 1) % archive.names.size();
    }
}
BENCHMARK(BM_resource_size_with_cache_folder);

} // namespace

BENCHMARK_MAIN();
