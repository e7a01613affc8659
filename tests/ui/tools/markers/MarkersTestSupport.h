// What the marker suites share: generated raw clips with still markers in their files, and markers made
// by hand.
#pragma once

#include "ui/tools/ToolsTestSupport.h"

#include "clip/K7QMarker.h"

#include <set>

class MarkersTest : public ToolsTest
{
protected:
    // A raw clip of the given length whose file marks the given frames as stills.
    Clipptr_t markedClip(uint64_t frames, std::set<uint64_t> const& stills = {})
    {
        k7q::ClipSpec format = pellix::test::tinySpec();
        format.clip = ++m_clips;
        pellix::test::K7QFixtureOptions options;
        options.frames = frames;
        options.markers = stills;
        std::string const folder = m_dir.path() + "/m" + std::to_string(m_clips);
        Clipptr_t clip = ClipFactory::clipWithoutVmk(
            QString::fromStdString(pellix::test::makeK7QClip(folder, format, options)), 2);
        EXPECT_TRUE(clip && clip->is_loaded());
        return clip;
    }

    static boost::shared_ptr<K7QMarker> marker(long frame, QString const& name = QString(), int rating = 0,
                                               QList<MarkerType> const& types = {MarkerGeneral})
    {
        auto m = MarkerFactory::makeMarker(frame, rating, name, QString(), QString());
        m->setTypes(types);
        return m;
    }

    // A clip holding exactly the given markers, in order.
    static void hold(Clipptr_t const& clip, QList<boost::shared_ptr<K7QMarker>> const& markers)
    {
        clip->removeAllMarkers();
        for (auto const& m : markers)
            clip->addMarker(m);
    }
};
