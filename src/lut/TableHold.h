#pragma once

#include "lut/LUTLoader.h"

#include <boost/shared_ptr.hpp>

#include <memory>
#include <string>
#include <vector>

namespace ZarnImageProcessing {
class Context;
struct LUT1DCacheStore;
} // namespace ZarnImageProcessing

namespace LUTLoader {

// The LUT tables of one render, held by its job from the check before its first frame to its end. Each file
// is read once, when the check asks for it (a file the check never named: when a frame first does), and
// every table a frame asks of it, a lattice at any edge, RGB or RGBA, or a chain with other files, is made
// from that reading, whatever becomes of the file meanwhile: revised, replaced or moved away, it never mixes
// two looks in one render. The viewer has none: it reads through the table cache, which takes a file again
// when it changes. Frames ask from any thread at once.
class TableHold
{
public:
    // Tables come from the context's memory pool; a hold without a context checks files and gives no table.
    explicit TableHold(ZarnImageProcessing::Context* context);
    ~TableHold();
    TableHold(const TableHold&) = delete;
    TableHold& operator=(const TableHold&) = delete;

    // Why the render cannot apply the file as a 3D LUT effect of the edge, in a user's words: the edge
    // outside 2...256, or what refuses the file's reading; empty when it reads.
    std::string check3DLUT(const std::string& path, long edgeLength);
    // The same for a 1D LUT effect: the file missing, a type no 1D reader takes, what the reader refuses.
    std::string check1DLUT(const std::string& path);

    // What the table cache's load3DLUT, load1DLUT and combineLUTs give, made from the readings held.
    boost::shared_ptr<void> load3DLUT(const std::string& path, unsigned long edgeLength, bool rgba);
    LUTLoaderError load1DLUT(boost::shared_ptr<ZarnImageProcessing::LUT1DCacheStore>& out,
                             const std::string& path);
    boost::shared_ptr<void> combineLUTs(const std::vector<LUTListElement>& chain, bool rgba);

    // The creative LUT table of the file as the decoder library reads it at the first ask (the check before
    // the first frame, else the first frame), whatever table a look held of it before: a file revised
    // meanwhile gives its new table; one moved away, grown past a LUT's size or no longer a table gives
    // none, and `why` says why in a user's words. Every later ask has the same answer. The handles are the
    // decoder library's, alive until it is finalised.
    void* creativeLut(const std::string& path, std::string* why = nullptr);

private:
    struct Readings;
    std::unique_ptr<Readings> d;
};

} // namespace LUTLoader
