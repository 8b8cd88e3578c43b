// Throughput of the cipher primitives on the container's real chunk sizes, and of writing a
// container's first layer followed by the recipient wrapping of a large file.
//
//   cmake -B build-bench -DORVEKAN_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-bench --target engine_bench && build-bench/tests/bench/engine_bench
//   (set ORVEKAN_BENCH_FILE_MIB to change the 256 MiB file; ORVEKAN_BENCH_DIR for its folder)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/cipher.h"
#include "engine/container.h"
#include "engine/wrapping.h"
#include "support/container_files.h"

namespace {

using namespace orvekan;
using orvekan::testing::WrapContainer;
using orvekan::testing::WriteContainer;

void BM_EncipherDecipher(benchmark::State& state) {
    const auto n = static_cast<uint16_t>(state.range(0));
    std::vector<uint8_t> buf(264);
    std::mt19937 gen(1);
    for (auto& b : buf) b = static_cast<uint8_t>(gen());
    uint32_t i = 0;
    for (auto _ : state) {
        const ChunkKeyWords key = ChunkKey(0x1234, 0x5678, 0x9ABC, 0xDEF0, i++);
        benchmark::DoNotOptimize(EncipherBuffer(n, buf.data(), key));
        benchmark::DoNotOptimize(DecipherBuffer(n, buf.data(), key));
    }
    // Each byte is enciphered and deciphered once per iteration.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * n);
}
BENCHMARK(BM_EncipherDecipher)->DenseRange(31, 37)->DenseRange(121, 127)->Arg(252);

std::string BenchDir() {
    const char* dir = std::getenv("ORVEKAN_BENCH_DIR");
    return dir ? std::string(dir) + "/" : std::string("/tmp/");
}

void BM_WriteContainerThenWrap(benchmark::State& state) {
    const char* mib = std::getenv("ORVEKAN_BENCH_FILE_MIB");
    const size_t size = static_cast<size_t>(mib ? std::atoi(mib) : 256) << 20;
    const std::string dir = BenchDir();
    const std::string payload = dir + "orvekan-bench-payload";
    const std::string first = dir + "orvekan-bench-temp1.cry";
    const std::string final_ = dir + "orvekan-bench-out.cry";
    {
        FILE* f = std::fopen(payload.c_str(), "wb");
        std::vector<char> block(1 << 20);
        std::mt19937 gen(7);
        for (size_t done = 0; done < size; done += block.size()) {
            for (auto& b : block) b = static_cast<char>(gen());
            std::fwrite(block.data(), 1, block.size(), f);
        }
        std::fclose(f);
    }
    ContainerHeader header;
    header.toPublicPassword = "ABCDEFGH";
    header.sourceName = "payload.bin";
    for (auto _ : state) {
        WorkBuffer work{};
        const int offset = BuildHeaderBlock(header, work);
        if (WriteContainer(payload, first, work, static_cast<size_t>(offset)) != 0 ||
            WrapContainer(first, final_, "ABCDEFGH") != 0) {
            state.SkipWithError("container step failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
    unlink(payload.c_str());
    unlink(first.c_str());
    unlink(final_.c_str());
}
BENCHMARK(BM_WriteContainerThenWrap)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
