/*
 * Decides which rows stay visible by testing one bit of a filter word. File names are first
 * reduced to one kind bit by suffix or by the clip classes' own path tests, while ratings and
 * labels turn straight into a bit position. A value that fits no bit passes, so a filter hides
 * just what it can classify.
 */
#include "ui/browser/model/BrowserFilter.h"

#include "clip/kinds/ImportSourceClip.h"
#include "clip/kinds/ProjectClip.h"

namespace {

bool endsWith(QString const& name, char const* suffix, Qt::CaseSensitivity sensitivity)
{
    return name.endsWith(QLatin1String(suffix), sensitivity);
}

// The kind bit that decides a name, or 0 for names of no listed kind.
int kindOf(QString const& name)
{
    if (endsWith(name, ".K7Q", Qt::CaseInsensitive))
        return BrowserFilter::K7QClips;
    if (endsWith(name, ".clip3d", Qt::CaseSensitive))
        return BrowserFilter::Clips3d;
    if (endsWith(name, ".binclip", Qt::CaseSensitive))
        return BrowserFilter::Bins;
    // Not caught by the test above: its "binclip" follows an "e", not a dot.
    if (endsWith(name, ".transcodebinclip", Qt::CaseSensitive))
        return BrowserFilter::TranscodeBins;
    if (endsWith(name, ".folder", Qt::CaseSensitive))
        return BrowserFilter::Folders;
    if (endsWith(name, ".sequence", Qt::CaseSensitive))
        return BrowserFilter::Sequences;
    if (TOVA::ProjectClip::isProjectClipPath(name))
        return BrowserFilter::Projects;
    if (TOVA::ImportSourceClip::isImportSourceClipPath(name))
        return BrowserFilter::ImportSources;
    if (endsWith(name, ".WAV", Qt::CaseInsensitive) || endsWith(name, ".mp3", Qt::CaseInsensitive))
        return BrowserFilter::AudioFiles;
    if (endsWith(name, ".tiff", Qt::CaseInsensitive) || endsWith(name, ".tif", Qt::CaseInsensitive) ||
        endsWith(name, ".dpx", Qt::CaseInsensitive))
        return BrowserFilter::ImageFiles;
    if (endsWith(name, ".still", Qt::CaseInsensitive))
        return BrowserFilter::Stills;
    return 0;
}

} // namespace

bool BrowserFilter::matches(int kindWord, QString const& fileName)
{
    if (kindWord & AllFiles)
        return true;
    int const kind = kindOf(fileName);
    return kind == 0 || (kindWord & kind) != 0;
}

bool BrowserFilter::matchesMetaRating(int metadataWord, int rating)
{
    // Without this range test a rating of 6 would read bit 6, which belongs to the labels; a
    // rating of 3 tests 1 << 3 = 8.
    if (rating < 0 || rating > 5)
        return true;
    return (metadataWord & (1 << rating)) != 0;
}

bool BrowserFilter::matchesMetaLabel(int metadataWord, ClipLabel::LabelType label)
{
    int const value = int(label);
    if (value < 0 || value > 5)
        return true;
    // Label value 2 tests bit 8, past the six rating bits in the same word.
    return (metadataWord & (1 << (6 + value))) != 0;
}
