// What a render of a sound slug cannot read of its file, as the renders ask before any frame: a file cut
// short, an edit past its end, a channel it lacks; a file that reads whole for the edit, or is away, gives
// nothing to say.
#include "clip/SyncedSoundFault.h"
#include "audio/WavFileBuilder.h"
#include "clip/kinds/AudioClip.h"
#include "support/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace {

using pellix::test::WavFileBuilder;

// Two 16-bit channels at 48 kHz, a second long: 24 frames at 24 fps.
std::string writeSecond(pellix::test::TempDir const& dir, char const* name)
{
    std::string const path = dir.file(name);
    WavFileBuilder().fmt(1, 2, 48000, 16).data(WavFileBuilder::samples(48000, 2, 2)).write(path);
    return path;
}

} // namespace

TEST(SyncedSoundFaultTest, ASoundSlugNamesWhatOfItsFileItCannotRead)
{
    pellix::test::TempDir dir;
    struct Case
    {
        char const* name;
        std::function<void(TOVA::AudioClip&)> make;
        QString why; // empty: nothing to say
    } const cases[] = {
        {"whole", [](TOVA::AudioClip& clip) { clip.setInAndOut(2, 23); }, QString()},
        {"past its end", [](TOVA::AudioClip& clip) { clip.setSavedInAndOut(10, 60); },
         "it holds frames 0 to 23 and the edit plays it to frame 60"},
        {"its channel 1", [](TOVA::AudioClip& clip) { clip.set_audio_channel_mask(0b1); }, QString()},
        {"all channels", [](TOVA::AudioClip& clip) { clip.set_audio_channel_mask(0xFFFFFFFF); }, QString()},
        {"a channel it lacks", [](TOVA::AudioClip& clip) { clip.set_audio_channel_mask(0b1000); },
         "it holds 2 channels and the edit plays its channel 4"},
        {"cut short", nullptr, "it is cut short: its header holds 1.00 s of sound and the file 0.50 s"},
        {"away", nullptr, QString()},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string const path = writeSecond(dir, (std::string(c.name) + ".wav").c_str());
        if (QByteArray(c.name) == "cut short" || QByteArray(c.name) == "away") {
            QFile file(QString::fromStdString(path));
            ASSERT_TRUE(QByteArray(c.name) == "away" ? file.remove() : file.resize(file.size() - 24000 * 4));
        }
        TOVA::AudioClip clip(QString::fromStdString(path), 24, 1);
        if (c.make)
            c.make(clip);
        QString const fault = TOVA::syncedSoundFault(clip);
        if (c.why.isEmpty())
            EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
        else
            EXPECT_EQ(fault, QStringLiteral("the sound %1 cannot be rendered: its file %2 cannot be read: %3")
                                 .arg(clip.name(), QString::fromStdString(path), c.why));
    }
}
