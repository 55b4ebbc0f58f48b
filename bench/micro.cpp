// Microbenchmarks of the library's hot paths: lookup, composition and the
// line reader on long lines.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "console/line_reader.hpp"
#include "invite/access_levels.hpp"

namespace {

// The last level of tests/fixtures/link_tails.txt, which a lookup reaches
// after comparing every other label.
constexpr std::string_view hit = TORVIKAN_LAST_LABEL;

// The same label with its last character changed: a miss that compares
// as long as the hit.
const std::string miss = std::string(hit.substr(0, hit.size() - 1)) + '?';

void find_access_level_hit(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(torvikan::find_access_level(hit));
    }
}
BENCHMARK(find_access_level_hit);

void find_access_level_miss(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(torvikan::find_access_level(miss));
    }
}
BENCHMARK(find_access_level_miss);

void compose_invite_link(benchmark::State& state) {
    const auto* level = torvikan::find_access_level(hit);
    for (auto _ : state) {
        benchmark::DoNotOptimize(torvikan::compose_invite_link("1234567890123456789", *level));
    }
}
BENCHMARK(compose_invite_link);

// Hands out its input as a pipe would: at most 64 KiB a read.
class pipe_reads final : public torvikan::byte_source {
public:
    explicit pipe_reads(std::string_view input) : input_(input) {}

    std::ptrdiff_t read_some(std::span<char> buffer) override {
        const std::size_t count = std::min({buffer.size(), input_.size(), std::size_t{65536}});
        std::copy_n(input_.data(), count, buffer.data());
        input_.remove_prefix(count);
        return static_cast<std::ptrdiff_t>(count);
    }

private:
    std::string_view input_;
};

// One line of state.range(0) bytes and its LF.
void read_long_line(benchmark::State& state) {
    const auto length = static_cast<std::size_t>(state.range(0));
    const std::string input = std::string(length, '7') + "\n";
    torvikan::byte_buffer line;
    for (auto _ : state) {
        pipe_reads source(input);
        torvikan::line_reader reader(source);
        benchmark::DoNotOptimize(reader.read_line(line));
        benchmark::DoNotOptimize(line.view().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(input.size()));
}
BENCHMARK(read_long_line)->Arg(1 << 10)->Arg(1 << 20)->Arg(64 << 20)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // A label renamed in the code and not in the fixtures would make the hit
    // a miss.
    if (torvikan::find_access_level(hit) == nullptr) {
        std::fprintf(stderr,
                     "torvikan_microbench: %.*s, the last level of tests/fixtures/link_tails.txt, "
                     "names no level in access_levels\n",
                     static_cast<int>(hit.size()),
                     hit.data());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
