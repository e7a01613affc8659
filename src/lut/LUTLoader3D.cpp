#include "lut/LUTLoader.h"

#include "core/Logger.h"
#include "imaging/core/Context.h"
#include "imaging/core/DemosaicCache.h"
#include "lut/LutFileSupport.h"
#include "lut/LutReading.h"
#include "lut/TableHold.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <boost/thread/lock_guard.hpp>

#include <cctype>
#include <cmath>
#include <cstddef>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace LUTLoader {

namespace {

using reading::kChainEdge;
using reading::kMaxEdge;
using reading::kMinEdge;
using ZarnImageProcessing::LUT3DCacheStore;
namespace OCIO = reading::OCIO;

// Where the colour library's reader gave up, for the user: the line its message names, when it names one.
std::string readerStop(const std::string& message)
{
    std::string lower = message;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (std::size_t at = lower.find("line "); at != std::string::npos; at = lower.find("line ", at + 1)) {
        std::size_t const first = at + 5 < lower.size() && lower[at + 5] == '(' ? at + 6 : at + 5;
        std::size_t end = first;
        while (end < lower.size() && std::isdigit(static_cast<unsigned char>(lower[end])))
            ++end;
        if (end > first)
            return "line " + lower.substr(first, end - first) + " is not what a 3D LUT file holds there";
    }
    // The library's own words for the format of the file's extension, said once.
    const std::string said = "failed with: ";
    const std::size_t at = message.find(said);
    if (at == std::string::npos)
        return "no 3D LUT format it may be in reads it";
    std::string reason = message.substr(at + said.size());
    reason = reason.substr(0, reason.find("    '"));
    while (!reason.empty() && std::isspace(static_cast<unsigned char>(reason.back())))
        reason.pop_back();
    return "no 3D LUT format it may be in reads it" + (reason.empty() ? std::string() : ": " + reason);
}

OCIO::FileTransformRcPtr fileTransform(const std::string& path)
{
    OCIO::FileTransformRcPtr transform = OCIO::FileTransform::Create();
    transform->setSrc(path.c_str());
    transform->setInterpolation(OCIO::INTERP_BEST);
    return transform;
}

// The library reads a NaN entry of a cube as 0 and an infinite one as the largest float, and a domain of no
// width as one that maps every input to one entry, and renders on: such a cube is refused, naming the line,
// as the creative LUT's reader refuses it.
std::string nonFiniteEntry(const std::string& path)
{
    std::string extension;
    support::examinePath(path, extension);
    if (extension != ".cube")
        return {};
    std::string why = describeNonFiniteCubeEntry(path);
    return why.empty() ? describeEmptyCubeDomain(path) : why;
}

const char* nonFinite(double value)
{
    if (std::isnan(value))
        return "a NaN";
    return std::isinf(value) ? "an infinite number" : nullptr;
}

template <class Triple> std::string triple(Triple a, Triple b, Triple c)
{
    std::ostringstream text;
    text << a << " " << b << " " << c;
    return text.str();
}

// What the library's reading of a file of any format holds that is no finite number: it keeps such values
// as read and renders them as 0 or black (a NaN entry), as the largest float (an infinite one), or every
// input as one colour (a domain of no width, read as a scale of 1/0).
std::string nonFiniteReading(const OCIO::ConstGroupTransformRcPtr& group)
{
    for (int i = 0; i < group->getNumTransforms(); ++i) {
        const OCIO::ConstTransformRcPtr step = group->getTransform(i);
        if (auto inner = OCIO::DynamicPtrCast<const OCIO::GroupTransform>(step)) {
            std::string why = nonFiniteReading(inner);
            if (!why.empty())
                return why;
        } else if (auto lattice = OCIO::DynamicPtrCast<const OCIO::Lut3DTransform>(step)) {
            const unsigned long edge = lattice->getGridSize();
            for (unsigned long r = 0; r < edge; ++r)
                for (unsigned long g = 0; g < edge; ++g)
                    for (unsigned long b = 0; b < edge; ++b) {
                        float v[3];
                        lattice->getValue(r, g, b, v[0], v[1], v[2]);
                        for (float value : v)
                            if (const char* what = nonFinite(value))
                                return std::string("its 3D table holds ") + what +
                                       " at the red, green, blue point " + triple(r, g, b);
                    }
        } else if (auto curve = OCIO::DynamicPtrCast<const OCIO::Lut1DTransform>(step)) {
            const unsigned long length = curve->getLength();
            for (unsigned long e = 0; e < length; ++e) {
                float v[3];
                curve->getValue(e, v[0], v[1], v[2]);
                for (float value : v)
                    if (const char* what = nonFinite(value))
                        return std::string("its 1D table holds ") + what + " at entry " +
                               std::to_string(e + 1) + " of " + std::to_string(length);
            }
        } else if (auto matrix = OCIO::DynamicPtrCast<const OCIO::MatrixTransform>(step)) {
            double m[16], offset[4];
            matrix->getMatrix(m);
            matrix->getOffset(offset);
            for (int c = 0; c < 3; ++c)
                if (std::isinf(m[c * 5]))
                    return "its input domain has no width: its lowest and highest input are the same";
            for (double value : m)
                if (const char* what = nonFinite(value))
                    return std::string("its matrix holds ") + what;
            for (double value : offset)
                if (const char* what = nonFinite(value))
                    return std::string("its matrix's offset holds ") + what;
        } else if (auto range = OCIO::DynamicPtrCast<const OCIO::RangeTransform>(step)) {
            for (double value : {range->getMinInValue(), range->getMaxInValue(), range->getMinOutValue(),
                                 range->getMaxOutValue()})
                if (const char* what = nonFinite(value))
                    return std::string("its range holds ") + what;
        }
    }
    return {};
}

// Any other step of the reading that gives no finite number for a colour of the unit cube.
constexpr unsigned long kProbeEdge = 17;

std::string nonFiniteOutput(const OCIO::ConstProcessorRcPtr& processor)
{
    std::vector<float> lattice(kProbeEdge * kProbeEdge * kProbeEdge * 3);
    if (!reading::sampleLattice(processor, lattice.data(), kProbeEdge, false))
        return "the colour library cannot apply it";
    for (std::size_t p = 0; p < lattice.size(); p += 3)
        for (std::size_t c = 0; c < 3; ++c)
            if (const char* what = nonFinite(lattice[p + c])) {
                const unsigned long point = p / 3;
                const float step = 1.0f / static_cast<float>(kProbeEdge - 1);
                return std::string("it maps the colour ") +
                       triple(float(point % kProbeEdge) * step, float(point / kProbeEdge % kProbeEdge) * step,
                              float(point / kProbeEdge / kProbeEdge) * step) +
                       " to " + what;
            }
    return {};
}

// A loaded table stands while every file it was read from is unchanged or gone.
bool tableStands(const LUT3DCacheStore& entry, const std::vector<std::string>& paths)
{
    if (entry.readFrom.size() != paths.size())
        return false;
    for (std::size_t i = 0; i < paths.size(); ++i)
        if (!support::tableStands(paths[i], entry.readFrom[i]))
            return false;
    return true;
}

bool tableStands(const LUT3DCacheStore& entry)
{
    return tableStands(entry, {entry.path});
}

std::vector<std::string> memberPaths(const std::vector<LUTListElement>& chain)
{
    std::vector<std::string> paths;
    for (const LUTListElement& element : chain)
        paths.push_back(element.path);
    return paths;
}

void publish(LUT3DCacheStore& entry, unsigned long edge)
{
    if (entry.rgba) {
        boost::shared_ptr<void> table = entry.table;
        rgbToRGBA(table, edge);
    }
    entry.loaded.store(true, std::memory_order_release);
}

// The chain's own config: the group applied from the reference "RawInput" to "ProcessedOutput".
OCIO::ConfigRcPtr chainConfig(const OCIO::ConstGroupTransformRcPtr& group)
{
    OCIO::ConfigRcPtr config = OCIO::Config::Create();
    OCIO::ColorSpaceRcPtr input = OCIO::ColorSpace::Create();
    input->setName("RawInput");
    config->addColorSpace(input);
    OCIO::ColorSpaceRcPtr output = OCIO::ColorSpace::Create();
    output->setName("ProcessedOutput");
    output->setTransform(group, OCIO::COLORSPACE_DIR_FROM_REFERENCE);
    config->addColorSpace(output);
    config->setRole(OCIO::ROLE_REFERENCE, "RawInput");
    return config;
}

// Refusals of 3D LUT files, kept while the file is unchanged, so that the graphs of later frames (which ask
// again while no table is loaded) do not read a refused file again.
std::string refusalKey(const std::string& path)
{
    return "3D " + path;
}

void rememberRefused(const std::string& path, const std::string& fault)
{
    FileStamp stamp;
    if (support::stampOf(path, stamp))
        support::rememberRefusal(refusalKey(path), stamp, {LUTLoaderErrorInvalidFile, fault});
}

// What the user is told of a file the library failed on: our own reading of a cube names what can be mended
// (a count short, a word on line 9); the library's message may name a line it read without fault, such as
// the TITLE.
std::string libraryRefusal(const std::string& path, const char* message)
{
    std::string extension;
    support::examinePath(path, extension);
    std::string why = extension == ".cube" ? describe3DCubeProblem(path) : std::string();
    return why.empty() ? readerStop(message) : why;
}

// Whether the file may go to the library, under lutGuard: not while it is refused and unchanged (answered
// unread, said once when refused), nor when it is too large, holds a line too long or a metadata block
// without end (said once, remembered). A path that is no regular file is said each time and not remembered.
bool readableByLibrary(const std::string& path, std::string& why)
{
    FileStamp stamp;
    if (!support::stampOf(path, stamp)) {
        Logger::Instance().log(1, "Error loading LUT: %s", ("'" + path + "' is not a regular file").c_str());
        why.clear();
        return false;
    }
    if (const support::Refusal* remembered = support::rememberedRefusal(refusalKey(path), stamp)) {
        why = remembered->fault;
        return false;
    }
    why = support::colourLibraryRefusal(path);
    if (why.empty())
        return true;
    Logger::Instance().log(1, "Error loading LUT: '%s' is refused: %s", path.c_str(), why.c_str());
    support::rememberRefusal(refusalKey(path), stamp, {LUTLoaderErrorInvalidFile, why});
    return false;
}

} // namespace

namespace reading {

bool mayRead3DFile(const std::string& path, std::string& why)
{
    std::string extension;
    if (support::examinePath(path, extension) == LUTLoaderErrorFileDoesNotExist) {
        why = "the file does not exist";
        return false;
    }
    return readableByLibrary(path, why);
}

OCIO::ConstProcessorRcPtr read3DFile(const std::string& path, std::string& why)
{
    try {
        // The library keeps file contents by path; a file read again must be read as it is now.
        OCIO::ClearAllCaches();
        // Making the processor reads the whole file.
        OCIO::ConstProcessorRcPtr const processor = OCIO::Config::Create()->getProcessor(fileTransform(path));
        why = nonFiniteEntry(path);
        if (why.empty())
            why = nonFiniteReading(processor->createGroupTransform());
        if (why.empty())
            why = nonFiniteOutput(processor);
        if (why.empty())
            return processor;
        Logger::Instance().log(1, "Error loading LUT: '%s' is refused: %s", path.c_str(), why.c_str());
    } catch (const std::exception& e) {
        why = libraryRefusal(path, e.what());
        Logger::Instance().log(1, "Error loading LUT: %s ('%s' is refused: %s)", e.what(), path.c_str(),
                               why.c_str());
    }
    rememberRefused(path, why);
    return {};
}

// Sampled through the library's CPU processor: its GPU texture would vary blue fastest.
bool sampleLattice(const OCIO::ConstProcessorRcPtr& reading, float* table, unsigned long edge, bool finite)
{
    const float step = 1.0f / static_cast<float>(edge - 1);
    float* point = table;
    for (unsigned long b = 0; b < edge; ++b)
        for (unsigned long g = 0; g < edge; ++g)
            for (unsigned long r = 0; r < edge; ++r) {
                *point++ = static_cast<float>(r) * step;
                *point++ = static_cast<float>(g) * step;
                *point++ = static_cast<float>(b) * step;
            }
    try {
        OCIO::PackedImageDesc image(table, static_cast<long>(edge), static_cast<long>(edge * edge), 3);
        reading->getDefaultCPUProcessor()->apply(image);
    } catch (const std::exception& e) {
        Logger::Instance().log(1, "Error loading LUT: %s", e.what());
        return false;
    }
    // A table that is no finite number everywhere renders as black or white: never handed on.
    if (finite)
        for (const float* at = table; at != point; ++at)
            if (!std::isfinite(*at)) {
                Logger::Instance().log(1, "Error loading LUT: the sampled table holds %s", nonFinite(*at));
                return false;
            }
    return true;
}

OCIO::ConstTransformRcPtr readCorrection(const std::string& path, const std::string& ccid)
{
    Logger& log = Logger::Instance();
    FileStamp stamp;
    // The library opens the file at once: it may be no FIFO.
    if (!support::stampOf(path, stamp)) {
        log.log(1, "Error combinding CDLs and/or LUTs: %s", ("'" + path + "' is not a regular file").c_str());
        return {};
    }
    if (support::bytesOf(stamp) > support::kMaxWholeFileBytes) {
        log.log(1, "Error combinding CDLs and/or LUTs: '%s' is refused: %s", path.c_str(),
                support::tooLargeFault(support::bytesOf(stamp), support::kMaxWholeFileBytes).c_str());
        return {};
    }
    if (const std::string why = support::xmlRefusal(path); !why.empty()) {
        log.log(1, "Error combinding CDLs and/or LUTs: '%s' is refused: %s", path.c_str(), why.c_str());
        return {};
    }
    try {
        OCIO::ClearAllCaches();
        return OCIO::CDLTransform::CreateFromFile(path.c_str(), ccid.c_str());
    } catch (const std::exception& e) {
        log.log(1, "Error loading CDL: %s", e.what());
    }
    return {};
}

// Baked to a temporary file in the system temporary folder, read back into the table; the file is removed.
void bakeChain(const OCIO::ConstGroupTransformRcPtr& chain, float* table)
{
    const OCIO::ConstConfigRcPtr config = chainConfig(chain);
    OCIO::BakerRcPtr baker = OCIO::Baker::Create();
    baker->setConfig(config);
    baker->setFormat("flame");
    baker->setInputSpace("RawInput");
    baker->setTargetSpace("ProcessedOutput");
    baker->setCubeSize(static_cast<int>(kChainEdge));
    std::ostringstream baked;
    baker->bake(baked);
    const std::string text = baked.str();

    QTemporaryFile file(QDir::tempPath() + "/lutchain-XXXXXX.3dl");
    if (!file.open())
        throw std::runtime_error("cannot create the bake file: " + file.errorString().toStdString());
    if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) ||
        !file.flush())
        throw std::runtime_error("cannot write the bake file: " + file.errorString().toStdString());
    file.close();
    const std::string bakedPath = QFile::encodeName(file.fileName()).toStdString();
    if (!sampleLattice(config->getProcessor(fileTransform(bakedPath)), table, kChainEdge))
        throw std::runtime_error("the baked chain cannot be sampled");
}

} // namespace reading

void rgbToRGBA(boost::shared_ptr<void>& table, unsigned long edgeLength)
{
    if (!table)
        return;
    float* points = static_cast<float*>(table.get());
    const std::size_t count = static_cast<std::size_t>(edgeLength) * edgeLength * edgeLength;
    // From the last point down, so that no triplet is overwritten before it is moved.
    for (std::size_t i = count; i-- > 0;) {
        const float r = points[3 * i];
        const float g = points[3 * i + 1];
        const float b = points[3 * i + 2];
        points[4 * i] = r;
        points[4 * i + 1] = g;
        points[4 * i + 2] = b;
        points[4 * i + 3] = 1.0f;
    }
}

boost::shared_ptr<void> load3DLUT(ZarnImageProcessing::Context* context, const std::string& path,
                                  unsigned long edgeLength, bool rgba, std::string* fault)
{
    if (fault)
        fault->clear();
    if (!context || !context->demosaicCache || edgeLength < kMinEdge || edgeLength > kMaxEdge)
        return {};
    ZarnImageProcessing::DemosaicCache& cache = *context->demosaicCache;
    const int edge = static_cast<int>(edgeLength);
    boost::shared_ptr<LUT3DCacheStore> entry = cache.get(path, edge, rgba);
    if (!entry || !entry->table)
        return {};
    if (entry->loaded.load(std::memory_order_acquire) && tableStands(*entry))
        return entry->table;

    boost::lock_guard<boost::mutex> lock(lutGuard());
    // Another frame's graph may have read the file again meanwhile.
    entry = cache.get(path, edge, rgba);
    if (!entry || !entry->table)
        return {};
    if (entry->loaded.load(std::memory_order_acquire)) {
        if (tableStands(*entry))
            return entry->table;
        // Revised since it was read: a new table, while graphs built from the old one keep theirs.
        Logger::Instance().log(11, "3D LUT '%s' changed since it was read", path.c_str());
        entry = cache.renew(path, edge, rgba);
        if (!entry || !entry->table)
            return {};
    }
    std::string why;
    if (!reading::mayRead3DFile(path, why)) {
        if (fault)
            *fault = why;
        return {};
    }
    // Noted before the reading, so that a rewrite during it is read again next time.
    entry->readFrom = {support::stampText(path)};
    Logger::Instance().log(11, "Reading 3D LUT '%s' at edge %lu", path.c_str(), edgeLength);
    const OCIO::ConstProcessorRcPtr read = reading::read3DFile(path, why);
    if (!read || !reading::sampleLattice(read, entry->table.get(), edgeLength)) {
        if (fault)
            *fault = why;
        return {};
    }
    publish(*entry, edgeLength);
    return entry->table;
}

std::string describe3DLUTProblem(const std::string& path, long edgeLength)
{
    return TableHold(nullptr).check3DLUT(path, edgeLength);
}

boost::shared_ptr<void> combineLUTs(ZarnImageProcessing::Context* context,
                                    const std::vector<LUTListElement>& chain, bool rgba)
{
    if (!context || !context->demosaicCache)
        return {};
    boost::lock_guard<boost::mutex> lock(lutGuard());
    std::string key;
    for (const LUTListElement& element : chain)
        key += element.path;
    const std::vector<std::string> paths = memberPaths(chain);
    boost::shared_ptr<LUT3DCacheStore> entry =
        context->demosaicCache->get(key, static_cast<int>(kChainEdge), rgba);
    if (!entry || !entry->table)
        return {};
    if (entry->loaded.load(std::memory_order_acquire)) {
        if (tableStands(*entry, paths))
            return entry->table;
        entry = context->demosaicCache->renew(key, static_cast<int>(kChainEdge), rgba);
        if (!entry || !entry->table)
            return {};
    }

    Logger& log = Logger::Instance();
    for (const LUTListElement& element : chain) {
        std::string extension;
        // A member not there (the graph builder then leaves it out) is no fault to say on every frame.
        if ((element.kind == 0 || element.kind == 1) &&
            support::examinePath(element.path, extension) == LUTLoaderErrorFileDoesNotExist)
            return {};
        // A LUT member refused while unchanged is answered unread.
        std::string why;
        if (element.kind == 0 && !readableByLibrary(element.path, why))
            return {};
    }
    entry->readFrom.clear();
    for (const std::string& path : paths)
        entry->readFrom.push_back(support::stampText(path));
    // Each member is read alone, and the chain baked from those readings: a LUT the library fails on is
    // remembered, so that the chain, asked again by every frame while it has no table, does not read it
    // again.
    OCIO::GroupTransformRcPtr group = OCIO::GroupTransform::Create();
    for (const LUTListElement& element : chain) {
        if (element.kind == 0) {
            std::string why;
            const OCIO::ConstProcessorRcPtr read = reading::read3DFile(element.path, why);
            if (!read) {
                log.log(1, "Error combinding CDLs and/or LUTs: '%s' is refused: %s", element.path.c_str(),
                        why.c_str());
                return {};
            }
            group->appendTransform(read->createGroupTransform());
        } else if (element.kind == 1) {
            const OCIO::ConstTransformRcPtr correction = reading::readCorrection(element.path, element.ccid);
            if (!correction)
                return {};
            group->appendTransform(correction->createEditableCopy());
        }
    }
    if (group->getNumTransforms() == 0)
        return {};
    log.log(11, "Baking LUT chain '%s'", key.c_str());
    try {
        reading::bakeChain(group, entry->table.get());
    } catch (const std::exception& e) {
        log.log(1, "Error combinding CDLs and/or LUTs: %s", e.what());
        return {};
    }
    publish(*entry, kChainEdge);
    return entry->table;
}

} // namespace LUTLoader
