#pragma once

#include "lut/LUTLoader.h"

#include <OpenColorIO/OpenColorIO.h>

#include <string>

namespace ZarnImageProcessing {
class CpuMemoryPool;
struct LUT1DCacheStore;
} // namespace ZarnImageProcessing

// How one LUT file is read, for the table cache and for a render's TableHold alike, so that both apply what
// the same reading gives: the checks before the colour library sees a 3D file, the library's reading, the
// lattices and chains made from it, and the reading of a 1D file. Everything here runs under lutGuard.
namespace LUTLoader::reading {

namespace OCIO = OCIO_NAMESPACE;

constexpr unsigned long kMinEdge = 2;
constexpr unsigned long kMaxEdge = 256;
constexpr unsigned long kChainEdge = 32;

// Whether a 3D file may go to the library: not when it is gone ("the file does not exist", not said: the
// graphs of a missing file ask on every frame), is no regular file (said, `why` empty), is refused while
// unchanged (answered unread) or is too large, holds a line too long or a metadata block without end (said
// once, remembered).
bool mayRead3DFile(const std::string& path, std::string& why);

// The library's reading of a file that may be read, from which every lattice of it is sampled; empty, with
// why it is refused (said, and remembered while the file is unchanged), when the library fails on it or it
// holds a value that is no finite number (an entry, a matrix, a domain of no width), in any format.
OCIO::ConstProcessorRcPtr read3DFile(const std::string& path, std::string& why);

// The lattice the tables and components read, sampled through the reading: point (r, g, b) at
// r + E g + E^2 b, packed RGB; false when the library fails or, when `finite`, a value is no finite number.
bool sampleLattice(const OCIO::ConstProcessorRcPtr& reading, float* table, unsigned long edge,
                   bool finite = true);

// The correction `ccid` of a CDL or CCC file, as a chain applies it; empty when the file is no regular file,
// is too large or does not give it (said).
OCIO::ConstTransformRcPtr readCorrection(const std::string& path, const std::string& ccid);

// The transforms of a chain, in order, baked into one lattice of edge kChainEdge, packed RGB. Throws the
// library's exception, or a runtime error for the bake file.
void bakeChain(const OCIO::ConstGroupTransformRcPtr& chain, float* table);

// The one reading of a 1D file into the entry: the path examined, a file refused while unchanged answered
// unread, otherwise the file read by its extension. `ofTheFile` is false for an answer of the path itself
// or of an extension no reader takes, which a later call examines again.
LUTLoaderError read1DFile(const boost::shared_ptr<ZarnImageProcessing::LUT1DCacheStore>& entry,
                          ZarnImageProcessing::CpuMemoryPool* pool, const std::string& path, bool& ofTheFile);

// Why the render cannot apply a 1D file that answered the code, in a user's words; empty for 0.
std::string said1D(LUTLoaderError code, const std::string& fault);

} // namespace LUTLoader::reading
