#pragma once

#include <QString>

namespace ZarnProject {

// Whether an id can name one file or folder of a bundle: not empty, ".", "..", and no "/", "\" or NUL.
bool isPlainName(QString const& id);

// Deepest nesting of bins in a project that the loader follows.
constexpr int MaxProjectDepth = 64;

} // namespace ZarnProject
