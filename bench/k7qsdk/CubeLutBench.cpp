// Reading a creative LUT: the grading panel waits for it when the user checks a LUT.
#include "k7q/CubeLut.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

namespace {

void BM_CubeLutParse(benchmark::State& state)
{
    const int edge = int(state.range(0));
    k7q::CubeLut lut(edge, "Warm contrast");
    for (int b = 0; b < edge; ++b)
        for (int g = 0; g < edge; ++g)
            for (int r = 0; r < edge; ++r) {
                const auto v = [edge](int i) { return std::pow(float(i) / float(edge - 1), 0.9f); };
                lut.at(r, g, b) = {v(r), v(g), v(b) * 0.95f};
            }
    const std::string text = lut.toText();
    std::string error;
    for (auto _ : state)
        benchmark::DoNotOptimize(k7q::CubeLut::parse(text, error));
    state.counters["MB"] = double(text.size()) / 1e6;
}
BENCHMARK(BM_CubeLutParse)->Arg(33)->Arg(65)->ArgName("edge")->Unit(benchmark::kMillisecond);

} // namespace
