#pragma once

#include "clip/kinds/ClipBase.h"
#include "core/TovaSettings.h"
#include "grading/ColorCorrection.h"
#include "look/K7QClipLookSettings.h"
#include "tests/ui/lut/LutUiTestApplication.h"

#include <QTemporaryDir>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <memory>

// A clip with a raw-clip look and no file behind it.
class CdlTestClip : public TOVA::ClipBase
{
public:
    CdlTestClip()
        : ClipBase(QStringLiteral("/nonexistent/cdl.clip"))
        , look(boost::make_shared<K7QClipLookSettings>(nullptr))
        , meta(boost::make_shared<K7QClipLookSettings>(nullptr))
    {
    }

    ClipLookSettingsPtr getLookSettings() const override { return look; }
    ClipLookSettingsPtr getMetaLookSettings() const override { return meta; }
    K7QClipLookSettings& raw() const { return static_cast<K7QClipLookSettings&>(*look); }

    ClipLookSettingsPtr look;
    ClipLookSettingsPtr meta;
};

// A real grading controller under a preferences file of its own; wire() connects the panels under test
// before the controller shows the clip and sends its limits.
class CdlGradingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TovaSettings::App_Preferences_Path = folder.filePath("preferences.ini");
        controller = std::make_unique<ColorCorrection>();
        wire();
        clip = boost::make_shared<CdlTestClip>();
        controller->onClipChanged(clip);
        controller->limitsChanged();
        stack().clear();
    }

    void TearDown() override
    {
        unwire();
        controller.reset();
        stack().clear();
        TovaSettings::App_Preferences_Path.clear();
    }

    virtual void wire() = 0;
    // Panels go before the controller they are connected to.
    virtual void unwire() = 0;

    QUndoStack& stack() { return lutUiApplication()->stack(); }

    WithLutUiApplication app;
    QTemporaryDir folder;
    std::unique_ptr<ColorCorrection> controller;
    boost::shared_ptr<CdlTestClip> clip;
};
