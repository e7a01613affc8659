// Hold-to-compare in the assembled window: a graded clip in the viewer, a hold key pressed and released
// there, the picture the viewer is handed read pixel by pixel.
#include "MainWindowClips.h"

#include "clip/Clip.h"
#include "frames/TovaZarnImage.h"
#include "grading/ColorCorrection.h"
#include "look/ClipLookSettings.h"
#include "ui/project/ZarnTovaProject.h"
#include "ui/project/ZarnTovaProjectManager.h"
#include "viewer/render/SceneMetalWidget.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace mainwindowtest;

class MainWindowHoldLookTest : public MainWindowClipsTest
{
protected:
    // The mean of all channels of a picture, 0 to 255.
    static double mean(QImage const& image)
    {
        double sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width() * 3; ++x)
                sum += image.constScanLine(y)[x];
        return sum / (image.width() * image.height() * 3.0);
    }
};

// Exposure -1.5 on the clip in the viewer: while ' is held the viewer shows the default look's pixels and
// ; the metadata look's; once released, the grade's again. The grade itself is kept: nothing is undone.
TEST_F(MainWindowHoldLookTest, AHeldLookKeyShowsThatLookAndItsReleaseTheGradeAgain)
{
    WiredWindow w;
    ASSERT_TRUE(w.startShownActive());
    TovaMainWindow& window = *w.window;
    QString const path = rawClip(QStringLiteral("held"));
    openFromFileBrowser(w, path);
    if (HasFatalFailure())
        return;
    Clipptr_t const clip = w.viewer->getCurrentClip();
    ASSERT_TRUE(clip && clip->getLookSettings());

    ShownPictures shown(*w.viewer);
    QObject guard;
    // The generated clip is near white.
    QImage const opened = shown.after([&] { w.viewer->view()->redrawCurrentFrame(); },
                                      [](QImage const& p) { return mean(p) > 128; }, "no picture of the clip");
    ASSERT_FALSE(opened.isNull());

    ColorCorrection* const grading = Access::colorCorrection(window);
    ASSERT_NE(grading, nullptr);
    // The grading follows the viewer's clip once the viewer has told it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return grading->getCurrentClip() == clip; }, 60000));
    ClipLookSettings& look = *clip->getLookSettings();
    double const was = look.ExposureAdjust().get();
    // The grade shows as a darker picture.
    QImage const graded = shown.after([&] { grading->onExposureAdjustDelta(was, -1.5); },
                                      [&](QImage const& p) { return mean(p) < mean(opened) - 5; },
                                      "the grade did not change the picture");
    ASSERT_FLOAT_EQ(float(look.ExposureAdjust().get()), -1.5f);
    ASSERT_LT(mean(graded), mean(opened) - 5);

    // The generated clip's camera look is the default look: the picture as it opened is both references.
    for (ClipLookProperty::Property* property : look.getProperties()) {
        auto* const value = dynamic_cast<ClipLookProperty::PrimitiveProperty<float>*>(property);
        if (value && property != &look.ExposureAdjust()) {
            ASSERT_EQ(value->getDefault(), value->getMeta()) << property->name().c_str();
        }
    }
    QUndoStack* const stack = window.getProjectManager()->getActiveProject()->getUndoStack();
    int const steps = stack->index();

    struct Case
    {
        char key;
        char const* name;
        QImage const& held;
        double exposure;
    };
    Case const cases[] = {
        {'\'', "default look", opened, look.ExposureAdjust().getDefault()},
        {';', "metadata look", opened, look.ExposureAdjust().getMeta()},
    };
    // The value the colour panel's Exposure field is given.
    std::optional<float> field;
    QObject::connect(grading, qOverload<float>(&ColorCorrection::setExposureAdjust), &guard,
                     [&](float value) { field = value; });
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        field.reset();
        w.viewer->setFocus();
        QImage const held = shown.after([&] { QTest::keyPress(&window, c.key); },
                                        [&](QImage const& p) { return p == c.held; }, "the held look not shown");
        EXPECT_EQ(held, c.held) << "held mean " << mean(held) << ", look's " << mean(c.held) << ", grade's "
                                << mean(graded);
        EXPECT_FLOAT_EQ(float(look.ExposureAdjust().get()), float(c.exposure));
        EXPECT_EQ(field, std::optional<float>(float(c.exposure)));
        field.reset();
        QImage const released = shown.after([&] { QTest::keyRelease(&window, c.key); },
                                            [&](QImage const& p) { return p == graded; }, "the grade not back");
        EXPECT_EQ(released, graded) << "released mean " << mean(released) << ", grade's " << mean(graded);
        EXPECT_FLOAT_EQ(float(look.ExposureAdjust().get()), -1.5f);
        EXPECT_EQ(field, std::optional<float>(-1.5f));
        EXPECT_EQ(stack->index(), steps);
    }
}

// Ctrl+G in the window switches the viewer between the graded picture and the primary development alone,
// and back: the grade itself, its field and the undo history stay as they are.
TEST_F(MainWindowHoldLookTest, CtrlGTogglesTheGradeOffAndOnAgain)
{
    WiredWindow w;
    ASSERT_TRUE(w.startShownActive());
    TovaMainWindow& window = *w.window;
    openFromFileBrowser(w, rawClip(QStringLiteral("toggled")));
    if (HasFatalFailure())
        return;
    Clipptr_t const clip = w.viewer->getCurrentClip();
    ASSERT_TRUE(clip && clip->getLookSettings());
    ASSERT_GE(clip->getColorVersion(), 3) << "grade selection needs a current colour version";

    ShownPictures shown(*w.viewer);
    QObject guard;
    QImage const opened = shown.after([&] { w.viewer->view()->redrawCurrentFrame(); },
                                      [](QImage const& p) { return mean(p) > 128; }, "no picture of the clip");
    ASSERT_FALSE(opened.isNull());

    ColorCorrection* const grading = Access::colorCorrection(window);
    ASSERT_NE(grading, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return grading->getCurrentClip() == clip; }, 60000));
    ClipLookSettings& look = *clip->getLookSettings();
    QImage const graded = shown.after([&] { grading->onExposureAdjustDelta(look.ExposureAdjust().get(), -1.5); },
                                      [&](QImage const& p) { return mean(p) < mean(opened) - 5; },
                                      "the grade did not change the picture");
    ASSERT_LT(mean(graded), mean(opened) - 5);
    QUndoStack* const stack = window.getProjectManager()->getActiveProject()->getUndoStack();
    int const steps = stack->index();
    std::optional<float> field;
    QObject::connect(grading, qOverload<float>(&ColorCorrection::setExposureAdjust), &guard,
                     [&](float value) { field = value; });

    // The viewer's grade box: "Full Graded QLM2 Mode" or "Primary Development Only".
    QComboBox* gradeBox = nullptr;
    for (auto* box : w.viewer->findChildren<QComboBox*>())
        if (box->findText(QStringLiteral("Primary Development Only")) >= 0)
            gradeBox = box;
    ASSERT_NE(gradeBox, nullptr);
    ASSERT_EQ(gradeBox->currentIndex(), 0);
    EXPECT_TRUE(gradeBox->isEnabled());

    w.viewer->setFocus();
    QImage const primary = shown.after([&] { QTest::keyClick(&window, Qt::Key_G, Qt::ControlModifier); },
                                       [&](QImage const& p) { return p != graded; }, "the grade still shown");
    EXPECT_EQ(gradeBox->currentIndex(), 1);
    EXPECT_NE(primary, graded) << "Ctrl+G left the graded picture on screen";
    QImage const back = shown.after([&] { QTest::keyClick(&window, Qt::Key_G, Qt::ControlModifier); },
                                    [&](QImage const& p) { return p == graded; }, "the grade not back");
    EXPECT_EQ(gradeBox->currentIndex(), 0);
    EXPECT_EQ(back, graded) << "a second Ctrl+G did not bring the grade back";
    EXPECT_FLOAT_EQ(float(look.ExposureAdjust().get()), -1.5f);
    EXPECT_FALSE(field.has_value() && *field != -1.5f);
    EXPECT_EQ(stack->index(), steps);
}

} // namespace
