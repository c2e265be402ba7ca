// FIIdHandle over memory objects of each family: time, host reads, bytes
// read and heap allocations per identification, in the classic catalogue
// (second argument 0) and the extended one (1).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "alloc_counter.h"
#include "fi/fi_host.h"
#include "support/counting_object.h"

namespace {

// Builds a fixed table of small synthetic files once, then identifies each of them repeatedly
// under both catalogues. The benchmark's first argument is an index into that table and the second
// picks the catalogue through a global option set that lives for one run. One counting object
// serves all iterations, so its construction stays outside the timed loop; its counts and the
// allocation counter are summed and divided by the iterations.
struct Sample {
    const char *family;
    std::string name;
    std::vector<uint8_t> bytes;
};

std::vector<uint8_t> Text(const std::string &s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Keeps the head and fills up to size: "GIF89a" at 4096 becomes 6 bytes followed by 4090 of fill.
// A head longer than size would be cut.
std::vector<uint8_t> Padded(std::vector<uint8_t> head, size_t size, uint8_t fill) {
    head.resize(size, fill);
    return head;
}

std::string Repeat(const std::string &s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

const std::vector<Sample> &Samples() {
    static const std::vector<Sample> samples = {
        {"image", "a.gif", Padded(Text("GIF89a"), 4096, 0)},
        {"image", "a.png", Padded({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, 4096, 0)},
        {"document", "a.pdf", Padded(Text("%PDF-1.4\n"), 4096, ' ')},
        {"document", "a.rtf", Padded(Text("{\\rtf1\\ansi "), 4096, 'x')},
        {"archive", "a.zip", Padded({'P', 'K', 3, 4}, 4096, 0)},
        {"archive", "a.gz", Padded({0x1F, 0x8B, 8, 0}, 4096, 0)},
        {"markup", "a.html", Text(Repeat("<html><body><p>hello</p></body></html>\n", 50))},
        {"text", "a.txt", Text(Repeat("Plain words in plain lines, nothing else.\n", 100))},
        {"unknown", "a.bin", Padded({0x01, 0x02, 0x03}, 65536, 0x01)},
        {"executable", "a.so", Padded({0x7F, 'E', 'L', 'F', 2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0}, 4096, 0)},
    };
    return samples;
}

void BM_Identify(benchmark::State &state) {
    // The index is not checked, so the registered range must stay within the table.
    const Sample &s = Samples()[size_t(state.range(0))];
    const bool extended = state.range(1) != 0;
    state.SetLabel(std::string(s.family) + " " + s.name + (extended ? " extended" : " classic"));
    UTOptionSet *options = UTCreateOptionSet();
    UTSetOption(options, FIOPT_IDFLAGS, FI_IDFLAG_TEXT | (extended ? FI_IDFLAG_EXTENDED : 0u));
    UTSetGlobalOptionSet(options);
    fitest::CountingObject obj(s.bytes, s.name);
    uint64_t reads = 0, bytes = 0, allocs = 0;
    for (auto _ : state) {
        // Without the reset the sums would add running totals: two iterations of 3 reads each
        // would give 3 + 6 = 9 instead of 6.
        obj.ResetCounts();
        uint16_t id = 0;
        // Taken right around the call, so only allocations made during the identification count.
        uint64_t before = fibench::Allocations();
        FIIdHandle(&obj.io, &id);
        allocs += fibench::Allocations() - before;
        benchmark::DoNotOptimize(id);
        reads += uint64_t(obj.reads);
        bytes += obj.bytesRead;
    }
    double n = double(state.iterations());
    state.counters["host_reads"] = double(reads) / n;
    state.counters["bytes_read"] = double(bytes) / n;
    state.counters["allocs"] = double(allocs) / n;
    // Uninstalled before it is freed, so the global setting never refers to a freed set.
    UTSetGlobalOptionSet(nullptr);
    UTFreeOptionSet(options);
}
// Indexes 0 to 9 cover the ten samples, giving 20 cases with the two catalogues; a new sample runs
// only once this range is extended.
BENCHMARK(BM_Identify)->ArgsProduct({benchmark::CreateDenseRange(0, 9, 1), {0, 1}})->Unit(benchmark::kMicrosecond);

}  // namespace
