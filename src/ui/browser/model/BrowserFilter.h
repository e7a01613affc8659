#pragma once

#include "clip/ClipLabel.h"

#include <QString>

// The row tests of the bin views and the file browser: a kind word over file names, and a metadata word
// over star ratings and colour labels. Stateless; any thread.
class BrowserFilter
{
public:
    enum Kind : int
    {
        K7QClips = 0x001,
        Clips3d = 0x002,
        Folders = 0x004,
        Bins = 0x008,
        Sequences = 0x010,
        Projects = 0x020,
        ImportSources = 0x040,
        AudioFiles = 0x080,
        Stills = 0x100,
        ImageFiles = 0x200,
        TranscodeBins = 0x400,
        AllFiles = 0x800
    };

    static bool matches(int kindWord, QString const& fileName);
    // Bits 0 to 5: ratings 0 to 5; other ratings pass.
    static bool matchesMetaRating(int metadataWord, int rating);
    // Bits 6 to 11: no label, then the five colours; other labels pass.
    static bool matchesMetaLabel(int metadataWord, ClipLabel::LabelType label);
};
