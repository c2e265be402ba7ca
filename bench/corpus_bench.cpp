// FIIdHandle over memory objects of the real-file corpus, one case per
// family folder (tests/corpus/<family>/): time per file, bytes read and heap
// allocations, the bundled host's memory objects included.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "fi/fi_host.h"
#include "support/corpus.h"
#include "support/metered_object.h"

namespace {

namespace fs = std::filesystem;

// Initializing a namespace-scope constant reads the corpus into memory, groups it by top folder
// and registers one benchmark per group. Each benchmark finds its group by name, then opens,
// identifies and closes each of its files from memory on every iteration. Totals build up over all
// iterations and become per-file averages at the end.
struct Family {
    // Parallel to names: index i in both vectors is the same file.
    std::vector<std::vector<uint8_t>> files;
    std::vector<std::string> names;
};

std::map<std::string, Family> LoadFamilies() {
    std::map<std::string, Family> families;
    for (const fitest::CorpusFile &file : fitest::CorpusFiles()) {
        fs::path path(file.path);
        // A path such as "x/y/a.bin" goes to family "x"; a bare "a.bin" has no parent and goes to
        // "common".
        std::string family = path.has_parent_path() ? path.begin()->string() : "common";
        std::ifstream in(fs::path(fitest::CorpusDir()) / path, std::ios::binary);
        Family &f = families[family];
        f.files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        f.names.push_back(path.filename().string());
    }
    return families;
}

const std::map<std::string, Family> &Families() {
    // Built on the first call, which registration makes during static initialization; later calls
    // return the same map.
    static const std::map<std::string, Family> families = LoadFamilies();
    return families;
}

void BM_IdentifyCorpusFamily(benchmark::State &state, const std::string &name) {
    const Family &family = Families().at(name);
    uint64_t files = 0, bytes = 0, allocs = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < family.files.size(); ++i) {
            IOMemorySpec spec{family.files[i].data(), uint32_t(family.files[i].size()), family.names[i].c_str()};
            // Read before the open and again after the close, so allocations made in setting up
            // and tearing down the objects count too. A file that fails to open adds to none of
            // the totals.
            uint64_t before = fibench::Allocations();
            IOObject *inner = nullptr;
            if (IOOpen(&inner, IOSPEC_MEMORY, &spec, 0) != 0) continue;
            fitest::HostMeter meter;
            IOObject *io = fitest::MeterObject(inner, &meter);
            uint16_t id = 0;
            FIIdHandle(io, &id);
            benchmark::DoNotOptimize(id);
            io->Close(io);
            allocs += fibench::Allocations() - before;
            bytes += meter.bytesRead;
            ++files;
        }
    }
    state.SetItemsProcessed(int64_t(files));
    state.counters["files"] = double(family.files.size());
    // The divisor counts identifications, not distinct files: 3 files over 100 iterations divide
    // by 300, while the "files" counter shows 3.
    state.counters["bytes_read"] = double(bytes) / double(files);
    state.counters["allocs"] = double(allocs) / double(files);
}

// One case per family, registered once the corpus is known.
int RegisterFamilies() {
    // The init capture gives each lambda its own copy of the name; C++17 does not allow a
    // structured binding to be captured directly.
    for (const auto &[name, family] : Families())
        benchmark::RegisterBenchmark(("BM_IdentifyCorpus/" + name).c_str(),
                                     [name = name](benchmark::State &s) { BM_IdentifyCorpusFamily(s, name); })
            ->Unit(benchmark::kMicrosecond);
    return 0;
}
const int registered = RegisterFamilies();

}  // namespace
