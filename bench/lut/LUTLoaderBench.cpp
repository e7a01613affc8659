// Cold loads of each kind of table (the file read, parsed or sampled through the colour-management library)
// and the warm lookups that every later graph makes, which take no lutGuard.
#include "imaging/core/Context.h"
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/core/DemosaicCache.h"
#include "lut/LUTLoader.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using ZarnImageProcessing::Context;
using ZarnImageProcessing::DemosaicCache;

// The sample files, written once into a private folder.
class Samples
{
public:
    // The function-local static writes the files on the first call; threads that arrive meanwhile
    // wait until the constructor has finished.
    static Samples& get()
    {
        static Samples samples;
        return samples;
    }

    std::string cube1D, shake, cube3D, otherCube3D;

private:
    Samples()
    {
        // The folder member already exists when the constructor body runs, although it is declared
        // last, so its path can be used here.
        const std::string root = folder.path().toStdString();
        std::ostringstream curve;
        curve << "LUT_1D_SIZE 33\n";
        for (int i = 0; i < 33; ++i) {
            const double x = i / 32.0;
            curve << std::pow(x, 0.45) << " " << x * x << " " << 1 - x << "\n";
        }
        cube1D = write(root + "/curve.cube", curve.str());
        std::ostringstream lines;
        // Integer lines without a header. The middle column wraps, so it is not monotonic: k =
        // 1365 gives 4095 and k = 1366 gives 2. The last column falls from 4095 to 0.
        for (int k = 0; k < 4096; ++k)
            lines << k << " " << (k * 3) % 4096 << " " << 4095 - k << "\n";
        shake = write(root + "/curve.txt", lines.str());
        cube3D = write(root + "/grade.cube", lattice(33, 0.1));
        otherCube3D = write(root + "/other.cube", lattice(33, -0.05));
    }

    // Writes the size line and then m³ entries with red changing fastest, the order a .cube file
    // uses; m = 33 gives 35,937 lines. m must be at least 2, since the step divides by m - 1.
    static std::string lattice(int m, double lift)
    {
        std::ostringstream text;
        text << "LUT_3D_SIZE " << m << "\n";
        for (int b = 0; b < m; ++b)
            for (int g = 0; g < m; ++g)
                for (int r = 0; r < m; ++r) {
                    // The clamp keeps the lifted red within 0 to 1. With lift 0.1 the last red
                    // step gives 0.9 + 0.1 = 1; with lift -0.05 the first two steps fall below
                    // zero and are written as 0.
                    const double s = 1.0 / (m - 1);
                    text << std::clamp(r * s * 0.9 + lift, 0.0, 1.0) << " " << g * s * g * s << " "
                         << std::sqrt(b * s) << "\n";
                }
        return text.str();
    }
    static std::string write(const std::string& path, const std::string& text)
    {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is handed out.
        std::ofstream(path, std::ios::trunc) << text;
        return path;
    }

    // Its destructor removes the directory with the sample files, so the paths above are good only
    // while this object lives.
    QTemporaryDir folder;
};

// A fresh table cache for every pass, outside the timing, so that each load reads its file.
template <typename Load> void coldLoads(benchmark::State& state, Load load)
{
    // The context and its memory pool serve the whole run; only the cache is replaced between
    // passes.
    Context context(0);
    for (auto _ : state) {
        state.PauseTiming();
        context.demosaicCache = boost::make_shared<DemosaicCache>(10, context.memoryPool.get());
        state.ResumeTiming();
        if (!load(context))
            state.SkipWithError("the load failed");
    }
}

void BM_Cold1DCube(benchmark::State& state)
{
    coldLoads(state, [](Context& context) {
        boost::shared_ptr<ZarnImageProcessing::LUT1DCacheStore> table;
        return LUTLoader::load1DLUT(table, &context, Samples::get().cube1D) == LUTLoader::LUTLoaderErrorNone;
    });
}
BENCHMARK(BM_Cold1DCube)->Unit(benchmark::kMicrosecond);

void BM_Cold1DShakeText(benchmark::State& state)
{
    coldLoads(state, [](Context& context) {
        boost::shared_ptr<ZarnImageProcessing::LUT1DCacheStore> table;
        return LUTLoader::load1DLUT(table, &context, Samples::get().shake) == LUTLoader::LUTLoaderErrorNone;
    });
}
BENCHMARK(BM_Cold1DShakeText)->Unit(benchmark::kMicrosecond);

void BM_Cold3D(benchmark::State& state)
{
    // Captured by value below as the requested edge: 33 equals the lattice size in the file, 65
    // asks for a finer one.
    const unsigned long edge = static_cast<unsigned long>(state.range(0));
    coldLoads(state, [edge](Context& context) {
        return static_cast<bool>(LUTLoader::load3DLUT(&context, Samples::get().cube3D, edge, true));
    });
}
BENCHMARK(BM_Cold3D)->Arg(33)->Arg(65)->Unit(benchmark::kMillisecond);

void BM_ColdChain(benchmark::State& state)
{
    // Built before coldLoads starts, so writing the sample files is not timed. The lambda holds it
    // by reference, which is fine because coldLoads returns before it goes out of scope.
    const std::vector<LUTLoader::LUTListElement> chain = {{Samples::get().cube3D, "", 0},
                                                          {Samples::get().otherCube3D, "", 0}};
    coldLoads(state, [&](Context& context) {
        return static_cast<bool>(LUTLoader::combineLUTs(&context, chain, true));
    });
}
BENCHMARK(BM_ColdChain)->Unit(benchmark::kMillisecond);

// One context for every thread of the warm runs, loaded before they start.
Context& warmContext()
{
    static Context context(0);
    static const bool loaded = [] {
        boost::shared_ptr<ZarnImageProcessing::LUT1DCacheStore> table;
        // The 3D load uses the same path, edge and flag as BM_Warm3DLookup. Change them together,
        // or the first timed lookup may have to load a table.
        return LUTLoader::load1DLUT(table, &context, Samples::get().cube1D) ==
                   LUTLoader::LUTLoaderErrorNone &&
               LUTLoader::load3DLUT(&context, Samples::get().cube3D, 33, true);
    }();
    (void)loaded;
    return context;
}

void BM_Warm1DLookup(benchmark::State& state)
{
    // Fetched ahead of the loop so that the initial loads stay out of the timing.
    Context& context = warmContext();
    for (auto _ : state) {
        boost::shared_ptr<ZarnImageProcessing::LUT1DCacheStore> table;
        benchmark::DoNotOptimize(LUTLoader::load1DLUT(table, &context, Samples::get().cube1D));
        benchmark::DoNotOptimize(table.get());
    }
}
// Runs with 1, 2, 4 and 8 threads on the one shared context, measured by wall clock, so contention
// between lookups shows up in the result.
BENCHMARK(BM_Warm1DLookup)->ThreadRange(1, 8)->UseRealTime();

void BM_Warm3DLookup(benchmark::State& state)
{
    Context& context = warmContext();
    for (auto _ : state)
        benchmark::DoNotOptimize(LUTLoader::load3DLUT(&context, Samples::get().cube3D, 33, true));
}
BENCHMARK(BM_Warm3DLookup)->ThreadRange(1, 8)->UseRealTime();

} // namespace
