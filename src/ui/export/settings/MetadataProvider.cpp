/*
 * Forwards the token editor's calls to the static functions of MetadataStringBuilder and keeps no
 * state of its own, so one provider can serve several editors.
 */
#include "ui/export/settings/MetadataProvider.h"

#include "export/formats/tokens/MetadataStringBuilder.h"
#include "frames/FrameRequest.h"

QString ExportMetadataProvider::getTokenString(int index, bool withDelimiters)
{
    return MetadataStringBuilder::getTokenString(index, withDelimiters);
}

// Turns the builder's output parameter into a returned list.
QStringList ExportMetadataProvider::getAllTokenStrings(bool withDelimiters)
{
    QStringList list;
    MetadataStringBuilder::getAllTokenStrings(&list, withDelimiters);
    return list;
}

int ExportMetadataProvider::getTokenNumber(QString const& name)
{
    return MetadataStringBuilder::getTokenNumber(name);
}

// The frame is passed on by reference and not copied, so it must outlive the call; the clip
// pointer is moved on, which saves a reference count change.
QString ExportMetadataProvider::expandString(QString const& pattern, TIMELINE::frame_t& frame,
                                             boost::shared_ptr<TOVA::Clip> clip, std::uint64_t frameNumber,
                                             std::uint64_t batchStartFrame, std::uint64_t batchFrameCount)
{
    return MetadataStringBuilder::expandString(pattern, frame, std::move(clip), frameNumber, batchStartFrame,
                                               batchFrameCount);
}
