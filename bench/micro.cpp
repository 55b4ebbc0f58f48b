// Microbenchmarks of the library's hot paths: lookup, composition and the
// line reader on long lines.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "console/line_reader.hpp"
#include "invite/access_levels.hpp"

namespace {

void find_access_level_hit(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(torvikan::find_access_level("KICK-BAN"));
    }
}
BENCHMARK(find_access_level_hit);

void find_access_level_miss(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(torvikan::find_access_level("KICK BAN"));
    }
}
BENCHMARK(find_access_level_miss);

void compose_invite_link(benchmark::State& state) {
    const auto* level = torvikan::find_access_level("NORMAL");
    for (auto _ : state) {
        benchmark::DoNotOptimize(torvikan::compose_invite_link("1234567890123456789", *level));
    }
}
BENCHMARK(compose_invite_link);

// One line of state.range(0) bytes and its LF, handed over as a pipe would:
// at most 64 KiB a read.
void read_long_line(benchmark::State& state) {
    const auto length = static_cast<std::size_t>(state.range(0));
    const std::string input = std::string(length, '7') + "\n";
    torvikan::byte_buffer line;
    for (auto _ : state) {
        std::size_t fed = 0;
        torvikan::line_reader reader([&](std::span<char> buffer) -> std::ptrdiff_t {
            const std::size_t count =
                std::min({buffer.size(), input.size() - fed, std::size_t{65536}});
            std::copy_n(input.data() + fed, count, buffer.data());
            fed += count;
            return static_cast<std::ptrdiff_t>(count);
        });
        benchmark::DoNotOptimize(reader.read_line(line));
        benchmark::DoNotOptimize(line.view().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(input.size()));
}
BENCHMARK(read_long_line)->Arg(1 << 10)->Arg(1 << 20)->Arg(64 << 20)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
