/*
 * Builds clips, bins and timelines in memory and reads written documents back for checking. A test
 * makes clips with exportClip, sets their public fields, and then either places them on tracks of
 * an exportTimeline or wraps them with lazyOf and binOf for a clip list. The overrides of the clip
 * hand those fields to the writer whenever it asks. Once a file is saved, the second half of the
 * helpers checks it with xmllint, parses it and picks elements out of it.
 */
#pragma once
// Clips, timelines and document checks for the edit-list writer tests.

#include "audio/ClipBaseAudio.h"
#include "clip/K7QMarker.h"
#include "clip/kinds/BinClip.h"
#include "clip/kinds/ClipBase.h"
#include "clip/kinds/LazyClip.h"
#include "time/TimeCode.h"
#include "timeline/SequenceClip.h"
#include "timeline/Slug.h"
#include "timeline/SlugGroup.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"

#include <QDomDocument>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

namespace pellix::test {

// A clip whose every value the writers read is a field: rate, sizes, points, handles, time code start,
// rating, markers and the playback channels of its audio.
class ExportTestClip : public TOVA::ClipBase
{
public:
    // The out point is inclusive, so 100 frames give the range 0 to 99. The sound clips of the
    // tests pass 4 as the type.
    ExportTestClip(QString const& path, long frames, int type = 2) : ClipBase(path), m_type(type)
    {
        m_frameCount = frames;
        out = frames - 1;
    }

    int getClipType() const override { return m_type; }
    long getIn() const override { return in; }
    long getOut() const override { return out; }
    void setIn(unsigned long frame) override { in = long(frame); }
    void setOut(unsigned long frame) override { out = long(frame); }
    void setInAndOut(long i, long o) override
    {
        in = i;
        out = o;
    }
    long getHandleInSize() const override { return handleIn; }
    long getHandleOutSize() const override { return handleOut; }
    QSize source_size() const override { return sourceSize; }
    // A mode without an entry in modeSizes falls back to the source size, so a test sets only the
    // modes it is about.
    QSize frame_size(TOVA::Mode mode) const override { return modeSizes.value(int(mode), sourceSize); }
    TOVA::framerate_t frame_rate() const override { return rate; }
    TOVA::framerate_t frame_rate_ex() const override { return rate; }
    unsigned long audio_sample_rate() const override { return 48000; }
    unsigned long audio_sample_size() const override { return 24; }
    QList<boost::shared_ptr<K7QMarker>> getMarkers() const override { return markers; }
    int getRating() const override { return rating; }
    // Both time codes agree here; a test that must tell which one a writer asks for overrides this
    // one.
    bool getPreferredTimeCode(TimeCode& code, long frame) const override { return timecodeAt(code, frame); }
    bool getAbsoluteTimeCode(TimeCode& code, long frame) const override { return timecodeAt(code, frame); }
    boost::shared_ptr<ClipBaseAudio> getBaseAudio() const override
    {
        // The null pointer stands for a clip that has no audio object at all, which differs from
        // audio whose channel mask is 0.
        return hasBaseAudio ? ClipBase::getBaseAudio() : boost::shared_ptr<ClipBaseAudio>();
    }

    TOVA::framerate_t rate{24, 1, 24.0};
    QSize sourceSize{4096, 2160};
    QMap<int, QSize> modeSizes;
    long in = 0;
    // The last frame used, not the one after it: in 10 and out 59 make 50 frames.
    long out = 0;
    long handleIn = 0;
    long handleOut = 0;
    int rating = 0;
    // The time code of frame 0, as a frame number at the rounded rate.
    int startFrame = 0;
    bool hasBaseAudio = true;
    QList<boost::shared_ptr<K7QMarker>> markers;

private:
    bool timecodeAt(TimeCode& code, long frame) const
    {
        // With startFrame 240 at 24 frames per second, frame 10 becomes frame number 250, which is
        // 00:00:10:10.
        code.setFromFrameNum(float(rate.fps), std::int32_t(startFrame + frame));
        return true;
    }

    int m_type;
};

typedef boost::shared_ptr<ExportTestClip> ExportClipPtr;

inline ExportClipPtr exportClip(QString const& path, long frames, int type = 2)
{
    return boost::make_shared<ExportTestClip>(path, frames, type);
}

// A numerator of 0 is allowed and gives a rate of 0; the denominator must not be 0.
inline TOVA::framerate_t rateOf(std::uint64_t numerator, std::uint64_t denominator)
{
    return TOVA::framerate_t{numerator, denominator, double(numerator) / double(denominator)};
}

// A timeline with the given numbers of video and audio tracks, video first.
inline boost::shared_ptr<TIMELINE::TimeLine_Core> exportTimeline(QString const& name, int videoTracks,
                                                                 int audioTracks)
{
    auto timeline = boost::make_shared<TIMELINE::TimeLine_Core>(false);
    timeline->setName(name);
    // Tracks are addressed by the order of these calls: with two video tracks and one audio track,
    // index 2 is the audio track.
    for (int i = 0; i < videoTracks; ++i)
        timeline->AppendNewTrack(TIMELINE::TrackVideo, false);
    for (int i = 0; i < audioTracks; ++i)
        timeline->AppendNewTrack(TIMELINE::TrackAudio, false);
    return timeline;
}

// Places the clip's in-to-out range at `start` on the track.
inline TIMELINE::SlugPtr place(TIMELINE::TimeLine_Core& timeline, int track,
                               boost::shared_ptr<TOVA::Clip> clip, unsigned long start)
{
    // No range is passed here, so set the clip's in and out before placing it.
    TIMELINE::SlugPtr slug(new TIMELINE::Slug(clip, start, 0, 0));
    timeline.getTrack(track)->Add({slug}, nullptr);
    return slug;
}

// An empty slug of `length` frames at `start`.
inline TIMELINE::SlugPtr placeGap(TIMELINE::TimeLine_Core& timeline, int track, unsigned long start,
                                  unsigned long length)
{
    // The length must be at least 1, because length - 1 is unsigned and wraps at 0. A gap of 10
    // frames runs from 0 to 9.
    TIMELINE::SlugPtr slug(new TIMELINE::Slug(boost::shared_ptr<TOVA::Clip>(), start, 0, length - 1));
    timeline.getTrack(track)->Add({slug}, nullptr);
    return slug;
}

inline boost::shared_ptr<TOVA::LazyClip> lazyOf(boost::shared_ptr<TOVA::Clip> const& clip)
{
    return boost::make_shared<TOVA::LazyClip>(clip, 0);
}

// A bin node holding the children, each pointed at the bin as its parent.
inline boost::shared_ptr<TOVA::LazyClip> binOf(QString const& name,
                                               QList<boost::shared_ptr<TOVA::LazyClip>> const& children,
                                               boost::shared_ptr<TOVA::LazyClip> const& parent = {})
{
    auto bin = boost::make_shared<TOVA::BinClip>(name);
    auto node = lazyOf(bin);
    // The link is made in both directions: the bin lists the child, and the child can be followed
    // up to the bin.
    for (auto const& child : children) {
        bin->appendClip(child);
        child->setParent(node);
    }
    if (parent) {
        // The parent must be a node that wraps a bin, as one made by binOf does; the cast yields
        // null for another kind of clip.
        boost::dynamic_pointer_cast<TOVA::BinClip>(parent->getClip())->appendClip(node);
        node->setParent(parent);
    }
    return node;
}

inline QByteArray readFileBytes(QString const& path)
{
    QFile file(path);
    // The failure is recorded but does not stop the test; the caller then gets empty bytes.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

inline QDomDocument parseDocumentFile(QString const& path)
{
    QDomDocument doc;
    QString error;
    int line = 0;
    // A parse error is reported with its line, and the caller still gets a document to query, so
    // later checks fail as well instead of crashing.
    EXPECT_TRUE(doc.setContent(readFileBytes(path), &error, &line))
        << error.toStdString() << " at line " << line;
    return doc;
}

// The well-formedness verdict of libxml2, with its messages; empty when the document passes.
inline QString xmllintErrors(QString const& path)
{
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    // A missing tool is returned as an error text, so a test that expects an empty string fails
    // instead of passing unchecked.
    if (xmllint.isEmpty())
        return QStringLiteral("xmllint is not installed");
    QProcess process;
    // The tool prints no copy of the document and fetches nothing over the network. The path is an
    // argument of its own, so spaces in it need no quoting.
    process.start(xmllint, {QStringLiteral("--noout"), QStringLiteral("--nonet"), path});
    // The limit is in milliseconds: ten minutes.
    if (!process.waitForFinished(600000))
        return QStringLiteral("xmllint did not finish");
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString::fromLocal8Bit(process.readAllStandardError());
    return QString();
}

// The text of the first descendant element of that name.
inline QString textOf(QDomElement const& element, QString const& name)
{
    // Looks at direct children only; without such a child the text is empty.
    return element.firstChildElement(name).text();
}

// The tag names of an element's children, in order.
inline QStringList childNames(QDomElement const& element)
{
    QStringList names;
    // Text and comments between the elements are skipped.
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        names.append(child.tagName());
    return names;
}

inline QList<QDomElement> elementsNamed(QDomDocument const& doc, QString const& name)
{
    // Searches the whole document at every depth and keeps document order, so tests can index the
    // result.
    QList<QDomElement> result;
    const QDomNodeList list = doc.elementsByTagName(name);
    for (int i = 0; i < list.size(); ++i)
        result.append(list.at(i).toElement());
    return result;
}

} // namespace pellix::test
