#include "interchange/EDLFileExporter.h"

#include "clip/Clip.h"
#include "clip/kinds/Clip3d.h"
#include "core/AtomicSaveFile.h"
#include "core/OneLineText.h"
#include "interchange/ExportDocumentFile.h"
#include "interchange/TrackCuts.h"
#include "time/TimeCode.h"
#include "timeline/Slug.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"

#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>
#include <utility>

namespace fileexport {

EDLFileExporter::EDLFileExporter(boost::shared_ptr<TIMELINE::TimeLine_Core> sequence)
    : m_sequence(std::move(sequence))
{
}

bool EDLFileExporter::save(QString const& path)
{
    m_refusal.clear();
    m_leftOut.clear();
    if (!m_sequence)
        return false;
    // Labels above 98 frames per second, or at an odd rate above 30, are no time code any reader counts.
    int const rounded = TimeCode::roundedRate(rate());
    if (rounded > 98 || (rounded > 30 && rounded % 2 != 0)) {
        m_refusal =
            QStringLiteral("\"%1\" runs at %2 frames per second, which the time codes of an EDL cannot "
                           "count: they hold at most 98 frames a second, and an even number above 30. "
                           "Nothing was written.")
                .arg(m_sequence->getName(), rateText(double(rate())));
        return false;
    }
    TIMELINE::TrackPtr const track = m_sequence->mainTrack();
    AtomicSaveFile file(path);
    if (!file.open())
        return false;
    {
        QTextStream out(&file);
        out.setCodec("UTF-8");
        // A line break in a name would start a line of its own, which a reader takes as an event.
        out << "TITLE: " << oneLineText(m_sequence->getName()) << '\n';
        // A sequence whose list counted its records by dropping labels is written so; its sources keep
        // their own non-drop labels, which each label's ":" says.
        out << (m_sequence->recordDropFrame() ? "FCM: DROP FRAME\n" : "FCM: NON-DROP FRAME\n");
        // Above 30 frames per second labels may count frames or frame pairs; a list whose frame numbers all
        // happen to stay below 30 would read as pairs at twice its length.
        if (rounded > 30)
            out << "* FRAME COUNT: SINGLE FRAMES\n";
        // An EDL names no rate: a reader would count the records at the first event's clip's, which need not
        // be the sequence's.
        out << "* FRAME RATE: " << rateText(double(rate())) << '\n';
        out << '\n';
        if (track) {
            // Empty space becomes black events, so that a reader laying events end to end keeps every cut.
            std::uint64_t event = 1;
            std::int64_t end = 0;
            for (TrackCut const& cut : cutsOfTrack(*track, "EDL")) {
                std::int64_t const start = std::int64_t(cut.slug->Start());
                if (start > end) {
                    createBlackLine(out, event++, end, start);
                    out << '\n';
                }
                createEditLine(out, event++, cut.slug, cut.frames);
                out << '\n';
                end = start + cut.frames;
            }
        }
        out.flush();
        if (out.status() != QTextStream::Ok || file.failed()) {
            file.cancelWriting();
            return false;
        }
    }
    if (!file.commit())
        return false;
    noteTracksLeftOut(track);
    return true;
}

void EDLFileExporter::noteTracksLeftOut(TIMELINE::TrackPtr const& main)
{
    auto const clipsOn = [](TIMELINE::Track const& track) {
        TIMELINE::SlugList const slugs = track.getSlugs();
        return int(std::count_if(slugs.cbegin(), slugs.cend(),
                                 [](TIMELINE::SlugPtr const& slug) { return !slug->isEmpty(); }));
    };
    auto const clipsText = [](int clips) {
        return QStringLiteral("%1 clip%2").arg(clips).arg(clips == 1 ? QString() : QStringLiteral("s"));
    };
    QMap<int, int> pictureClips;
    QStringList sound;
    // Sound tracks as their headers count them, A1 the first below the pictures.
    int soundNumber = 0;
    for (TIMELINE::TrackPtr const& track : m_sequence->getTracks()) {
        if (!track)
            continue;
        if (track->trackType() == TIMELINE::TrackAudio) {
            ++soundNumber;
            if (int const clips = clipsOn(*track); clips > 0)
                sound << QStringLiteral("A%1 (%2) is not in the EDL: its events are picture only")
                             .arg(soundNumber)
                             .arg(clipsText(clips));
            continue;
        }
        if (track == main || track->trackType() != TIMELINE::TrackVideo)
            continue;
        if (int const clips = clipsOn(*track); clips > 0)
            pictureClips.insert(m_sequence->videoTrackNumber(track), clips);
    }
    for (auto it = pictureClips.cbegin(); it != pictureClips.cend(); ++it)
        m_leftOut << QStringLiteral("V%1 (%2) is not in the EDL: an EDL holds one picture track")
                         .arg(it.key())
                         .arg(clipsText(it.value()));
    m_leftOut << sound;
}

QString EDLFileExporter::reelOf(QString const& baseName) const
{
    if (m_reelNameType == ExportReelName::EightChar) {
        static QRegularExpression const notAlphanumeric(QStringLiteral("[^A-Za-z0-9]"));
        return QString(baseName).remove(notAlphanumeric).left(8);
    }
    // A blank inside the reel would end the column for every reader that splits on blanks.
    return QString(baseName).replace(QLatin1Char(' '), QLatin1Char('_'));
}

float EDLFileExporter::rate() const
{
    float const rate = m_sequence->getFrameRate();
    return rate > 0.0f ? rate : 24.0f;
}

QString EDLFileExporter::recordLabel(std::int64_t frame) const
{
    if (!m_sequence->recordDropFrame())
        return frameLabel(recordTimeCode(frame));
    // The record start is its label's fields counted without dropping: its drop-frame count is the frame
    // the records go on from.
    return dropFrameLabel(dropFrameCountOfLabel(std::int64_t(m_sequence->recordStart()), rate()) + frame,
                          rate());
}

TimeCode EDLFileExporter::recordTimeCode(std::int64_t frame) const
{
    // Records go on from the sequence's own start, a day on wrapping to midnight as its labels do.
    std::int64_t const day = std::int64_t(std::max(1, TimeCode::roundedRate(rate()))) * 86400;
    TimeCode code;
    code.setFromFrameNum(rate(), std::int32_t((std::int64_t(m_sequence->recordStart()) + frame) % day));
    return code;
}

void EDLFileExporter::writeEventLine(QTextStream& out, std::uint64_t eventNumber, QString const& reel,
                                     QString const& sourceIn, QString const& sourceOut,
                                     QString const& recordIn, QString const& recordOut)
{
    // One substitution pass: a reel that holds "%1" stays as it is.
    out << QStringLiteral("%1 %2 %3\t%4\t%5 %6 %7 %8")
               .arg(QString::number(eventNumber).rightJustified(3, QLatin1Char('0')),
                    reel.leftJustified(16, QLatin1Char(' ')), QStringLiteral("V"), QStringLiteral("C"),
                    sourceIn, sourceOut, recordIn, recordOut)
        << '\n';
}

void EDLFileExporter::createBlackLine(QTextStream& out, std::uint64_t eventNumber, std::int64_t start,
                                      std::int64_t end) const
{
    float const rate = this->rate();
    bool const exclusive = m_interpretation == ExportTimeCodeInterpretation::Exclusive;
    TimeCode sourceIn, sourceOut;
    sourceOut.setFromFrameNum(rate, int32_t(end - start - 1 + (exclusive ? 1 : 0)));
    writeEventLine(out, eventNumber, QStringLiteral("BL"), frameLabel(sourceIn), frameLabel(sourceOut),
                   recordLabel(start), recordLabel(end));
}

void EDLFileExporter::createEditLine(QTextStream& out, std::uint64_t eventNumber,
                                     boost::shared_ptr<TIMELINE::Slug> const& slug, std::int64_t frames) const
{
    if (!slug)
        return;
    float const rate = this->rate();
    bool const exclusive = m_interpretation == ExportTimeCodeInterpretation::Exclusive;

    TimeCode sourceIn, sourceOut;
    QString reel;
    QString fromClip;
    if (slug->isEmpty()) {
        // Black is the reel every editor reads as black, as the holes between clips are written.
        reel = QStringLiteral("BL");
        fromClip = QStringLiteral("SLUG");
        sourceIn.setFromFrameNum(rate, 0);
        // The source out follows the interpretation here too, so that source and record spans agree.
        sourceOut.setFromFrameNum(rate, int32_t(frames) - 1 + (exclusive ? 1 : 0));
    } else {
        boost::shared_ptr<TOVA::Clip> const clip = slug->getClip();
        boost::shared_ptr<TOVA::Clip> named = clip;
        if (clip->getClipType() == 3)
            if (auto const* stereo = dynamic_cast<TOVA::Clip3d const*>(clip.get()))
                if (boost::shared_ptr<TOVA::Clip> const left = stereo->getLeftClip())
                    named = left;
        reel = reelOf(oneLineText(named->base_name()));
        fromClip = oneLineText(QFileInfo(named->path()).fileName());
        long const in = clip->getIn();
        long const last = frames < std::int64_t(slug->Duration()) ? in + long(frames) - 1 : clip->getOut();
        long const out = last + (exclusive ? 1 : 0);
        if (m_timecodeType == ExportTimeCode::Edge) {
            clip->getEdgeTimeCode(sourceIn, in);
            clip->getEdgeTimeCode(sourceOut, out);
        } else {
            clip->getAbsoluteTimeCode(sourceIn, in);
            clip->getAbsoluteTimeCode(sourceOut, out);
        }
    }
    // Sources in their clips' own non-drop labels; records as the mode line names them.
    writeEventLine(out, eventNumber, reel, frameLabel(sourceIn), frameLabel(sourceOut),
                   recordLabel(std::int64_t(slug->Start())), recordLabel(std::int64_t(slug->Start()) + frames));
    out << "* FROM CLIP NAME: " << fromClip << '\n';
}

} // namespace fileexport
