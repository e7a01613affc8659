#include "lut/LUTLoader.h"

#include "core/Logger.h"
#include "imaging/core/Context.h"
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/core/DemosaicCache.h"
#include "lut/LutFileSupport.h"
#include "lut/LutReading.h"
#include "lut/TableHold.h"

#include <boost/make_shared.hpp>
#include <boost/thread/lock_guard.hpp>

#include <exception>
#include <optional>

namespace LUTLoader {

namespace {

using ZarnImageProcessing::LUT1DCacheStore;

// Whether the entry holds an answer that no longer stands: a table read from a file that changed since
// (one that is gone keeps its table), or a refusal of a file that is gone or changed.
bool outdated(const LUT1DCacheStore& entry, const std::string& path)
{
    if (entry.status.load(std::memory_order_acquire) != LUTLoaderErrorNone)
        return support::stampText(path) != entry.readFrom;
    return entry.loaded.load(std::memory_order_acquire) && !support::tableStands(path, entry.readFrom);
}

// The answer an entry already holds while it stands: its stored failure, or itself once loaded.
std::optional<LUTLoaderError> settledAnswer(const boost::shared_ptr<LUT1DCacheStore>& entry,
                                            boost::shared_ptr<LUT1DCacheStore>& out)
{
    if (outdated(*entry, entry->path))
        return std::nullopt;
    const int status = entry->status.load(std::memory_order_acquire);
    if (status != LUTLoaderErrorNone)
        return static_cast<LUTLoaderError>(status);
    if (entry->loaded.load(std::memory_order_acquire)) {
        out = entry;
        return LUTLoaderErrorNone;
    }
    return std::nullopt;
}

// Tables whose entry i stands for input i / (N - 1) are resampled on the largest table size, so that the
// components, which read entry i as input i / N, apply them as the file means. The components hold the
// last entry over the last step, so it takes the value of that step's middle: the top input codes then
// miss by at most half the slope there, in 16-bit codes.
LUTLoaderError respaceForComponents(LUT1DCacheStore& entry, ZarnImageProcessing::CpuMemoryPool* pool)
{
    const int n = entry.entryCount;
    const boost::shared_ptr<float> raw = entry.table;
    const int m = support::kMax1DEntries;
    if (!support::takeTable(entry, pool, m))
        return LUTLoaderErrorCouldNotLoad;
    float* out = entry.table.get();
    for (int c = 0; c < 3; ++c) {
        const float* curve = raw.get() + c * n;
        for (int j = 0; j < m; ++j) {
            if (n == 1) {
                out[c * m + j] = curve[0];
                continue;
            }
            const double input = (j < m - 1 ? j : j + 0.5) / m;
            const double t = input * (n - 1);
            const int k = static_cast<int>(t);
            const double f = t - k;
            out[c * m + j] =
                static_cast<float>(curve[k] + (static_cast<double>(curve[k + 1]) - curve[k]) * f);
        }
    }
    return LUTLoaderErrorNone;
}

LUTLoaderError readByExtension(const boost::shared_ptr<LUT1DCacheStore>& entry,
                               ZarnImageProcessing::CpuMemoryPool* pool, const std::string& path,
                               const std::string& extension)
{
    if (extension == ".lut") {
        const LUTLoaderError code = LoadDiscrete1DLut(entry, pool, path);
        return code ? code : respaceForComponents(*entry, pool);
    }
    if (extension == ".ilut")
        return LoadResolveInputLut(entry, pool, path);
    if (extension == ".cube") {
        const LUTLoaderError code = Load1DCUBELut(entry, pool, path);
        return code ? code : respaceForComponents(*entry, pool);
    }
    if (extension == ".txt") {
        if (LoadScratch1DLut(entry, pool, path) == LUTLoaderErrorNone)
            return respaceForComponents(*entry, pool);
        return LoadShake1DLut(entry, pool, path);
    }
    return LUTLoaderErrorUnsupportedFileType;
}

} // namespace

boost::mutex& lutGuard()
{
    static boost::mutex guard;
    return guard;
}

const char* getErrorString(LUTLoaderError error)
{
    switch (error) {
    case LUTLoaderErrorNone:
        return "None";
    case LUTLoaderErrorFileDoesNotExist:
        return "File does not exist.";
    case LUTLoaderErrorUnsupportedFileType:
        return "Unsupported file type.";
    case LUTLoaderErrorCouldNotLoad:
        return "Could not load.";
    case LUTLoaderErrorInvalidFile:
        return "Invalid file.";
    case LUTLoaderErrorInvalidLUTSize:
        return "Invalid LUT size.";
    }
    return "Unknown Error.";
}

std::string fileStamp(const std::string& path)
{
    return support::stampText(path);
}

namespace reading {

LUTLoaderError read1DFile(const boost::shared_ptr<LUT1DCacheStore>& entry,
                          ZarnImageProcessing::CpuMemoryPool* pool, const std::string& path, bool& ofTheFile)
{
    ofTheFile = false;
    std::string extension;
    if (const LUTLoaderError examined = support::examinePath(path, extension))
        return examined;
    if (extension != ".lut" && extension != ".ilut" && extension != ".cube" && extension != ".txt")
        return LUTLoaderErrorUnsupportedFileType;
    ofTheFile = true;
    const std::string refusalKey = "1D " + path;
    FileStamp stamp;
    const bool stamped = support::stampOf(path, stamp);
    if (const support::Refusal* remembered =
            stamped ? support::rememberedRefusal(refusalKey, stamp) : nullptr) {
        entry->fault = remembered->fault;
        return remembered->code;
    }
    Logger::Instance().log(11, "Reading 1D LUT '%s'", path.c_str());
    LUTLoaderError code = LUTLoaderErrorCouldNotLoad;
    try {
        code = readByExtension(entry, pool, path, extension);
    } catch (const std::exception& e) {
        Logger::Instance().log(1, "Error loading 1D LUT '%s': %s", path.c_str(), e.what());
    }
    // What the file holds, not a want of memory.
    if (stamped && (code == LUTLoaderErrorInvalidFile || code == LUTLoaderErrorInvalidLUTSize))
        support::rememberRefusal(refusalKey, stamp, {code, entry->fault});
    return code;
}

std::string said1D(LUTLoaderError code, const std::string& fault)
{
    switch (code) {
    case LUTLoaderErrorNone:
        return {};
    case LUTLoaderErrorFileDoesNotExist:
        return "the file does not exist";
    case LUTLoaderErrorUnsupportedFileType:
        return "Unsupported file type: a 1D LUT effect reads .cube, .lut, .ilut and .txt files";
    case LUTLoaderErrorCouldNotLoad:
        return fault.empty() ? std::string("the file cannot be read") : fault;
    default:
        break;
    }
    // "Invalid file." alone where the reader names nothing.
    return fault.empty() ? std::string("it is not a 1D LUT the render reads (") + getErrorString(code) + ")"
                         : fault;
}

} // namespace reading

namespace {

LUTLoaderError loadOrAnswer(boost::shared_ptr<LUT1DCacheStore>& out, ZarnImageProcessing::Context* context,
                            const std::string& path)
{
    if (!context || !context->demosaicCache)
        return LUTLoaderErrorCouldNotLoad;
    boost::shared_ptr<LUT1DCacheStore> entry = context->demosaicCache->get(path);
    if (!entry)
        return LUTLoaderErrorCouldNotLoad;
    if (const auto answer = settledAnswer(entry, out))
        return *answer;

    boost::lock_guard<boost::mutex> lock(lutGuard());
    // Another frame's graph may have read the file again meanwhile.
    entry = context->demosaicCache->get(path);
    if (!entry)
        return LUTLoaderErrorCouldNotLoad;
    if (const auto answer = settledAnswer(entry, out))
        return *answer;
    // An answer of a file revised since: a new entry, while graphs built from the old table keep theirs.
    if (entry->loaded.load(std::memory_order_acquire) ||
        entry->status.load(std::memory_order_acquire) != LUTLoaderErrorNone) {
        Logger::Instance().log(11, "1D LUT '%s' changed since it was read", path.c_str());
        entry = context->demosaicCache->renew(path);
        if (!entry)
            return LUTLoaderErrorCouldNotLoad;
    }
    // Noted before the reading, so that a rewrite during it is read again next time.
    entry->readFrom = support::stampText(path);
    bool ofTheFile = false;
    const LUTLoaderError code = reading::read1DFile(entry, context->memoryPool.get(), path, ofTheFile);
    if (code != LUTLoaderErrorNone) {
        if (ofTheFile)
            entry->status.store(code, std::memory_order_release);
        return code;
    }
    entry->loaded.store(true, std::memory_order_release);
    out = entry;
    return LUTLoaderErrorNone;
}

} // namespace

LUTLoaderError load1DLUT(boost::shared_ptr<LUT1DCacheStore>& out, ZarnImageProcessing::Context* context,
                         const std::string& path, std::string* fault)
{
    LUTLoaderError const code = loadOrAnswer(out, context, path);
    if (fault) {
        fault->clear();
        // A stored failure's fault was written before its status, under the guard.
        if (code != LUTLoaderErrorNone && context && context->demosaicCache)
            if (const boost::shared_ptr<LUT1DCacheStore> entry = context->demosaicCache->get(path);
                entry && entry->status.load(std::memory_order_acquire) == code)
                *fault = entry->fault;
    }
    return code;
}

std::string describe1DLUTProblem(const std::string& path)
{
    return TableHold(nullptr).check1DLUT(path);
}

} // namespace LUTLoader
