/*
 * Times the expansion of a file name pattern for a test clip, and compares the hashed lookup of a
 * token name with a plain walk over the same table. Both lookups go through the same five names in
 * each iteration, so a reported time covers five lookups.
 */
#include "export/formats/tokens/MetadataStringBuilder.h"

#include "frames/FrameRequest.h"
#include "tests/export/formats/tokens/TokenTestClip.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

// The lookup as a plain walk over the table, for comparison with the hashed one.
int linearTokenNumber(std::string const& name)
{
    char const* const* names = MetadataStringBuilder::getMetadataTokens();
    // The index in the table is the token's number. Lengths are compared first, which also keeps
    // memcmp within the table's string; a name not found costs the full walk and gives -1.
    for (int i = 0; i < MetadataStringBuilder::tokenCount; ++i)
        if (name.size() == std::strlen(names[i]) && std::memcmp(name.data(), names[i], name.size()) == 0)
            return i;
    return -1;
}

std::string const lookedUp[] = {"clip name", "TOD timecode", "frame #", "left cdl enabled", "no such name"};

void BM_ExpandFileNamePattern(benchmark::State& state)
{
    auto const clip = pellix::test::makeTokenClip("A001_C002_0101AB");
    QString const pattern = QStringLiteral("|clip name|_|TOD timecode|_|frame #|");
    TIMELINE::frame_t const noTimeline;
    // Counting up gives each call a different frame number to expand.
    unsigned long frame = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            MetadataStringBuilder::expandString(pattern, noTimeline, clip, frame++, 0, 0));
}
BENCHMARK(BM_ExpandFileNamePattern)->Iterations(100000);

void BM_HashedNameLookup(benchmark::State& state)
{
    for (auto _ : state)
        for (auto const& name : lookedUp)
            benchmark::DoNotOptimize(MetadataStringBuilder::getTokenNumber2(name));
}
BENCHMARK(BM_HashedNameLookup);

void BM_LinearNameLookup(benchmark::State& state)
{
    for (auto _ : state)
        for (auto const& name : lookedUp)
            benchmark::DoNotOptimize(linearTokenNumber(name));
}
BENCHMARK(BM_LinearNameLookup);

} // namespace
