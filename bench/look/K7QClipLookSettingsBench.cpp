// Keys and copies of a raw-clip look (no clip) whose nine standard effects are all switched on: the work
// that every frame request and every look copy does.
#include "effects/ZarnImageEffectStack.h"
#include "look/K7QClipLookSettings.h"

#include <benchmark/benchmark.h>

namespace {

K7QClipLookSettings& gradedLook()
{
    static K7QClipLookSettings look(nullptr);
    static bool const ready = [] {
        for (auto const& effect : look.getEffectStack()->getEffects())
            effect->setEnabled(true);
        look.Kelvin().set(4300.0f);
        return true;
    }();
    (void)ready;
    return look;
}

void LookGetKey(benchmark::State& state)
{
    K7QClipLookSettings& look = gradedLook();
    for (auto _ : state)
        benchmark::DoNotOptimize(look.getKey());
    state.counters["bytes"] = double(look.getKey().size());
}

void LookCopy(benchmark::State& state)
{
    K7QClipLookSettings& look = gradedLook();
    for (auto _ : state)
        benchmark::DoNotOptimize(look.copy());
}

} // namespace

BENCHMARK(LookGetKey)->Unit(benchmark::kMicrosecond);
BENCHMARK(LookCopy)->Unit(benchmark::kMicrosecond);
