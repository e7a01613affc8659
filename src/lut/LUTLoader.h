#pragma once

#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>

#include <string>
#include <vector>

namespace ZarnImageProcessing {
class Context;
class CpuMemoryPool;
struct CDLCacheStore;
struct LUT1DCacheStore;
} // namespace ZarnImageProcessing

// Turns LUT and CDL files into the tables the decode graphs apply. Tables live in the context's table
// cache, so a file is read once per cache entry; loaded tables are returned without taking lutGuard.
// Failures are reported by code and log line, never by exception.
namespace LUTLoader {

enum LUTLoaderError : int
{
    LUTLoaderErrorNone = 0,
    LUTLoaderErrorFileDoesNotExist = 1,
    LUTLoaderErrorUnsupportedFileType = 2,
    LUTLoaderErrorCouldNotLoad = 3,
    LUTLoaderErrorInvalidFile = 4,
    LUTLoaderErrorInvalidLUTSize = 5,
};

// One step of a LUT chain: kind 0 a LUT file, kind 1 the correction ccid of a CDL or CCC file; other kinds
// are skipped.
struct LUTListElement
{
    std::string path;
    std::string ccid;
    int kind = 0;
};

// Serialises every read of a LUT or CDL file, every bake and sampling, and the generated CDL ids.
boost::mutex& lutGuard();

const char* getErrorString(LUTLoaderError error);

// On 0 the out-pointer holds the loaded table, in the form the 1D LUT components read (entry i stands for
// input i / N); on any other code it is left as passed, and `fault`, when given, says what the reader found
// wrong ("line 3 holds a NaN ..."), or is empty where it names nothing.
LUTLoaderError load1DLUT(boost::shared_ptr<ZarnImageProcessing::LUT1DCacheStore>& out,
                         ZarnImageProcessing::Context* context, const std::string& path,
                         std::string* fault = nullptr);

// A lattice of edge^3 points sampled through the colour-management library, R fastest, packed RGB or RGBA
// with alpha 1. Empty when the library fails on the file, for a path that is not a regular file and for an
// edge outside 2...256.
// `fault`, when given, says on failure what was found wrong, or is empty where nothing is named.
boost::shared_ptr<void> load3DLUT(ZarnImageProcessing::Context* context, const std::string& path,
                                  unsigned long edgeLength, bool rgba, std::string* fault = nullptr);

// Why a .cube file does not read as a 3D LUT, in words for the user: a missing file, a size outside 2 to
// 256, an entry that is not a number, too few or too many entries, no cube at all; a fault on a line names
// the line. Empty when it reads.
std::string describe3DCubeProblem(const std::string& path);

// Why the render cannot apply the file as a 1D LUT effect, in a user's words: the file missing, a type the
// readers do not take ("Unsupported file type"), or what the reader found wrong; empty when load1DLUT would
// load it. It runs load1DLUT's own reading, on a table of its own.
std::string describe1DLUTProblem(const std::string& path);

// The same for a 3D LUT effect sampled at the edge: the edge outside 2...256, or the colour-management
// library's reading that load3DLUT samples, refused; empty when load3DLUT would load it.
std::string describe3DLUTProblem(const std::string& path, long edgeLength);

// The first entry of a .cube that is no finite number, "line 2 holds a NaN where an entry's three numbers
// belong"; empty when there is none.
std::string describeNonFiniteCubeEntry(const std::string& path);

// The domain line of a .cube under which a channel's domain has no width (DOMAIN_MAX not above DOMAIN_MIN),
// "line 3 gives a domain of no width: DOMAIN_MIN 0.5 0.5 0.5 and DOMAIN_MAX 0.5 0.5 0.5"; empty when there is
// none. Every input would map to one entry of the table.
std::string describeEmptyCubeDomain(const std::string& path);

// The whole chain baked into one lattice of edge 32, cached under the joined paths; empty on failure.
boost::shared_ptr<void> combineLUTs(ZarnImageProcessing::Context* context,
                                    const std::vector<LUTListElement>& chain, bool rgba);

// Expands edge^3 packed RGB points in place into RGBA with alpha 1; the block holds edge^3 x 4 floats.
void rgbToRGBA(boost::shared_ptr<void>& table, unsigned long edgeLength);

// The 1D readers, one per text format. Each fills the entry's count and planar table as the file gives it.
LUTLoaderError Load1DCUBELut(boost::shared_ptr<ZarnImageProcessing::LUT1DCacheStore> entry,
                             ZarnImageProcessing::CpuMemoryPool* pool, std::string path);
LUTLoaderError LoadDiscrete1DLut(boost::shared_ptr<ZarnImageProcessing::LUT1DCacheStore> entry,
                                 ZarnImageProcessing::CpuMemoryPool* pool, std::string path);
LUTLoaderError LoadResolveInputLut(boost::shared_ptr<ZarnImageProcessing::LUT1DCacheStore> entry,
                                   ZarnImageProcessing::CpuMemoryPool* pool, std::string path);
LUTLoaderError LoadScratch1DLut(boost::shared_ptr<ZarnImageProcessing::LUT1DCacheStore> entry,
                                ZarnImageProcessing::CpuMemoryPool* pool, std::string path);
LUTLoaderError LoadShake1DLut(boost::shared_ptr<ZarnImageProcessing::LUT1DCacheStore> entry,
                              ZarnImageProcessing::CpuMemoryPool* pool, std::string path);

// ASC CDL (".cdl") and CCC (".ccc") files. On 0 the out-pointer holds a loaded store of the corrections by
// id; on any other code it is left as passed.
LUTLoaderError loadCDL(boost::shared_ptr<ZarnImageProcessing::CDLCacheStore>& out, const std::string& path);
// The same; a value that cannot be used sets `reason` to the field, the value as the file holds it and why
// ("Slope \"1,1,1\": three numbers separated by spaces are needed (ColorCorrection \"id\")").
LUTLoaderError loadCDL(boost::shared_ptr<ZarnImageProcessing::CDLCacheStore>& out, const std::string& path,
                       std::string& reason);

// What a LUT file's tables stand on, its place, size and times, as text; empty when it is no regular file.
// The key of a frame made with the file carries it, so that a frame cached before the file changed is not
// taken for one made after.
std::string fileStamp(const std::string& path);

// "cc" and a process-wide counter of at least four digits; the caller holds lutGuard.
std::string generate_random_string();

} // namespace LUTLoader
