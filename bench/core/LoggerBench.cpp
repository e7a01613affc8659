/*
 * Times three paths through the one shared logger: a message stopped by its level, one stopped by
 * its section, and one that reaches a file. Settings outlive the benchmark that made them, so each
 * begins by removing all sinks and setting the level it needs.
 */
#include "core/FileOutLogSink.h"
#include "core/Logger.h"

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// A call above the logger's level: only the filter's comparisons run.
void BM_LogFilteredOut(benchmark::State& state)
{
    Logger& logger = Logger::Instance();
    logger.removeAllSinks();
    logger.setLogLevel(8);
    int frame = 0;
    for (auto _ : state) {
        logger.log(Logger::LevelVerbose, "frame %d decoded in %f ms", ++frame, 4.2);
        // Makes the compiler assume memory was read and written, so the call's effects cannot be
        // optimised away.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LogFilteredOut);

// A call in a section the mask leaves out.
void BM_LogSectionFilteredOut(benchmark::State& state)
{
    Logger& logger = Logger::Instance();
    logger.removeAllSinks();
    logger.setLogLevel(11);
    logger.setLogSectionFlags(0);
    for (auto _ : state) {
        logger.log(Logger::SectionMemoryPool | Logger::LevelVerbose, "block %p", static_cast<void*>(&state));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LogSectionFilteredOut);

// A passing call written to a file sink (no flush at level 8).
void BM_LogToFileSink(benchmark::State& state)
{
    char folderTemplate[] = "/tmp/pellix-bench-log-XXXXXX";
    char const* folder = mkdtemp(folderTemplate);
    if (folder == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    Logger& logger = Logger::Instance();
    logger.removeAllSinks();
    logger.setLogLevel(8);
    logger.setAutoFlushLogging(false);
    logger.addFileOutSink(boost::make_shared<FileOutLogSink>(folder, "BENCH-"));
    int frame = 0;
    for (auto _ : state) {
        logger.log(Logger::LevelInfo, "frame %d decoded in %f ms", ++frame, 4.2);
    }
    // The logger drops its sink before the folder is deleted. The error_code overload keeps a
    // failed removal from throwing out of the benchmark.
    logger.removeAllSinks();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_LogToFileSink);

} // namespace
