/*
 * Answers a render's requests for LUT tables from readings kept in maps, so later frames see what
 * the first ask found. A file first becomes a reading, which is stored even when it is a refusal.
 * A lattice or a chain is then made from stored readings and stored only on success, so a failed
 * one is tried again at the next ask. The hold's mutex is locked before the maps are touched;
 * lutGuard, where it is needed too, is taken second.
 */
#include "lut/TableHold.h"

#include "core/Logger.h"
#include "core/RegularFile.h"
#include "decode/sdk/LutFunctions.h"
#include "imaging/core/Context.h"
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/core/DemosaicCache.h"
#include "lut/LutFileSupport.h"
#include "lut/LutReading.h"

#include <boost/make_shared.hpp>
#include <boost/thread/lock_guard.hpp>

#include <map>
#include <mutex>
#include <sys/stat.h>
#include <tuple>
#include <utility>

namespace LUTLoader {

namespace {

namespace OCIO = reading::OCIO;
using ZarnImageProcessing::LUT1DCacheStore;

constexpr unsigned long kLatticeAlignment = 16;
// What a check without a render's context reads a 1D file into.
constexpr unsigned long kCheckPoolBytes = 16ul * 1024 * 1024;

// A 3D file as its first reading found it: the library's reading, or why it is refused.
struct Reading3D
{
    OCIO::ConstProcessorRcPtr read;
    std::string why;
};

// A creative LUT as the decoder library read it at the first ask, or why it did not.
struct Creative
{
    void* handle = nullptr;
    std::string why;
};

// A 1D file as its first reading found it: its table, or the code and why it is refused.
struct Reading1D
{
    LUTLoaderError code = LUTLoaderErrorCouldNotLoad;
    boost::shared_ptr<LUT1DCacheStore> table;
    std::string why;
};

// Both ends are allowed: 2 and 256 pass, 1 and 257 do not. The comparison is signed, so a negative
// edge is refused too.
bool edgeAllowed(long edge)
{
    return edge >= long(reading::kMinEdge) && edge <= long(reading::kMaxEdge);
}

} // namespace

// The state behind the hold. Entries are added and never erased or replaced, and a std::map does
// not move its entries, so the references that file3D and file1D return stay good while further
// files are read.
struct TableHold::Readings
{
    explicit Readings(ZarnImageProcessing::Context* processing) : context(processing) {}

    ZarnImageProcessing::CpuMemoryPool* renderPool() const
    {
        return context ? context->memoryPool.get() : nullptr;
    }

    // The file's reading, made at the first ask; the caller holds the mutex.
    Reading3D const& file3D(const std::string& path)
    {
        auto found = files3D.find(path);
        if (found != files3D.end())
            return found->second;
        Reading3D reading;
        {
            // The guard covers the two reader calls alone. It is a plain boost::mutex, which one
            // thread cannot lock twice, so a caller must not hold it when it calls file3D or
            // file1D.
            boost::lock_guard<boost::mutex> guard(lutGuard());
            if (reading::mayRead3DFile(path, reading.why))
                reading.read = reading::read3DFile(path, reading.why);
        }
        // mayRead3DFile gives no reason for a missing file, yet check3DLUT reports an empty reason
        // as a file that reads. Without this text a missing file would pass the check.
        if (!reading.read && reading.why.empty())
            reading.why = "the file cannot be read";
        return files3D.emplace(path, std::move(reading)).first->second;
    }

    Reading1D const& file1D(const std::string& path)
    {
        auto found = files1D.find(path);
        if (found != files1D.end())
            return found->second;
        ZarnImageProcessing::CpuMemoryPool* pool = renderPool();
        if (!pool) {
            // Made once and kept, since files checked later read into it too. A table of 65536
            // entries takes 65536 x 3 x 4 = 786432 bytes.
            if (!checkPool)
                checkPool = std::make_unique<ZarnImageProcessing::CpuMemoryPool>(kCheckPoolBytes);
            pool = checkPool.get();
        }
        auto table = boost::make_shared<LUT1DCacheStore>();
        table->path = path;
        Reading1D reading;
        {
            boost::lock_guard<boost::mutex> guard(lutGuard());
            // The flag is not used afterwards: the hold keeps an answer about the path itself,
            // such as a missing file, just like one about the contents.
            bool ofTheFile = false;
            reading.code = reading::read1DFile(table, pool, path, ofTheFile);
        }
        reading.why = reading::said1D(reading.code, table->fault);
        if (reading.code == LUTLoaderErrorNone) {
            table->loaded.store(true, std::memory_order_release);
            reading.table = table;
        }
        return files1D.emplace(path, std::move(reading)).first->second;
    }

    // A block for a lattice of the edge, room for RGBA; empty without a render's pool.
    boost::shared_ptr<float> lattice(unsigned long edge) const
    {
        ZarnImageProcessing::CpuMemoryPool* const pool = renderPool();
        if (!pool)
            return {};
        // Sixteen bytes are four floats a point: edge 32 takes 32768 x 16 = 524288 bytes. The
        // float pointer made below shares the block's ownership, so the block lives as long as a
        // table handed out.
        boost::shared_ptr<void> const block = pool->getAuto(edge * edge * edge * 16, kLatticeAlignment);
        return block ? boost::shared_ptr<float>(block, static_cast<float*>(block.get()))
                     : boost::shared_ptr<float>();
    }

    ZarnImageProcessing::Context* const context;
    // Declared before the readings whose tables it lends, so that it outlives them.
    std::unique_ptr<ZarnImageProcessing::CpuMemoryPool> checkPool;
    // Guards the maps and checkPool. It stays locked during a read, so a second thread asking for
    // the same file waits and then finds the finished reading.
    std::mutex mutex;
    std::map<std::string, Reading3D> files3D;
    std::map<std::string, Reading1D> files1D;
    // CDL members by path and id; empty when refused.
    std::map<std::pair<std::string, std::string>, OCIO::ConstTransformRcPtr> corrections;
    std::map<std::tuple<std::string, unsigned long, bool>, boost::shared_ptr<void>> lattices;
    std::map<std::pair<std::string, bool>, boost::shared_ptr<void>> chains;
    std::map<std::string, Creative> creative;
};

TableHold::TableHold(ZarnImageProcessing::Context* context) : d(std::make_unique<Readings>(context)) {}

// Defined here because unique_ptr needs the complete Readings to delete it, and the header only
// declares it.
TableHold::~TableHold() = default;

std::string TableHold::check3DLUT(const std::string& path, long edgeLength)
{
    if (!edgeAllowed(edgeLength))
        return "its edge length " + std::to_string(edgeLength) + " is outside " +
               std::to_string(reading::kMinEdge) + " to " + std::to_string(reading::kMaxEdge);
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->file3D(path).why;
}

void* TableHold::creativeLut(const std::string& path, std::string* why)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    auto found = d->creative.find(path);
    if (found == d->creative.end()) {
        Creative reading;
        struct stat st
        {
        };
        // Never a file grown past what a LUT can be, nor what is no file: the read would hold the render.
        if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            reading.why = RegularFile::refusal(QString::fromStdString(path)).toStdString();
        else if (::stat(path.c_str(), &st) != 0 ||
                 static_cast<unsigned long long>(st.st_size) > support::kMax3DFileBytes)
            reading.why = describe3DCubeProblem(path);
        else
            reading.handle = K7QSDK::Load3DLut(path.c_str(), nullptr);
        // A null handle needs a reason. When the description comes back empty too, the general
        // sentence below is used.
        if (!reading.handle && reading.why.empty())
            reading.why = describe3DCubeProblem(path);
        if (!reading.handle && reading.why.empty())
            reading.why = "it is not a LUT file that can be read";
        found = d->creative.emplace(path, std::move(reading)).first;
    }
    // Also written on success, as an empty text, so a caller's old text does not remain.
    if (why)
        *why = found->second.why;
    return found->second.handle;
}

std::string TableHold::check1DLUT(const std::string& path)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->file1D(path).why;
}

boost::shared_ptr<void> TableHold::load3DLUT(const std::string& path, unsigned long edgeLength, bool rgba)
{
    if (!d->context || !edgeAllowed(long(edgeLength)))
        return {};
    std::lock_guard<std::mutex> lock(d->mutex);
    const auto key = std::make_tuple(path, edgeLength, rgba);
    if (auto found = d->lattices.find(key); found != d->lattices.end())
        return found->second;
    const Reading3D& file = d->file3D(path);
    boost::shared_ptr<float> const table = file.read ? d->lattice(edgeLength) : boost::shared_ptr<float>();
    if (!table)
        return {};
    {
        boost::lock_guard<boost::mutex> guard(lutGuard());
        if (!reading::sampleLattice(file.read, table.get(), edgeLength))
            return {};
    }
    boost::shared_ptr<void> made = table;
    if (rgba)
        rgbToRGBA(made, edgeLength);
    d->lattices.emplace(key, made);
    return made;
}

// A refusal leaves `out` as it was, so the returned code must be tested first.
LUTLoaderError TableHold::load1DLUT(boost::shared_ptr<LUT1DCacheStore>& out, const std::string& path)
{
    if (!d->context)
        return LUTLoaderErrorCouldNotLoad;
    std::lock_guard<std::mutex> lock(d->mutex);
    const Reading1D& file = d->file1D(path);
    if (file.code == LUTLoaderErrorNone)
        out = file.table;
    return file.code;
}

boost::shared_ptr<void> TableHold::combineLUTs(const std::vector<LUTListElement>& chain, bool rgba)
{
    if (!d->context)
        return {};
    std::string key;
    // Each field ends in a zero byte, so path "ab" with id "c" and path "a" with id "bc" give
    // different keys.
    for (const LUTListElement& element : chain)
        key += std::to_string(element.kind) + '\0' + element.path + '\0' + element.ccid + '\0';
    std::lock_guard<std::mutex> lock(d->mutex);
    if (auto found = d->chains.find({key, rgba}); found != d->chains.end())
        return found->second;
    OCIO::GroupTransformRcPtr group = OCIO::GroupTransform::Create();
    for (const LUTListElement& element : chain) {
        // Kind 0 is a 3D file and kind 1 a correction; another kind adds nothing. One refused
        // member makes the whole chain give no table.
        if (element.kind == 0) {
            const Reading3D& file = d->file3D(element.path);
            if (!file.read)
                return {};
            group->appendTransform(file.read->createGroupTransform());
        } else if (element.kind == 1) {
            const auto id = std::make_pair(element.path, element.ccid);
            auto found = d->corrections.find(id);
            if (found == d->corrections.end()) {
                boost::lock_guard<boost::mutex> guard(lutGuard());
                found = d->corrections.emplace(id, reading::readCorrection(element.path, element.ccid)).first;
            }
            if (!found->second)
                return {};
            // The group takes a copy, so the stored correction stays as it was read for other
            // chains.
            group->appendTransform(found->second->createEditableCopy());
        }
    }
    // An empty chain has no transforms, so no block is taken and no table is given.
    boost::shared_ptr<float> const table =
        group->getNumTransforms() ? d->lattice(reading::kChainEdge) : boost::shared_ptr<float>();
    if (!table)
        return {};
    try {
        boost::lock_guard<boost::mutex> guard(lutGuard());
        reading::bakeChain(group, table.get());
    } catch (const std::exception& e) {
        Logger::Instance().log(1, "Error combinding CDLs and/or LUTs: %s", e.what());
        return {};
    }
    boost::shared_ptr<void> made = table;
    if (rgba)
        rgbToRGBA(made, reading::kChainEdge);
    d->chains.emplace(std::make_pair(key, rgba), made);
    return made;
}

} // namespace LUTLoader
