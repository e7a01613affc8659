#pragma once

#include "viewer/render/Camera.h"
#include "viewer/render/IScene.h"
#include "viewer/render/ISceneVisitor.h"
#include "viewer/render/SceneClock.h"

#include <boost/shared_ptr.hpp>

#include <mutex>
#include <vector>

namespace scenetest {

// A scene of a fixed size with a camera of its own, for actors drawn outside a render thread.
class TestScene : public SCENE::IScene
{
public:
    // Members are initialised in declaration order, so width and height are already set when the
    // camera receives the pointer to this scene, while info and text are not yet constructed.
    TestScene(unsigned long width, unsigned long height) : width(width), height(height), camera(this)
    {
        camera.setViewportSize(int(width), int(height));
    }
    void getSize(unsigned long& w, unsigned long& h) override
    {
        w = width;
        h = height;
    }
    void autoAdjustFramerate(SCENE::AutoAdjustFrameRate) override {}
    SCENE::GraphicsCardInfo& getHardwareInfo() override { return info; }
    void getUnzoomedOrthoMatrix(float* m) override { camera.getUnzoomedOrthoMatrix(m); }
    boost::shared_ptr<SCENE::ScreenText> screenText() override { return text; }

    unsigned long width;
    unsigned long height;
    SCENE::Camera camera;
    SCENE::GraphicsCardInfo info;
    // Empty until a test assigns it; screenText() hands out whatever is here.
    boost::shared_ptr<SCENE::ScreenText> text;
};

// Time moves only when the pacing waits: a wait advances it to its deadline.
class FakeClock : public SCENE::SceneClock
{
public:
    int64_t now() override
    {
        std::lock_guard<std::mutex> lock(mutex);
        return time;
    }
    int64_t wallTime(int64_t monotonic) override { return monotonic; }
    // Returns at once and ignores the predicate. From time 1000, a wait until 1500 records 500 and
    // moves the time to 1500; a following wait until 1200 records -300 and leaves the time alone,
    // so a late deadline never turns the clock back.
    void waitUntil(int64_t deadline, std::function<bool()> const&) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        waits.push_back(deadline - time);
        time = std::max(time, deadline);
    }
    void wake() override {}
    void advance(int64_t micros)
    {
        std::lock_guard<std::mutex> lock(mutex);
        time += micros;
    }

    // Guards time and waits, which the methods may touch from several threads.
    std::mutex mutex;
    int64_t time = 1'000'000'000'000;
    std::vector<int64_t> waits;
};

// Draws nothing; counts the graph's visits.
class NullRenderer : public SCENE::BaseRendererImpl
{
public:
    NullRenderer() : BaseRendererImpl(nullptr, 0, 0) {}
    void visit(SCENE::VideoQuadMetal*) override {}
    void visit(SCENE::VideoQuad*) override {}
    void visit(SCENE::Camera*) override {}
    void visit(SCENE::DelayIndicator*) override {}
    void visit(SCENE::ScreenText*) override {}
    void visit(SCENE::StatGraph*) override { ++graphVisits; }
    void visit(SCENE::ViewFramingContext*) override {}
    void visit(SCENE::PixelMaskingContext*) override {}
    void visit(QuadBuffer*) override {}
    int graphVisits = 0;
};

} // namespace scenetest
