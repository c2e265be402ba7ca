// The reader's per-byte cost next to a plain loop over the same bytes, and
// the host calls it makes per window.
#include <benchmark/benchmark.h>

#include <numeric>
#include <vector>

#include "io/reader.h"
#include "support/counting_object.h"

namespace {

constexpr size_t kObjectSize = 2 * 1000 * 1000;

std::vector<uint8_t> Payload() {
    std::vector<uint8_t> v(kObjectSize);
    for (size_t i = 0; i < v.size(); ++i) v[i] = uint8_t(i * 31 + 7);
    return v;
}

void BM_ReaderGetByte(benchmark::State &state) {
    fitest::CountingObject obj(Payload());
    uint64_t calls = 0, bytes = 0;
    for (auto _ : state) {
        obj.ResetCounts();
        FIReader *r = FIReaderCreate(&obj.io);
        uint32_t sum = 0;
        for (uint16_t c = FIGetByte(r); c != kEndOfData; c = FIGetByte(r)) sum += c;
        benchmark::DoNotOptimize(sum);
        FIReaderFree(r);
        calls += uint64_t(obj.reads);
        bytes += obj.bytesRead;
    }
    state.SetBytesProcessed(int64_t(bytes));
    state.counters["ns_per_byte"] = benchmark::Counter(double(bytes), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Reads that delivered data, per 2048 bytes (the final empty read is the end-of-data probe).
    state.counters["host_reads_per_2048B"] = double(calls - state.iterations()) / (double(bytes) / 2048.0);
}
BENCHMARK(BM_ReaderGetByte)->Unit(benchmark::kMillisecond);

void BM_PlainLoop(benchmark::State &state) {
    std::vector<uint8_t> data = Payload();
    uint64_t bytes = 0;
    for (auto _ : state) {
        uint32_t sum = 0;
        const uint8_t *p = data.data();
        benchmark::DoNotOptimize(p);
        for (size_t i = 0; i < data.size(); ++i) sum += p[i];
        benchmark::DoNotOptimize(sum);
        bytes += data.size();
    }
    state.SetBytesProcessed(int64_t(bytes));
    state.counters["ns_per_byte"] = benchmark::Counter(double(bytes), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond);

}  // namespace
