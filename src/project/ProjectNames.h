#pragma once

#include <QString>

namespace ZarnProject {

// Whether an id can name one file or folder of a bundle: not empty, ".", "..", and no "/", "\" or NUL.
bool isPlainName(QString const& id);

// The longest id the loader takes, in UTF-8 bytes: an id names a folder or a file, whose name no common
// file system lets be longer.
constexpr int MaxIdBytes = 255;

// Deepest nesting of bins in a project that the loader follows.
constexpr int MaxProjectDepth = 64;

} // namespace ZarnProject
