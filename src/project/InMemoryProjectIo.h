#pragma once

#include "project/ProjectClipAccess.h"

#include <QByteArray>

namespace ZarnProject {

// A bin with everything below it as the byte form of a memory bundle, through the project saver and
// loader, under the folder "root".
class InMemoryProjectIo
{
public:
    // Empty when the save failed.
    static QByteArray storeBinInMemory(LazyClipPtr const& bin);
    // Empty when the bytes hold no loadable bin.
    static LazyClipPtr loadBinFromMemory(QByteArray const& bytes);
};

} // namespace ZarnProject
