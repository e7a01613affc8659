/*
 * Supplies clips, job descriptions and a fixture that drive an ExportJobCatcher without dialogs
 * and record what it emits. A test makes clips with testClip, puts them with a preset into one of
 * the descriptions, hands that to the catcher and then reads the fixture's jobs, added and events.
 * The descriptions answer the catcher from public fields, so names, folders and answers must be
 * changed before the export call, while prompt counts are read after it. Nothing here runs a job;
 * a suite that wants output files has to do that itself.
 */
#pragma once
// Clips, descriptions and a job sink for the export job catcher suites.

#include "decode/ClipFramingSettings.h"
#include "effects/HdrBlendSettings.h"
#include "export/catcher/ExportJobCatcher.h"
#include "export/catcher/kinds/ExportJobTimeLine.h"
#include "export/formats/ExportPreset.h"
#include "export/jobs/JobsTestSupport.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/TimelineTestSupport.h"

#include <QMap>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace catchertest {

// A timeline test clip with a source size, framing and HDR settings of its own, and the pixel type,
// custom size and debayer mode the preparation gives it.
class CatcherTestClip : public pellix::test::TimelineTestClip
{
public:
    // The out point is inclusive, so the default 10 frames give the range 0 to 9. At least one
    // frame is needed, since 0 would put the out point at -1.
    explicit CatcherTestClip(QString const& name, QSize source = QSize(4096, 2160), long frames = 10)
        : TimelineTestClip(frames, name), m_source(source),
          m_framing(boost::make_shared<ClipFramingSettings>()), m_hdr(boost::make_shared<HdrBlendSettings>())
    {
        setInAndOut(0, frames - 1);
    }

    QSize source_size() const override { return m_source; }
    void setCustomSize(QSize const& size) override { custom = size; }
    QSize customSize() const override { return custom; }
    void setPixelType(ZarnImage::PixelType pixel) override { pixelType = int(pixel); }
    ZarnImage::PixelType getPixelType() const override { return ZarnImage::PixelType(pixelType); }
    void setDefaultFrameMode(TOVA::Mode mode) override { frameMode = int(mode); }
    TOVA::Mode getDefaultFrameMode() const override { return TOVA::Mode(frameMode); }
    boost::shared_ptr<ClipFramingSettings> getFramingSettings() const override { return m_framing; }
    void setFramingSettings(boost::shared_ptr<ClipFramingSettings> const& framing) override
    {
        m_framing = framing;
    }
    boost::shared_ptr<HdrBlendSettings> getHdrBlendSettings() const override { return m_hdr; }
    QList<boost::shared_ptr<TOVA::Clip>> getMarkedFramesAsClips() override { return marked; }
    // Both flags are ignored. Name, source size, length and in/out range carry over; framing and
    // HDR settings are new objects, and pixel type, frame mode, custom size and marks return to
    // their defaults. The range is set again because the constructor has just opened it to the
    // full length.
    boost::shared_ptr<TOVA::Clip> copy(bool, bool) override
    {
        auto result = boost::make_shared<CatcherTestClip>(name(), m_source, frame_count());
        result->setInAndOut(getIn(), getOut());
        return result;
    }
    void setLoaded(bool loaded) { m_loaded = loaded; }

    // Starts at -1 so that a test can tell a clip that was given pixel type 0 from one that was
    // left alone.
    int pixelType = -1;
    int frameMode = -100;
    QSize custom;
    QList<boost::shared_ptr<TOVA::Clip>> marked;

private:
    QSize m_source;
    boost::shared_ptr<ClipFramingSettings> m_framing;
    boost::shared_ptr<HdrBlendSettings> m_hdr;
};

using TestClipPtr = boost::shared_ptr<CatcherTestClip>;

inline TestClipPtr testClip(QString const& name, QSize source = QSize(4096, 2160))
{
    return boost::make_shared<CatcherTestClip>(name, source);
}

// The folder is stored as given, with no separator added, so callers here end it with a slash.
inline ExportJobDescription::FilenamePtr filename(QString const& name, QString const& folder)
{
    auto result = boost::make_shared<ExportJobDescription::Filename>();
    result->name = name;
    result->folder = folder;
    return result;
}

// How a test description answers its prompts.
struct Answers
{
    bool accept = true;
    // Counts refused prompts too, because the descriptions add to it before they return the
    // answer.
    int prompts = 0;
};

class TestTimelineDescription : public ExportTimelineJobDescription
{
public:
    // Inside the initialisers the bracketed names are the parameters, which are moved from; code
    // added to the body would see those emptied parameters, not the members.
    TestTimelineDescription(ExportPresetPtr preset, ExportJobCatcher::TimelinePtr timeline)
        : preset(std::move(preset)), timeline(std::move(timeline)), name(filename("shot", "/out/"))
    {
    }
    boost::shared_ptr<ExportPreset> getPreset() const override { return preset; }
    bool promptForFilename() override
    {
        ++answers.prompts;
        return answers.accept;
    }
    FilenamePtr getFilename() const override { return name; }
    void setFilename(FilenamePtr value) override { name = std::move(value); }
    ExportJobCatcher::TimelinePtr getTimeline() const override { return timeline; }
    void setTimeline(ExportJobCatcher::TimelinePtr value) override { timeline = std::move(value); }

    ExportPresetPtr preset;
    ExportJobCatcher::TimelinePtr timeline;
    FilenamePtr name;
    Answers answers;
};

class TestSnapshotDescription : public ExportSnapshotJobDescription
{
public:
    TestSnapshotDescription(ExportPresetPtr preset, ExportJobCatcher::ClipPtr clip, std::uint64_t frame)
        : preset(std::move(preset)), clip(std::move(clip)), frame(frame), name(filename("still", "/stills/"))
    {
    }
    boost::shared_ptr<ExportPreset> getPreset() const override { return preset; }
    bool promptForFilename() override
    {
        ++answers.prompts;
        return answers.accept;
    }
    FilenamePtr getFilename() const override { return name; }
    void setFilename(FilenamePtr value) override { name = std::move(value); }
    // Wraps the clip in a new timeline on every call, so a change made to one returned timeline
    // does not show in the next.
    ExportJobCatcher::TimelinePtr getTimeline() const override
    {
        return boost::make_shared<TIMELINE::TimeLine_Core>(clip, true);
    }
    // Discards the value: the clip stays the only source of getTimeline.
    void setTimeline(ExportJobCatcher::TimelinePtr) override {}
    ExportJobCatcher::ClipPtr getClip() const override { return clip; }
    std::uint64_t getFrameNum() const override { return frame; }

    ExportPresetPtr preset;
    ExportJobCatcher::ClipPtr clip;
    std::uint64_t frame;
    FilenamePtr name;
    Answers answers;
};

// Every clip named "<clip name>" in "/out/<clip name>/", unless a test removes it.
class TestClipListDescription : public ExportClipListJobDescription
{
public:
    // The list is copied, not moved, because the loop below reads the parameter, which hides the
    // member of the same name. Clip "A" gets the name "A" in "/out/A/". Entries are keyed by clip
    // pointer, so two clips with equal names keep separate entries.
    TestClipListDescription(ExportPresetPtr preset, ClipptrList clips)
        : preset(std::move(preset)), clips(clips)
    {
        for (auto const& clip : clips)
            names.insert(clip,
                         filename(clip->name(), QStringLiteral("/out/") + clip->name() + QLatin1Char('/')));
    }
    boost::shared_ptr<ExportPreset> getPreset() const override { return preset; }
    bool promptForFilename() override
    {
        ++answers.prompts;
        return answers.accept;
    }
    // Gives the same answer as the prompt for the whole list but is not counted, so
    // answers.prompts tells only how often the list was asked about.
    bool promptForFilename(ExportJobCatcher::ClipPtr, QString const&) override { return answers.accept; }
    QString promptForFolder() override
    {
        ++folderPrompts;
        return folder;
    }
    // A clip without an entry yields a null pointer, and the lookup adds nothing to the map; tests
    // remove an entry to get an unnamed clip.
    FilenamePtr getFilename(ExportJobCatcher::ClipPtr clip) const override { return names.value(clip); }
    ClipptrList getClipList() const override { return clips; }
    void setClipList(ClipptrList value) override { clips = std::move(value); }

    ExportPresetPtr preset;
    ClipptrList clips;
    QMap<ExportJobCatcher::ClipPtr, FilenamePtr> names;
    Answers answers;
    // Empty until a test sets it, which acts out a folder prompt that was left without a choice.
    QString folder;
    int folderPrompts = 0;
};

// The catcher with its emissions recorded.
class CatcherTest : public JobsTest
{
protected:
    CatcherTest() : catcher(boost::shared_ptr<PluginManager>(), nullptr)
    {
        // The lambdas are connected without a context object, so they run directly inside the
        // emission and the job is already recorded when the emitting call goes on.
        QObject::connect(&catcher, &ExportJobCatcher::addBatchJob,
                         [this](BatchJobPtr job) { jobs.push_back(job); });
        QObject::connect(&catcher, &ExportJobCatcher::exportJobAdded, [this] { ++added; });
        catcher.setUsageSink([this](std::string const& action, std::string const& label) {
            events.emplace_back(action, label);
        });
    }

    // Null both when the index is past the end and when the job is of another kind, so one check
    // covers the two cases. The bounds test comes first because indexing the vector does not
    // check.
    template <typename Job> boost::shared_ptr<Job> job(std::size_t index) const
    {
        return index < jobs.size() ? boost::dynamic_pointer_cast<Job>(jobs[index]) : boost::shared_ptr<Job>();
    }
    boost::shared_ptr<ExportJobTimeLine> timelineJob(std::size_t index = 0) const
    {
        return job<ExportJobTimeLine>(index);
    }
    // The label of the first event with the action, or "(none)".
    std::string eventLabel(std::string const& action) const
    {
        for (auto const& event : events)
            if (event.first == action)
                return event.second;
        return "(none)";
    }

    static ExportJobCatcher::TimelinePtr timelineOf(ClipptrList const& clips)
    {
        return boost::make_shared<TIMELINE::TimeLine_Core>(clips, true);
    }

    // Returns the concrete type so that a test can still change the name or the answers before
    // exporting.
    boost::shared_ptr<TestTimelineDescription> timelineDescription(ExportPresetPtr preset,
                                                                   ClipptrList const& clips)
    {
        return boost::make_shared<TestTimelineDescription>(std::move(preset), timelineOf(clips));
    }

    ExportJobCatcher catcher;
    std::vector<BatchJobPtr> jobs;
    // Counts exportJobAdded emissions, which are separate from the jobs: one export that queues
    // two jobs raises this by one.
    int added = 0;
    std::vector<std::pair<std::string, std::string>> events;
};

} // namespace catchertest
