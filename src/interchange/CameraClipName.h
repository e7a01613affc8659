#pragma once

#include <QString>

namespace import {

// The 16 characters of a camera clip name ("A001_C002_0102XY"), in upper case, when the text begins with
// one in either case, else empty.
QString cameraClipNameAtStart(QString const& text);

// The first camera clip name (in upper case) anywhere in the text, else empty.
QString findCameraClipName(QString const& text);

} // namespace import
