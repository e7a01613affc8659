// The application, clips and files of the audio panel, sync tool and match handler tests.
#pragma once

#include "audio/AudioClipData.h"
#include "audio/AudioMatchSettings.h"
#include "audio/ClipExternalAudio.h"
#include "audio/WavFileBuilder.h"
#include "core/TovaSettings.h"
#include "support/TempDir.h"
#include "support/UndoGroupApplication.h"
#include "tests/core/WidgetApplication.h"
#include "timeline/TimelineTestSupport.h"

#include <QApplication>
#include <QUndoStack>

#include <boost/make_shared.hpp>

#include <string>

namespace pellix::test {

// Widgets plus one active undo stack that executed commands go onto.
class AudioUiTestApplication : public QApplication, public UndoGroupApplication
{
    Q_OBJECT
public:
    AudioUiTestApplication(int& argc, char** argv) : QApplication(argc, argv)
    {
        getUndoGroup()->addStack(&m_stack);
        getUndoGroup()->setActiveStack(&m_stack);
    }
    QUndoStack& stack() { return m_stack; }

private:
    QUndoStack m_stack;
};

inline AudioUiTestApplication* audioUiApplication()
{
    return testapplication::shared<AudioUiTestApplication>("test_audio");
}

// A raw clip of 100 frames at 24 fps from 10:00:00:00 with `cameraChannels` channels of its own and an
// external audio object.
class ExternalAudioClip : public TimelineTestClip
{
public:
    explicit ExternalAudioClip(QString const& name = QStringLiteral("A001"), unsigned long cameraChannels = 0,
                               TOVA::framerate_t frameRate = TOVA::framerate_t{24, 1, 24.0})
        : TimelineTestClip(100, name)
    {
        channels = cameraChannels;
        channelMask = (1ul << cameraChannels) - 1;
        rate = frameRate;
        m_audio->setFrameRate(frameRate);
        m_audio->setStartAbsTimeCode(TimeCode(QStringLiteral("10:00:00:00"), 24.0f));
        m_audio->setTotalFrameCount(100);
    }
    boost::shared_ptr<ClipExternalAudio> external() const { return m_audio; }
    boost::shared_ptr<ClipBaseAudio> getBaseAudio() const override { return m_audio; }
    void dropAudio() { m_audio.reset(); }

private:
    boost::shared_ptr<ClipExternalAudio> m_audio = boost::make_shared<ClipExternalAudio>();
};

// A 16-bit broadcast WAV of `channels` channels and `seconds` seconds at 48 kHz from `hours` o'clock.
inline QString writeBwf(TempDir const& dir, std::string const& name, int channels = 1, int seconds = 2,
                        uint64_t hours = 10)
{
    std::string const path = dir.file(name);
    WavFileBuilder()
        .fmt(1, uint16_t(channels), 48000, 16)
        .bext("", "2026-01-01", hours * 3600 * 48000)
        .data(WavFileBuilder::samples(48000 * seconds, channels, 2))
        .write(path);
    return QString::fromStdString(path);
}

inline QString fileOf(boost::shared_ptr<ExternalAudioClip> const& clip)
{
    auto const file = clip->external()->getAudioClip();
    return file ? file->GetFileName() : QString();
}

// The settings store in a folder of the test's own and the matching preferences at their start values.
class AudioUiFixtureBase
{
protected:
    AudioUiFixtureBase()
    {
        audioUiApplication()->stack().clear();
        TovaSettings::App_Preferences_Path = QString::fromStdString(dir.file("preferences.ini"));
        AudioMatchSettings& settings = AudioMatchSettings::instance();
        settings.matchFolder.clear();
        settings.matchTarget = 0;
        settings.matchRateOverride = 0;
        settings.copyMetadata = false;
        settings.copyMetadataFields = 7;
        settings.preferredMatchFolder.clear();
        settings.preferredMatchingEnabled = false;
        settings.scanDepth = 1;
    }
    ~AudioUiFixtureBase() { TovaSettings::App_Preferences_Path.clear(); }

    static QUndoStack& stack() { return audioUiApplication()->stack(); }

    TempDir dir;
};

} // namespace pellix::test
