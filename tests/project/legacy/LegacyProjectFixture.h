// Media and legacy documents for the legacy project tests: generated K7Q clips and WAV files in a
// temporary folder, the text of a legacy project over them, and a printable form of a loaded tree.
#pragma once

#include "core/QStringGlue.h"
#include "support/TempDir.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <boost/shared_ptr.hpp>

#include <cstdint>

class ClipLookSettings;

namespace TOVA {
class Clip;
class LazyClip;
} // namespace TOVA

namespace legacytest {

// Starts the raw-clip library once per process (true when it runs) and the sidecar autosave manager.
bool mediaReady();

class LegacyMedia
{
public:
    LegacyMedia();

    // A generated camera clip named by its number, made once; an HDR clip has a second image
    // track.
    QString cameraClip(unsigned number, uint64_t frames = 8, bool hdr = false);
    // A 48 kHz stereo broadcast WAV file.
    QString wav(QString const& name, int sampleFrames = 4800);
    // A path in the folder that does not exist.
    QString missing(QString const& name) const;
    QString folder() const;

private:
    pellix::test::TempDir m_dir;
    QMap<unsigned, QString> m_clips;
};

// The project every fixture test starts from. Files "file1" (HDR) and "file2" are camera clips of 8 frames,
// "file10" and "file9" are missing. Looks "look1" (Kelvin 3200 with a saturation effect of 1.5) and
// "look2" (Kelvin 5600); one HDR blend, one framing. Clips: the 3D pair "clip3" (written before its eyes)
// of "clip1" and "clip2", "clip1" with two looks, HDR blend, framing and two of three audio files attached,
// "clip2" sharing look1 with an out point beyond its end, "clip4" on a missing file, "clip5" a still.
// Timelines "timeline1" (id "seq-one", two tracks) and "timeline2" (id "seq-two", no name). Bins "1"
// ("Project") > "2" ("Dailies") > "3" (no name). The current timeline is "timeline1".
QByteArray fullProjectXml(LegacyMedia& media);

// "PLX" and the Base64 of the text in lines of 60 characters, padded.
QByteArray marked(QByteArray const& plain);

// One line per node of the tree, indented by depth, with what the legacy format restores of each.
QStringList describeTree(boost::shared_ptr<TOVA::LazyClip> const& root);
QString describeClip(boost::shared_ptr<TOVA::Clip> const& clip);

// The text of a look property of the clip's current look, its values joined with ",".
QString lookProperty(boost::shared_ptr<TOVA::Clip> const& clip, char const* name);
QString lookPropertyOf(ClipLookSettings& look, char const* name);

} // namespace legacytest
