// What the grading suites share: an application object with a real undo group, a clip whose look is a
// raw-clip look without a file, and a fixture that makes controllers under a preferences file of its own.
#pragma once

#include "clip/kinds/ClipBase.h"
#include "core/Application.h"
#include "core/TovaSettings.h"
#include "core/WidgetApplication.h"
#include "grading/ColorCorrection.h"
#include "look/K7QClipLookSettings.h"
#include "sidecar/VmkLookPresetSidecar.h"
#include "support/TempDir.h"
#include "support/UndoGroupApplication.h"

#include <QApplication>
#include <QSettings>
#include <QUndoGroup>
#include <QUndoStack>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <memory>

class GradingApplication : public QApplication, public UndoGroupApplication
{
    Q_OBJECT
public:
    GradingApplication(int& argc, char** argv) : QApplication(argc, argv) {}
};

inline GradingApplication* gradingApplication()
{
    return testapplication::shared<GradingApplication>("test_look_grading");
}

// A clip whose look is a raw-clip look; it counts its colour-correction-changed signals.
class GradingTestClip : public TOVA::ClipBase
{
public:
    GradingTestClip()
        : ClipBase(QStringLiteral("/nonexistent/grading.clip")),
          look(boost::make_shared<K7QClipLookSettings>(nullptr)),
          meta(boost::make_shared<K7QClipLookSettings>(nullptr))
    {
        colorCorrectionChanged.connect([this] { ++changes; });
    }

    ClipLookSettingsPtr getLookSettings() const override { return look; }
    ClipLookSettingsPtr getMetaLookSettings() const override { return meta; }
    K7QClipLookSettings& raw() const { return static_cast<K7QClipLookSettings&>(*look); }

    ClipLookSettingsPtr look;
    ClipLookSettingsPtr meta;
    int changes = 0;
};

class GradingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(gradingApplication(), nullptr);
        VmkLookPresetSidecar::install();
        TovaSettings::App_Preferences_Path = QString::fromStdString(m_folder.file("preferences.ini"));
        m_stack = std::make_unique<QUndoStack>();
        gradingApplication()->getUndoGroup()->addStack(m_stack.get());
        gradingApplication()->getUndoGroup()->setActiveStack(m_stack.get());
    }

    void TearDown() override
    {
        m_controller.reset();
        m_stack.reset();
        TovaSettings::App_Preferences_Path.clear();
    }

    // A controller made under the given refresh limit (0: none) and load-clip colour-version choice.
    ColorCorrection& controller(int maxUpdatesPerSecond = 0, int loadClipAs = 2)
    {
        {
            TovaSettings settings;
            settings.setValue(QLatin1String(ColorCorrection::MaxUpdatesPerSecondKey), maxUpdatesPerSecond);
            settings.setValue(QLatin1String(ColorCorrection::LoadClipAsColorVersionKey), loadClipAs);
        }
        m_controller = std::make_unique<ColorCorrection>();
        return *m_controller;
    }

    // A controller showing a fresh test clip.
    boost::shared_ptr<GradingTestClip> showClip(ColorCorrection& cc)
    {
        auto clip = boost::make_shared<GradingTestClip>();
        cc.onClipChanged(clip);
        return clip;
    }

    QUndoStack& stack() { return *m_stack; }

    pellix::test::TempDir m_folder;
    std::unique_ptr<QUndoStack> m_stack;
    std::unique_ptr<ColorCorrection> m_controller;
};
