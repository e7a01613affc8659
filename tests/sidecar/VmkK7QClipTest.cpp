#include "SidecarTestSupport.h"

#include "audio/AudioClipData.h"
#include "audio/ClipExternalAudio.h"
#include "audio/WavFileBuilder.h"
#include "clip/ClipLabel.h"
#include "clip/ClipStillStore.h"
#include "clip/ClipZarnInfo.h"
#include "clip/K7QMarker.h"
#include "clip/kinds/K7QClip.h"
#include "clip/kinds/LazyClip.h"
#include "clip/kinds/StillClip.h"
#include "decode/ClipFramingSettings.h"
#include "decode/Context.h"
#include "decode/sdk/Sdk.h"
#include "effects/ZarnImageEffectStack.h"
#include "effects/ZarnImageSaturationEffect.h"
#include "k7q/schema.h"
#include "look/K7QClipLookSettings.h"
#include "support/K7QFixture.h"
#include "support/TempDir.h"
#include "support/RawSdk.h"

#include <QDir>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace SidecarTest;

namespace {

using pellix::test::rawSdkReady;

// A raw clip that keeps its own still store, as raw clips do once their store is built in.
class RawClipWithStills : public TOVA::K7QClip
{
public:
    explicit RawClipWithStills(QString const& path) : K7QClip(path, true, 0, __FILE__, __LINE__) {}
    boost::shared_ptr<TOVA::ClipStillStore> getStillStore() const override { return m_stills; }

private:
    boost::shared_ptr<TOVA::ClipStillStore> m_stills{new TOVA::ClipStillStore};
};

// The names of the root's children, in order.
QStringList topLevelSections(QByteArray const& xml)
{
    QStringList names;
    QXmlStreamReader reader(xml);
    reader.readNextStartElement();
    while (reader.readNextStartElement()) {
        names << reader.name().toString();
        reader.skipCurrentElement();
    }
    return names;
}

// The document with the ids that every save renews (the edit's and the audio clip's) blanked.
QByteArray withoutSaveIds(QByteArray xml)
{
    for (char const* element : {"edit", "audioclip"}) {
        QRegularExpression const idAttribute(
            QStringLiteral("<%1 id=\"([^\"]+)\"").arg(QLatin1String(element)));
        QRegularExpressionMatch const match = idAttribute.match(QString::fromUtf8(xml));
        if (match.hasMatch())
            xml.replace(match.captured(1).toUtf8(), QByteArray(element) + "-id");
    }
    return xml;
}

} // namespace

// What a load restores is what the next save writes: saving a clip, loading that into a fresh clip
// of the same file and saving again gives the same document.
TEST(VmkK7QClipTest, savingWhatWasLoadedWritesTheSameDocument)
{
    ASSERT_TRUE(rawSdkReady());
    pellix::test::TempDir dir;
    k7q::ClipSpec spec = pellix::test::tinySpec();
    ASSERT_TRUE(spec.setItem("frame_guide_enabled", "1"));
    ASSERT_TRUE(spec.setItem("frame_guide_topleft_x", "0.125"));
    ASSERT_TRUE(spec.setItem("frame_guide_width", "0.75"));
    ASSERT_TRUE(spec.setItem("user_scene", "12A"));
    ASSERT_TRUE(spec.setItem("lens_focal_length", "35"));
    QString const opened = QString::fromStdString(pellix::test::makeK7QClip(dir.path(), spec, 4));
    QString const wav = QString::fromStdString(dir.file("take.wav"));
    pellix::test::WavFileBuilder sound;
    sound.fmt(1, 2, 48000, 16).data(pellix::test::WavFileBuilder::samples(960, 2, 2));
    sound.write(wav.toStdString());
    // A project keeps the clips whose raw file is gone; their documents come back as well.
    QString const missing = QString::fromStdString(dir.file("gone/A001_C001_0101AB_001.K7Q"));

    struct Case
    {
        char const* name;
        QString path;
        bool loaded;
    };
    for (Case const& c : {Case{"opened", opened, true}, Case{"missing raw file", missing, false}}) {
        SCOPED_TRACE(c.name);
        boost::shared_ptr<TOVA::K7QClip> const first(new TOVA::K7QClip(c.path, true, 0, __FILE__, __LINE__));
        ASSERT_EQ(first->is_loaded(), c.loaded);
        first->getBaseAudio()->setExternalAudioFile(wav, QString(), 480, 2, 0);
        QByteArray saved;
        ASSERT_TRUE(first->saveToVmk(saved));

        boost::shared_ptr<TOVA::K7QClip> const second(new TOVA::K7QClip(c.path, true, 0, __FILE__, __LINE__));
        ASSERT_TRUE(second->loadVmk(saved)) << second->getVmkErrorMessage().toStdString();
        QByteArray again;
        ASSERT_TRUE(second->saveToVmk(again));
        EXPECT_TRUE(saved.contains("<audioclip id=")) << saved.toStdString();
        EXPECT_EQ(withoutSaveIds(again).toStdString(), withoutSaveIds(saved).toStdString());
    }
}

// A later clip object of a file puts its look off; a save writes that look as the clip will make it,
// without making it (a long edit list holds thousands never graded), and the look made afterwards is the
// one written, its name included. An edit then is that clip's alone.
TEST(VmkK7QClipTest, aLookPutOffIsSavedAsTheClipWillMakeItAndStaysItsOwn)
{
    ASSERT_TRUE(rawSdkReady());
    pellix::test::TempDir dir;
    k7q::ClipSpec format = pellix::test::tinySpec();
    format.items.setFloat(k7q::tag::WhiteBalanceKelvin, 3200.0f);
    QString const path = QString::fromStdString(pellix::test::makeK7QClip(dir.path(), format, 4));
    auto const open = [&path] {
        return boost::shared_ptr<TOVA::K7QClip>(new TOVA::K7QClip(path, true, 0, __FILE__, __LINE__));
    };
    auto const first = open();
    ASSERT_TRUE(first->is_loaded());
    ASSERT_EQ(first->getLookSettings()->Kelvin().get(), 3200.0f) << "the fixture's white balance";
    auto const later = open();
    auto const sibling = open();
    ASSERT_FALSE(later->holdsOwnLook()) << "a later clip object of the file makes its look when asked";

    QByteArray saved;
    ASSERT_TRUE(later->saveToVmk(saved));
    EXPECT_FALSE(later->holdsOwnLook()) << "the save made the clip's look";
    QByteArray again;
    ASSERT_TRUE(later->saveToVmk(again));
    EXPECT_EQ(withoutSaveIds(again).toStdString(), withoutSaveIds(saved).toStdString())
        << "a second save names the look as the first did";
    QRegularExpression const lookId(QStringLiteral("<look id=\"([^\"]+)\""));
    QRegularExpressionMatch const written = lookId.match(QString::fromUtf8(saved));
    ASSERT_TRUE(written.hasMatch()) << saved.toStdString();

    // The look it makes is the one written: the same document, its id included.
    auto const made = later->getK7QLookSettings();
    ASSERT_TRUE(made);
    EXPECT_TRUE(later->holdsOwnLook());
    EXPECT_EQ(made->Id().get(), written.captured(1));
    EXPECT_EQ(made->Kelvin().get(), 3200.0f);
    QByteArray afterMaking;
    ASSERT_TRUE(later->saveToVmk(afterMaking));
    EXPECT_EQ(withoutSaveIds(afterMaking).toStdString(), withoutSaveIds(saved).toStdString());

    // A look put off writes what one made from the file writes, ids aside.
    auto const withoutLookIds = [](QByteArray const& xml) {
        static QRegularExpression const ids(QStringLiteral("(<look id=\"|<primary type=\"guid\" value=\")[^\"]*\""));
        return QString::fromUtf8(withoutSaveIds(xml)).replace(ids, QStringLiteral("\\1\"")).toStdString();
    };
    auto const eager = open();
    ASSERT_TRUE(eager->getLookSettings());
    QByteArray eagerBytes;
    ASSERT_TRUE(eager->saveToVmk(eagerBytes));
    EXPECT_EQ(withoutLookIds(saved), withoutLookIds(eagerBytes));

    // An edit of the look made changes that clip alone, and its next save holds it.
    made->Kelvin().set(5600.0f);
    EXPECT_EQ(later->getLookSettingsForFrames()->Kelvin().get(), 5600.0f);
    EXPECT_EQ(first->getLookSettings()->Kelvin().get(), 3200.0f);
    EXPECT_EQ(sibling->getLookSettingsForFrames()->Kelvin().get(), 3200.0f);
    EXPECT_FALSE(sibling->holdsOwnLook());
    QByteArray edited;
    ASSERT_TRUE(later->saveToVmk(edited));
    for (auto const& [document, kelvin] : {std::pair{saved, 3200.0f}, std::pair{edited, 5600.0f}}) {
        auto const reread = open();
        ASSERT_TRUE(reread->loadVmk(document)) << reread->getVmkErrorMessage().toStdString();
        EXPECT_EQ(reread->getLookSettings()->Kelvin().get(), kelvin);
    }
}

TEST(VmkK7QClipTest, aGeneratedRawClipsDocumentRestoresEverySection)
{
    ASSERT_TRUE(rawSdkReady());
    pellix::test::TempDir dir;
    QString const path =
        QString::fromStdString(pellix::test::makeK7QClip(dir.path(), pellix::test::tinySpec(), 8));
    QString const wav = QString::fromStdString(dir.file("take.wav"));
    pellix::test::WavFileBuilder sound;
    sound.fmt(1, 2, 48000, 16)
        .bext("", "2026-12-19", 0)
        .data(pellix::test::WavFileBuilder::samples(960, 2, 2));
    sound.write(wav.toStdString());

    boost::shared_ptr<RawClipWithStills> const clip(new RawClipWithStills(path));
    ASSERT_TRUE(clip->is_loaded()) << clip->error_text().toStdString();
    clip->getFramingSettings()->setCropEnabled(true);
    clip->getFramingSettings()->setRotation(90.0f);
    auto const look = clip->getLookSettings();
    look->ColorVersion().set(ClipLookTypes::ColorVersionQlm2);
    look->Kelvin().set(4300.0f);
    look->getEffectStack()->setEffects({boost::make_shared<ZarnImageSaturationEffect>()});
    clip->getLabel()->setType(ClipLabel::Red);
    clip->getZarnInfo()->setValue(QStringLiteral("scene"), QStringLiteral("12"), QStringLiteral("string"));
    clip->setPosterFrame(3);
    TOVA::framerate_t rate;
    rate.numerator = 25;
    rate.denominator = 1;
    rate.fps = 25.0;
    clip->set_frame_rate(rate);
    clip->removeAllMarkers();
    clip->addMarker(
        MarkerFactory::makeMarker(5, 3, QStringLiteral("take"), QStringLiteral("good"), QString()));
    clip->addPixelMask(K7Q::PixelMaskFactory::createPixelMask(true, 1, 10, 20));
    auto const match = boost::make_shared<K7QSDK::ClipMatchData>();
    match->gainR = 1.25f;
    match->gainB = 0.5f;
    clip->setClipMatchData(match);
    clip->setNumSubClipTracks(2);
    clip->setSubClipTrackIndex(1);
    clip->setSubClipTrackOffset(1);
    clip->setSubClipTracksReversed(true);
    // Two paired tracks halve the frame count to 4.
    clip->setInAndOut(1, 3);
    clip->getBaseAudio()->setExternalAudioFile(wav, QString(), 480, 2, 0);
    clip->getStillStore()->addStill(clip, 2);
    auto const still = clip->getStillStore()->getStills().first();
    still->getLookSettings()->Kelvin().set(3000.0f);
    QString const stillId = still->getId();

    ASSERT_TRUE(clip->saveToVmk());
    QString const vmk = clip->getVmkPaths().value(0);
    QByteArray const xml = readFile(vmk);
    EXPECT_EQ(xmllintErrors(vmk), QString());
    EXPECT_EQ(topLevelSections(xml),
              (QStringList{"looks", "looks2", "edits", "clipuserinfo", "userpixelmask", "audioclips"}))
        << xml.toStdString();
    EXPECT_TRUE(xml.contains("<pairing>")) << "the HDR effect carries the pairing";
    EXPECT_TRUE(xml.contains("<still id=\"" + stillId.toUtf8() + "\">\n<sidecar"));
    EXPECT_TRUE(xml.contains("clip_width=\"64\" clip_height=\"32\""));

    boost::shared_ptr<RawClipWithStills> const copy(new RawClipWithStills(path));
    int loadsFinished = 0;
    copy->vmkLoadFinished.connect([&loadsFinished] { ++loadsFinished; });
    ASSERT_TRUE(copy->loadVmk());
    EXPECT_EQ(loadsFinished, 1);
    EXPECT_EQ(copy->getIn(), 1);
    EXPECT_EQ(copy->getOut(), 3);
    EXPECT_TRUE(copy->getFramingSettings()->isCropEnabled());
    EXPECT_FLOAT_EQ(copy->getFramingSettings()->getRotation(), 90.0f);
    EXPECT_FLOAT_EQ(copy->getLookSettings()->Kelvin().get(), 4300.0f);
    // The file's effect comes first, then the standard effects the reader adds.
    ASSERT_FALSE(copy->getLookSettings()->getEffectStack()->getEffects().isEmpty());
    EXPECT_EQ(copy->getLookSettings()->getEffectStack()->getEffects().first()->getClassID().toQString(),
              ZarnImageSaturationEffect().getClassID().toQString());
    EXPECT_EQ(copy->getLabel()->getType(), ClipLabel::Red);
    EXPECT_EQ(copy->getZarnInfo()->getString(QStringLiteral("scene")), QStringLiteral("12"));
    // Empty user fields are filled from the camera, so every one of them exists after a load.
    EXPECT_TRUE(copy->getZarnInfo()->getKeys().contains(QStringLiteral("take")));
    EXPECT_EQ(copy->getPosterFrame(), 3);
    EXPECT_EQ(copy->frame_rate_ex().numerator, 25u);
    EXPECT_EQ(copy->frame_rate_ex().denominator, 1u);
    ASSERT_EQ(copy->getMarkers().size(), 1);
    EXPECT_EQ(copy->getMarkers().first()->getComment(), QStringLiteral("good"));
    ASSERT_EQ(copy->getPixelMasks().size(), 1);
    EXPECT_EQ(copy->getPixelMasks().first()->x, 10);
    ASSERT_TRUE(copy->getClipMatchData());
    EXPECT_FLOAT_EQ(copy->getClipMatchData()->gainR, 1.25f);
    EXPECT_FLOAT_EQ(copy->getClipMatchData()->gainB, 0.5f);
    EXPECT_EQ(copy->getNumSubClipTracks(), 2u);
    EXPECT_EQ(copy->getSubClipTrackIndex(), 1);
    EXPECT_EQ(copy->getSubClipTrackOffset(), 1);
    EXPECT_TRUE(copy->getSubClipTracksReversed());
    EXPECT_EQ(copy->getHdrMode(), TOVA::Clip::ManualPairing);
    // Reversed tracks with offset 1: track 0 of frame 0 is raw frame 0 * 2 + 1 + 1.
    EXPECT_EQ(copy->convertFrameNumber(0, 0), 2);
    EXPECT_EQ(copy->convertFrameNumber(1, 0), 1);

    auto const audio = boost::dynamic_pointer_cast<ClipExternalAudio>(copy->getBaseAudio());
    ASSERT_TRUE(audio && audio->getAudioClip());
    EXPECT_EQ(audio->getAudioClip()->GetFileName(), wav);
    EXPECT_EQ(audio->getAudioClip()->GetSlatePosition(), 480);
    EXPECT_EQ(audio->getAudioClip()->GetOffset(), 2);

    ASSERT_EQ(copy->getStillStore()->getStills().size(), 1);
    auto const restored =
        boost::dynamic_pointer_cast<TOVA::StillClip>(copy->getStillStore()->getStills().first());
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->getStillId(), stillId);
    EXPECT_EQ(restored->getIn(), 2);
    EXPECT_EQ(restored->getOut(), 2);
    // No name in the file: the still answers its parent's base name.
    EXPECT_EQ(restored->name(), copy->base_name());
    // The still's own document is its portion of the clip's sidecar.
    ASSERT_TRUE(restored->loadVmk());
    EXPECT_FLOAT_EQ(restored->getLookSettings()->Kelvin().get(), 3000.0f);
}
