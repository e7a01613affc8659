#pragma once

#include <QString>

class ClipMetadataStore;
class ClipZarnInfo;

namespace K7QSDK {
class Clip;
} // namespace K7QSDK

namespace TOVA {

// Texts of the lens items as bins and burn-ins show them. The aperture is an f-number in tenths; the
// lengths are millimetres, -1 standing for infinity.
QString k7qLensApertureText(int tenths);
QString k7qLensFocalLengthText(int millimetres);
QString k7qLensFocusDistanceText(int millimetres);

// Copies what an open raw file tells about itself into the clip's metadata store, once, at opening.
void fillK7QClipMetadata(ClipMetadataStore& store, K7QSDK::Clip const& clip, QString const& path);

// Seeds the editable production fields from the store.
void seedK7QZarnInfo(ClipZarnInfo& info, ClipMetadataStore const& store);

} // namespace TOVA
