#pragma once

#include "interchange/FileExporter.h"
#include "time/TimeCode.h"
#include "timeline/Track.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>

class QTextStream;

namespace TIMELINE {
class Slug;
class TimeLine_Core;
} // namespace TIMELINE

namespace fileexport {

enum class ExportTimeCode : std::int32_t
{
    Absolute = 0,
    Edge = 1,
};

enum class ExportTimeCodeInterpretation : std::int32_t
{
    Inclusive = 0, // the source out is the clip's last frame
    Exclusive = 1, // one frame after it
};

enum class ExportReelName : std::int32_t
{
    EightChar = 0,
    SixteenChar = 1,
};

// One sequence's main edit as a CMX 3600 style edit decision list of picture events; its other picture
// tracks and every sound track that holds clips are named as left out.
class EDLFileExporter : public FileExporter
{
public:
    explicit EDLFileExporter(boost::shared_ptr<TIMELINE::TimeLine_Core> sequence);

    void setTimecodeType(ExportTimeCode type) { m_timecodeType = type; }
    void setTimecodeInterpretation(ExportTimeCodeInterpretation interpretation)
    {
        m_interpretation = interpretation;
    }
    void setReelNameType(ExportReelName type) { m_reelNameType = type; }

    // Written whole or not at all, as UTF-8; false when the file could not be written.
    bool save(QString const& path) override;
    QString refusal() const override { return m_refusal; }
    QStringList leftOut() const override { return m_leftOut; }
    // `frames` is the length the event holds on the record side; a trimmed outgoing clip holds fewer
    // frames than its slug.
    void createEditLine(QTextStream& out, std::uint64_t eventNumber,
                        boost::shared_ptr<TIMELINE::Slug> const& slug, std::int64_t frames) const;

private:
    QString reelOf(QString const& baseName) const;
    // Each picture track beside the main edit and each sound track that holds clips, named by its header's
    // label.
    void noteTracksLeftOut(TIMELINE::TrackPtr const& main);
    // A black event for the empty frames from `start` up to `end` of the track.
    void createBlackLine(QTextStream& out, std::uint64_t eventNumber, std::int64_t start,
                         std::int64_t end) const;
    float rate() const;
    // The record time code of a frame of the sequence, counted from its record start.
    TimeCode recordTimeCode(std::int64_t frame) const;
    // The record label of a timeline frame, drop-frame for a sequence whose records count so.
    QString recordLabel(std::int64_t frame) const;
    static void writeEventLine(QTextStream& out, std::uint64_t eventNumber, QString const& reel,
                               QString const& sourceIn, QString const& sourceOut, QString const& recordIn,
                               QString const& recordOut);

    boost::shared_ptr<TIMELINE::TimeLine_Core> m_sequence;
    ExportTimeCode m_timecodeType = ExportTimeCode::Absolute;
    ExportTimeCodeInterpretation m_interpretation = ExportTimeCodeInterpretation::Inclusive;
    ExportReelName m_reelNameType = ExportReelName::SixteenChar;
    QString m_refusal;
    QStringList m_leftOut;
};

} // namespace fileexport
