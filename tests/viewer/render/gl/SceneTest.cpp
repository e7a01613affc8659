/*
 * A bare Scene over a hand-built SceneUtil, and then a whole SceneWidget, are checked for actor
 * order, graph toggling, viewport handling and the pixels read back from the window. The fixture
 * builds window, util and scene in that order and makes no context current, so a case can look at
 * the scene before GL is ready and then call makeCurrent() itself. The last two cases are a pair:
 * one starts this test program again with a doubled scale factor, and the other does its work only
 * in that child.
 */
#include "GLTestSupport.h"

#include "viewer/render/gl/Scene.h"
#include "viewer/render/gl/SceneUtil.h"
#include "viewer/render/gl/SceneWidget.h"
#include "viewer/render/gl/VideoQuad.h"

#include "viewer/render/DelayIndicator.h"
#include "viewer/render/ScreenText.h"
#include "viewer/render/StatGraph.h"

#include <QImage>
#include <QOpenGLFunctions_2_0>
#include <QProcess>

#include <memory>

using gltest::GLTest;
using SCENE::Scene;
using SCENE::SceneUtil;

namespace {

class SceneTest : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        if (IsSkipped())
            return;
        window = std::make_unique<QWindow>();
        window->setSurfaceType(QWindow::OpenGLSurface);
        window->resize(320, 200);
        window->show();
        // show() returns before the X server has mapped the window, so the event loop has to turn
        // until the window is exposed and can be rendered to.
        ASSERT_TRUE(gltest::processUntil([&] { return window->isExposed(); }));
        util = boost::shared_ptr<SceneUtil>(new SceneUtil(nullptr));
        util->setSurface(window.get());
        QSurfaceFormat format = window->format();
        util->setSurfaceFormat(format);
        scene = std::make_unique<Scene>(util, 320, 200, info);
    }
    // util was given the window's raw pointer and the scene was built on util, so they go in the
    // reverse order of their making. After a skip all three are null and reset() does nothing.
    void TearDown() override
    {
        scene.reset();
        util.reset();
        window.reset();
    }

    SCENE::GraphicsCardInfo info;
    std::unique_ptr<QWindow> window;
    boost::shared_ptr<SceneUtil> util;
    std::unique_ptr<Scene> scene;
};

TEST_F(SceneTest, TheActorListHoldsTheFifteenGraphsInTableOrderThenTextAndCamera)
{
    // This is a copy of the list, so the addActor() below does not change what the iterator walks
    // over.
    std::list<boost::shared_ptr<SCENE::Actor>> const actors = scene->actors();
    ASSERT_EQ(actors.size(), 17u);
    ASSERT_EQ(scene->graphs().size(), 15u);
    // The iterator moves on with each comparison: after the fifteen graphs it stands on the text,
    // and one step later on the camera. The sizes are asserted first, 15 + 2 = 17, so it cannot
    // run past the end.
    auto actor = actors.begin();
    for (auto const& graph : scene->graphs())
        EXPECT_EQ(actor++->get(), graph.get());
    EXPECT_EQ(actor++->get(), scene->screenText().get());
    EXPECT_EQ(actor->get(), util->getCamera().get());
    // The window's actors go in front.
    char sheet[176 * 88 * 4] = {};
    auto indicator =
        boost::shared_ptr<SCENE::DelayIndicator>(new SCENE::DelayIndicator(scene.get(), 176, 88, sheet));
    scene->addActor(indicator);
    EXPECT_EQ(scene->actors().front().get(), indicator.get());
}

TEST_F(SceneTest, GraphsStartHiddenAndEachToggleFlipsAllFifteen)
{
    // graphsVisible() is static and so shared by all scenes of the process. The case compares with
    // the value found on entry, and its two toggles put that value back for the cases that follow.
    bool const before = Scene::graphsVisible();
    for (auto const& graph : scene->graphs())
        EXPECT_FALSE(graph->isVisible());
    scene->toggleGraphs();
    EXPECT_NE(Scene::graphsVisible(), before);
    for (auto const& graph : scene->graphs())
        EXPECT_EQ(graph->isVisible(), Scene::graphsVisible());
    scene->toggleGraphs();
    EXPECT_EQ(Scene::graphsVisible(), before);
    for (auto const& graph : scene->graphs())
        EXPECT_EQ(graph->isVisible(), before);
}

TEST_F(SceneTest, AResizeBeforeTheContextIsStoredAndTheFirstInitialisationAppliesIt)
{
    gltest::CapturedLog log;
    // The scene was built at 320 x 200. From here getSize() reports the new 300 x 150 while
    // viewport() keeps the old size until GL is initialised.
    scene->resize(300, 150, false, false);
    EXPECT_TRUE(log.lines->contains("No resize done, OpenGL context not yet initialized."));
    unsigned long w = 0, h = 0;
    scene->getSize(w, h);
    EXPECT_EQ(w, 300u);
    EXPECT_EQ(h, 150u);
    EXPECT_EQ(scene->viewport(), (std::array<int, 4>{0, 0, 320, 200}));
    // The same size again is not applied by an unforced resize, even once the context is ready.
    ASSERT_TRUE(util->makeCurrent());
    ASSERT_NE(util->functions(), nullptr);
    log.lines->clear();
    scene->resize(300, 150, false, false);
    // count() wants the whole line to be equal, unlike contains(), so the longer message that
    // names the missing context would not match here.
    EXPECT_EQ(log.lines->count("No resize done"), 1u);
    EXPECT_EQ(scene->viewport(), (std::array<int, 4>{0, 0, 320, 200}));
    scene->initializeGLResources(info);
    EXPECT_EQ(scene->viewport(), (std::array<int, 4>{0, 0, 300, 150}));
    // A real change applies at once; 0 × 0 is ignored.
    scene->resize(200, 100, false, false);
    EXPECT_EQ(scene->viewport(), (std::array<int, 4>{0, 0, 200, 100}));
    log.lines->clear();
    // Even with the third argument true, which the calls above leave false, an empty size changes
    // nothing.
    scene->resize(0, 0, true, false);
    EXPECT_EQ(log.lines->count("No resize done"), 1u);
    EXPECT_EQ(scene->viewport(), (std::array<int, 4>{0, 0, 200, 100}));
}

TEST_F(SceneTest, WithoutAFunctionTableInitialisationOnlyKeepsTheCardInformation)
{
    // No context is made current in this case, so util has no function table on this thread. The
    // 4096 only has to come back unchanged.
    SCENE::GraphicsCardInfo card;
    card.maxTextureSize = 4096;
    scene->initializeGLResources(card);
    EXPECT_EQ(scene->getHardwareInfo().maxTextureSize, 4096);
    EXPECT_EQ(scene->viewport(), (std::array<int, 4>{0, 0, 320, 200}));
}

// The scene window end to end: the render thread queues passes on the GUI thread, which draws the
// background colour and the graphs into the window.
TEST_F(GLTest, TheSceneWindowDrawsTheBackgroundAndTheGraphsThroughPassesOnTheGuiThread)
{
    SCENE::SceneWidget window;
    window.resize(1200, 600);
    window.initQtWidgetSettings(nullptr);
    window.show();
    auto const& scene = window.scene();
    ASSERT_TRUE(gltest::processUntil([&] { return window.glInitialized() && scene->passesRun() > 2; }));
    EXPECT_GT(scene->getHardwareInfo().maxTextureSize, 0);
    EXPECT_TRUE(scene->getHardwareInfo().softwareFragmentProcessing); // llvmpipe
    // The window's actors lead the list: video quad, then delay indicator.
    ASSERT_GE(scene->actors().size(), 2u);
    EXPECT_EQ(scene->actors().front().get(), static_cast<SCENE::Actor*>(window.videoQuad().get()));
    EXPECT_EQ((++scene->actors().begin())->get(), window.delayIndicator().get());

    window.setBackgroundColor(0.0f, 0.5f, 0.0f, 1.0f);
    // The visible state outlives a window, so it is toggled only when off. The toggle at the end
    // of the case then leaves the graphs hidden again.
    if (!Scene::graphsVisible())
        window.toggleGraphs();
    window.delayIndicator()->setVisible(true);
    // The wait asks for more than two passes beyond the present count, so at least three run after
    // the settings above, and the picture read back is not one drawn with the old colour.
    uint64_t const after = scene->passesRun() + 2;
    ASSERT_TRUE(gltest::processUntil([&] { return scene->passesRun() > after; }));
    // The render thread is stopped before the read-back, so it queues no further passes while this
    // thread uses the context.
    window.stop();
    ASSERT_TRUE(window.sceneUtil()->makeCurrent());
    std::unique_ptr<QImage> image(window.sceneUtil()->renderToImage());
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->size(), QSize(1200, 600));
    // Away from the graphs (they fill the top right 1034 × 536 pixels): the background.
    QRgb const background = image->pixel(50, 580);
    EXPECT_EQ(qRed(background), 0);
    // 0.5 * 255 is 127.5, which may round either way; hence the tolerance of one.
    EXPECT_NEAR(qGreen(background), 128, 1);
    EXPECT_EQ(qBlue(background), 0);
    // Inside the first graph (overlay pixels from the top right): blue at a quarter over the green.
    QRgb const graph = image->pixel(1200 - 200, 100);
    // A quarter of 255 is about 64 for blue, and three quarters of the background's 128 leave 96
    // for green.
    EXPECT_NEAR(qBlue(graph), 64, 2);
    EXPECT_NEAR(qGreen(graph), 96, 2);
    EXPECT_EQ(qRed(graph), 0);
    // The spinner's tile in its 32 × 32 overlay corner (bottom right) covers some of the background.
    int covered = 0;
    for (int y = 600 - 32; y < 600; ++y)
        for (int x = 1200 - 32; x < 1200; ++x)
            covered += image->pixel(x, y) != background;
    EXPECT_GT(covered, 50);
    // Column 1160 lies left of the tile, which begins at 1200 - 32 = 1168, so the spinner must not
    // spill over its corner.
    EXPECT_EQ(image->pixel(1200 - 40, 600 - 10), background);
    window.toggleGraphs();
}

} // namespace

namespace {

// Run by the next case in a child on a screen of device pixel ratio 2.
TEST_F(GLTest, ScaledScreenPassDrawsIntoTheDevicePixels)
{
    if (qgetenv("PELLIX_GL_SCALED_CHILD").isEmpty())
        GTEST_SKIP() << "only run in the scaled child";
    QWindow window;
    window.setSurfaceType(QWindow::OpenGLSurface);
    window.resize(300, 150);
    window.show();
    ASSERT_TRUE(gltest::processUntil([&] { return window.isExposed(); }));
    // Confirms that the scale factor took effect; at ratio 1 the doubled sizes expected below
    // would mean nothing.
    ASSERT_EQ(window.devicePixelRatio(), 2.0);
    boost::shared_ptr<SceneUtil> util(new SceneUtil(nullptr));
    util->setSurface(&window);
    QSurfaceFormat format = window.format();
    util->setSurfaceFormat(format);
    ASSERT_TRUE(util->makeCurrent());
    QOpenGLFunctions_2_0* gl = util->functions();
    ASSERT_NE(gl, nullptr);
    SCENE::GraphicsCardInfo info;
    {
        // The inner scope destroys the scene while util still has its contexts and function
        // tables.
        Scene scene(util, 300, 150, info);
        scene.initializeGLResources(info);
        scene.renderPass();
        GLint viewport[4] = {};
        // glGetIntegerv() answers for whichever context is current, so util's is made current
        // again after the pass.
        ASSERT_TRUE(util->makeCurrent());
        gl->glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], 600);
        EXPECT_EQ(viewport[3], 300);
    }
    // Shaders are cleared before the function tables and contexts, because deleting a GL program
    // needs a living context.
    util->clearShaders();
    util->clearQOpenGLFunctionsMap();
    util->clearQOpenGLContextMap();
}

TEST_F(GLTest, EveryPassSetsTheViewportInDevicePixels)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PELLIX_GL_SCALED_CHILD", "1");
    environment.insert("QT_SCALE_FACTOR", "2");
    // The child starts its own Xvfb through the same global environment and sets DISPLAY itself,
    // so the parent's private display is not handed down.
    environment.remove("DISPLAY");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=GLTest.ScaledScreenPassDrawsIntoTheDevicePixels"});
    bool const finished = child.waitForFinished(600000);
    QByteArray const output = child.readAll();
    ASSERT_TRUE(finished) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // A skipped case also exits with 0, so the output has to show that one test really passed.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

} // namespace
