// What the colour panel suites share: an application with a real undo group, the real grading controller
// under a preferences file of its own, generated raw clips, the shared fake viewer that the tests make
// speak, and the shared catcher of failed string-based connections.
#pragma once

#include "clip/AutoSaveVmkManager.h"
#include "clip/ClipPath.h"
#include "clip/kinds/ClipBase.h"
#include "clip/kinds/K7QClip.h"
#include "clip/kinds/LazyClip.h"
#include "core/TovaSettings.h"
#include "core/WidgetApplication.h"
#include "decode/sdk/Sdk.h"
#include "grading/ColorCorrection.h"
#include "support/ConnectWarningGuard.h"
#include "support/FakeViewer.h"
#include "support/K7QFixture.h"
#include "support/TempDir.h"
#include "support/UndoGroupApplication.h"

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QSlider>
#include <QStringList>
#include <QStyleOptionSlider>
#include <QTest>
#include <QUndoGroup>
#include <QUndoStack>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

class ColourApplication : public QApplication, public UndoGroupApplication
{
    Q_OBJECT
public:
    ColourApplication(int& argc, char** argv) : QApplication(argc, argv) {}
};

inline ColourApplication* colourApplication()
{
    return testapplication::shared<ColourApplication>("test_ui_grading_colour");
}

// The connections Qt refused while `work` ran.
template <class Work> QStringList failedConnections(Work work)
{
    return ConnectWarningGuard::during(work);
}

struct RawClipOptions
{
    int colorVersion = 2;
    bool lowLight = false;
    bool sensitivityItem = true; // false: no "sensor_sensitivity_id" item at all
    unsigned imageTracks = 1;
    uint64_t frames = 1;
    int hdrMode = 0;
    bool scene = false;             // the synthetic chart instead of a noise mosaic
    uint32_t width = 0, height = 0; // 0: the small spec's size
    // A mosaic of the test's own instead of the noise mosaic or the chart.
    std::function<std::vector<uint16_t>(const k7q::ClipSpec&, unsigned, uint64_t)> mosaic = {};
};

class ColourPanelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        AutoSaveVmkManager::Init();
        static int const sdk = [] {
            char const* folder = std::getenv("K7QSDKPATH");
            return K7QSDK::InitializeSdk(folder ? folder : "", K7QSDK::ApplicationOptions);
        }();
        ASSERT_EQ(sdk, 0);
    }

    void SetUp() override
    {
        ASSERT_NE(colourApplication(), nullptr);
        TovaSettings::App_Preferences_Path = QString::fromStdString(m_dir.file("preferences.ini"));
        {
            // No refresh throttle, and clips keep their own colour version.
            TovaSettings settings;
            settings.setValue(QLatin1String(ColorCorrection::MaxUpdatesPerSecondKey), 0);
            settings.setValue(QLatin1String(ColorCorrection::LoadClipAsColorVersionKey), 0);
        }
        m_stack = std::make_unique<QUndoStack>();
        colourApplication()->getUndoGroup()->addStack(m_stack.get());
        colourApplication()->getUndoGroup()->setActiveStack(m_stack.get());
    }

    void TearDown() override
    {
        m_controller.reset();
        m_stack.reset();
        TovaSettings::App_Preferences_Path.clear();
    }

    ColorCorrection& controller()
    {
        if (!m_controller)
            m_controller = std::make_unique<ColorCorrection>();
        return *m_controller;
    }

    // A generated raw clip, each call a clip of its own.
    boost::shared_ptr<TOVA::K7QClip> rawClip(RawClipOptions const& options = {})
    {
        k7q::ClipSpec format = pellix::test::tinySpec();
        format.clip = ++m_clips;
        format.imageTracks = options.imageTracks;
        EXPECT_TRUE(format.setItem("clip_default_color_version", std::to_string(options.colorVersion)));
        if (options.sensitivityItem) {
            EXPECT_TRUE(format.setItem("sensor_sensitivity_id", options.lowLight ? "1" : "0"));
        }
        if (options.hdrMode) {
            EXPECT_TRUE(format.setItem("hdr_mode", std::to_string(options.hdrMode)));
        }
        if (options.width)
            format.width = options.width;
        if (options.height)
            format.height = options.height;
        std::string const folder = m_dir.path() + "/c" + std::to_string(m_clips);
        pellix::test::K7QFixtureOptions fixture;
        fixture.frames = options.frames;
        fixture.scene = options.scene;
        fixture.mosaic = options.mosaic;
        m_lastPath = QString::fromStdString(pellix::test::makeK7QClip(folder, format, fixture));
        auto clip =
            boost::make_shared<TOVA::K7QClip>(m_lastPath, true, options.colorVersion, __FILE__, __LINE__);
        EXPECT_TRUE(clip->is_loaded());
        EXPECT_EQ(clip->getColorVersion(), options.colorVersion);
        return clip;
    }

    // A still taken from the last raw clip made.
    Clipptr_t stillOfLastClip()
    {
        Clipptr_t still =
            TOVA::LazyClip(TOVA::ClipPath::makeStillPath(m_lastPath, "s1", "0", "0"), 0).getClip();
        EXPECT_TRUE(still && still->is_loaded());
        return still;
    }

    boost::shared_ptr<TOVA::K7QClip> missingClip()
    {
        return boost::make_shared<TOVA::K7QClip>(QString::fromStdString(m_dir.file("gone_001.K7Q")), true, 3,
                                                 __FILE__, __LINE__);
    }

    QUndoStack& stack() { return *m_stack; }

    pellix::test::TempDir m_dir;
    std::unique_ptr<QUndoStack> m_stack;
    std::unique_ptr<ColorCorrection> m_controller;
    QString m_lastPath;
    unsigned m_clips = 0;
};

namespace colourtest {

// A loaded clip of a kind that is not raw.
class PlainClip : public TOVA::ClipBase
{
public:
    PlainClip() : ClipBase(QStringLiteral("/nonexistent/plain.clip")) {}
};

inline QList<int> itemValues(QComboBox const* box)
{
    QList<int> values;
    for (int i = 0; i < box->count(); ++i)
        values << box->itemData(i, Qt::UserRole).toInt();
    return values;
}

inline QPoint handleCentre(QSlider* slider)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.upsideDown = slider->invertedAppearance();
    option.subControls = QStyle::SC_SliderHandle;
    return slider->style()
        ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
        .center();
}

// Presses the slider's handle, moves it right in `steps` moves of `dx` pixels each (calling `between`
// after each move) and releases it, as a user's drag.
template <class Between> void dragSlider(QSlider* slider, int dx, int steps, Between between)
{
    QPoint pos = handleCentre(slider);
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, pos);
    for (int i = 0; i < steps; ++i) {
        pos.rx() += dx;
        // QTest's own move carries no held button in Qt 5.
        QMouseEvent move(QEvent::MouseMove, pos, slider->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(slider, &move);
        between();
    }
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, pos);
}

inline void altClick(QWidget* target)
{
    QTest::mouseClick(target, Qt::LeftButton, Qt::AltModifier, target->rect().center());
}

} // namespace colourtest
