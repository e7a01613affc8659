/*
 * Exercises the sidecar loader and saver one record at a time, from framing and pixel masks to
 * user information, effect modules and look lists. Small XML fragments go through a single section
 * reader or writer on the Private part of VmkLoader or VmkSaver, with a QBuffer as the device,
 * while tests about the document as a whole use loadVmk, saveVmk or saveBytes. The clip is the
 * shared state: it is handed over before the section runs and inspected afterwards. Damage shows
 * as an error on the XML reader, milder oddities as entries in the list of warnings.
 */
#include "SidecarTestSupport.h"

#include "decode/ClipFramingSettings.h"
#include "effects/ZarnImageEffectStack.h"
#include "effects/ZarnImageHdrEffect.h"
#include "effects/ZarnImageHighPassEffect.h"
#include "effects/ZarnImageLevelsEffect.h"
#include "effects/ZarnImageSaturationEffect.h"
#include "sidecar/VmkLoaderPrivate.h"
#include "sidecar/VmkSaverPrivate.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>

using namespace SidecarTest;

namespace {

// Runs one section reader of a loader on the first element of the fragment.
template <typename Read> QStringList readSection(QByteArray xml, VmkClipPtr const& clip, Read read)
{
    // The fragment is taken by value because QBuffer needs a modifiable array that outlives it,
    // and callers pass temporaries.
    VmkLoader::Private loader;
    loader.clip = clip;
    QBuffer buffer(&xml);
    buffer.open(QIODevice::ReadOnly);
    loader.reader.setDevice(&buffer);
    // Section readers expect to be called with the XML reader already standing on their own start
    // element, so the first element is entered here and not by them.
    loader.reader.readNextStartElement();
    read(loader);
    // Damage is raised as an error on the XML reader, so this helper suits input that is meant to
    // read. Tests of damaged values set up their own loader and look at errorString() themselves.
    EXPECT_FALSE(loader.reader.hasError()) << loader.reader.errorString().toStdString();
    return loader.warnings;
}

// Wraps the fields in a framing element and reads them into fresh settings. The source size has to
// be set before the read, because a centred crop works out its origin from it; tests that do not
// crop to the centre leave it at 0. Warnings are dropped.
boost::shared_ptr<ClipFramingSettings> readFraming(QByteArray const& xml, int sourceWidth = 0,
                                                   int sourceHeight = 0)
{
    auto framing = boost::make_shared<ClipFramingSettings>();
    framing->setCropSourceWidth(sourceWidth);
    framing->setCropSourceHeight(sourceHeight);
    readSection("<framing>" + xml + "</framing>", makeClip(),
                [&](VmkLoader::Private& l) { l.readFraming(framing); });
    return framing;
}

// The counterpart of readSection: it runs one section writer and returns what that section alone
// produced. QBuffer writes straight into the array, so the bytes are complete without closing it.
template <typename Write> QByteArray writeSection(VmkClipPtr const& clip, Write write)
{
    VmkSaver::Private saver;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    saver.writer.setDevice(&buffer);
    saver.clip = clip;
    write(saver);
    return bytes;
}

} // namespace

TEST(VmkRecordsTest, framingReadsByItsTables)
{
    // A negative crop width is brought up to 0 and is not treated as damage.
    EXPECT_EQ(readFraming("<cropwidth type=\"int\" value=\"-5\"/>")->getCropWidth(), 0);
    // A crop setting may be given as a number or as a name, and both forms of this one end as 3.
    // The number 9 is still taken as it stands, while VmkSettingsTest expects 10 and -2 to be
    // refused.
    EXPECT_EQ(readFraming("<cropsetting type=\"string\" value=\"3\"/>")->getCropSetting(), 3);
    EXPECT_EQ(readFraming("<cropsetting type=\"string\" value=\"RightCrop\"/>")->getCropSetting(), 3);
    EXPECT_EQ(readFraming("<cropsetting type=\"string\" value=\"9\"/>")->getCropSetting(), 9);
    // Fit names map to numbers through a table. The word Unknown is a valid entry that gives 2,
    // unlike a name outside the table, which fails the load.
    EXPECT_EQ(readFraming("<fittype type=\"string\" value=\"Fit Width 1.5x\"/>")->getFitType(), 15);
    EXPECT_EQ(readFraming("<fittype type=\"string\" value=\"Unknown\"/>")->getFitType(), 2);
    EXPECT_EQ(readFraming("<aspecttype type=\"string\" value=\"AspectTwoToOne\"/>")->getAspectRatio(), 2);
    {
        // A rotation that is no number is damage, named, not a rotation of 0.
        QByteArray xml = "<framing><rotation type=\"float\" value=\"nan\"/></framing>";
        // Set up by hand because readSection would report the expected error as a failure.
        QBuffer buffer(&xml);
        buffer.open(QIODevice::ReadOnly);
        VmkLoader::Private loader;
        loader.clip = makeClip();
        loader.reader.setDevice(&buffer);
        loader.reader.readNextStartElement();
        loader.readFraming(boost::make_shared<ClipFramingSettings>());
        EXPECT_EQ(loader.reader.errorString(),
                  QStringLiteral("The value \"nan\" of rotation is not a finite number"));
    }
    // The origin in the file, 7, gives way to one worked out from the sizes: (4096 - 3840) / 2 =
    // 128 across and (2160 - 2160) / 2 = 0 down. The size comes after the crop setting and the
    // origin in the fragment, so the result must not depend on the width being known when those
    // two are read.
    auto const centred =
        readFraming("<cropsetting type=\"string\" value=\"CenterCrop\"/>"
                    "<croporiginx type=\"int\" value=\"7\"/>"
                    "<cropwidth type=\"int\" value=\"3840\"/><cropheight type=\"int\" value=\"2160\"/>",
                    4096, 2160);
    EXPECT_EQ(centred->getCropOriginX(), 128);
    EXPECT_EQ(centred->getCropOriginY(), 0);
}

TEST(VmkRecordsTest, framingWritesEveryFieldInOrderAndReadsBack)
{
    auto const framing = boost::make_shared<ClipFramingSettings>();
    framing->setCropEnabled(true);
    // A custom crop keeps the origin it is given, so the 10 set next can be compared after reading
    // back; a centred crop would replace it.
    framing->setCropSetting(ClipFramingSettings::CustomCrop);
    framing->setCropOriginX(10);
    framing->setCropWidth(1920);
    // Fit 20 has no name of its own and is written as Unknown, which reads back as 2. That is why
    // the fit is checked in the XML and left out of the comparisons after the read.
    framing->setFitType(20);
    framing->setRotation(90.0f);
    framing->setFlipVertically(true);
    framing->setAspectRatio(ClipFramingSettings::FramingAspect(9));
    QByteArray const xml = writeSection(makeClip(), [&](VmkSaver::Private& s) { s.writeFraming(framing); });
    // Floats are written with five decimals, so 90 becomes 90.00000.
    EXPECT_TRUE(xml.contains("<rotation type=\"float\" value=\"90.00000\"/>"));
    EXPECT_TRUE(xml.contains("<fittype type=\"string\" value=\"Unknown\"/>"));
    EXPECT_TRUE(xml.contains("<aspecttype type=\"string\" value=\"AspectFourToThree\"/>"));
    QStringList const order{"cropenabled", "cropsetting",   "croporiginx", "croporiginy",  "cropwidth",
                            "cropheight",  "useclipsource", "fittype",     "flipvertical", "fliphorizontal",
                            "rotation",    "aspectlock",    "aspecttype"};
    // Each field must start after the one before it. A missing field gives -1 from indexOf, which
    // fails the comparison as well, so this loop checks both presence and order. The first field
    // also has to lie beyond 0 because the framing start tag precedes it.
    int at = 0;
    for (QString const& name : order) {
        int const next = xml.indexOf("<" + name.toUtf8() + " ");
        EXPECT_GT(next, at) << name.toStdString();
        at = next;
    }
    // readFraming adds its own framing element, so only the fields between the start and end tags
    // are cut out and passed on.
    auto const read = readFraming(
        xml.mid(xml.indexOf("<cropenabled"), xml.indexOf("</framing>") - xml.indexOf("<cropenabled")));
    EXPECT_TRUE(read->isCropEnabled());
    EXPECT_EQ(read->getCropSetting(), 4);
    EXPECT_EQ(read->getCropOriginX(), 10);
    EXPECT_EQ(read->getCropWidth(), 1920);
    EXPECT_TRUE(read->getFlipVertically());
    EXPECT_FLOAT_EQ(read->getRotation(), 90.0f);
}

TEST(VmkRecordsTest, pixelMasksAddToTheClipsOwn)
{
    auto const clip = makeClip();
    // This mask is on the clip before the read, to show that reading appends to the list and does
    // not replace it.
    clip->addPixelMask({true, 1, 1, 1});
    QStringList const warnings = readSection(
        "<userpixelmask enabled=\"true\" mode=\"1\"><pixel enabled=\"true\" type=\"1\" x=\"5\" y=\"6\"/>"
        "<pixel enabled=\"false\" type=\"1\" x=\"7\" y=\"8\"/><group><pixel enabled=\"true\" "
        "x=\"9\"/></group>"
        "<pixel enabled=\"TRUE\" type=\"2\" x=\"10\" y=\"11\"/></userpixelmask>",
        clip, [](VmkLoader::Private& l) { l.readPixelMask(); });
    // The fields stand in the order enabled, type, x, y. The clip's own mask comes first, then the
    // three direct pixels in document order. The pixel at x 9 is absent because the unexpected
    // group is skipped with all it contains, and the pixel after the group is still read, with
    // TRUE accepted in capitals.
    QList<VmkPixelMask> const expected{{true, 1, 1, 1}, {true, 1, 5, 6}, {false, 1, 7, 8}, {true, 2, 10, 11}};
    EXPECT_EQ(clip->getPixelMasks(), expected);
    // One warning covers the whole group; the pixel inside it adds none. The four leading spaces
    // belong to the warning text.
    EXPECT_EQ(warnings, QStringList{"    Unexpected element group within the element userpixelmask"});

    // A pixel's number or switch that does not read is damage, named: a pixel at 0 is another pixel.
    for (auto const& [pixel, said] :
         {std::pair<QByteArray, char const*>{
              "<pixel enabled=\"true\" type=\"q\" x=\"1\" y=\"2\"/>",
              "The value \"q\" of type in the pixel masks is not a whole number"},
          {"<pixel enabled=\"true\" type=\"1\" x=\"\" y=\"2\"/>",
           "The value \"\" of x in the pixel masks is not a whole number"},
          {"<pixel enabled=\"yes please\" type=\"1\" x=\"1\" y=\"2\"/>",
           "The value \"yes please\" of enabled in the pixel masks is not true or false"}}) {
        // Each damaged pixel gets a loader of its own, since an error raised on an XML reader
        // stays and would hide the next one.
        QByteArray xml = "<userpixelmask enabled=\"true\" mode=\"1\">" + pixel + "</userpixelmask>";
        QBuffer buffer(&xml);
        buffer.open(QIODevice::ReadOnly);
        VmkLoader::Private loader;
        loader.clip = makeClip();
        loader.reader.setDevice(&buffer);
        loader.reader.readNextStartElement();
        loader.readPixelMask();
        EXPECT_EQ(loader.reader.errorString(), QString::fromUtf8(said));
    }

    // The camera's size and sensor version become the attributes clip_width, clip_height and s of
    // the mask element. With just these fields set, no attribute f may appear.
    VmkClip::MaskCamera camera;
    camera.known = true;
    camera.width = 4096;
    camera.height = 2160;
    camera.sensorVersion = 3;
    clip->setMaskCamera(camera);
    QByteArray const xml = writeSection(clip, [](VmkSaver::Private& s) { s.writeUserPixelMask(); });
    EXPECT_TRUE(xml.contains(
        "<userpixelmask enabled=\"true\" mode=\"1\" clip_width=\"4096\" clip_height=\"2160\" s=\"3\">"));
    EXPECT_FALSE(xml.contains(" f=\""));
}

TEST(VmkRecordsTest, colourMatchIsCutToSixteenBytesAndKept)
{
    auto const raw = makeClip();
    // The match data is kept for raw clips only; the plain clip at the end reads the same element
    // and stays empty.
    raw->setRawClip(true);
    // Twenty bytes, four more than are kept, so WXYZ must be cut off and the first sixteen remain.
    QByteArray const twenty = QByteArray("0123456789abcdefWXYZ");
    readSection("<colormatch><sdk_blob type=\"string\" value=\"" + twenty.toBase64() + "\"/></colormatch>",
                raw, [](VmkLoader::Private& l) { l.readColorMatch(); });
    EXPECT_EQ(raw->getClipMatchData(), twenty.left(16));
    // A second read replaces the earlier data. Three bytes are filled up with thirteen zero bytes,
    // so none of the previous sixteen may shine through.
    readSection("<colormatch><sdk_blob type=\"string\" value=\"" + QByteArray("abc").toBase64() +
                    "\"/></colormatch>",
                raw, [](VmkLoader::Private& l) { l.readColorMatch(); });
    EXPECT_EQ(raw->getClipMatchData(), QByteArray("abc") + QByteArray(13, '\0'));

    // The saver writes all sixteen bytes as base64, including the zero filling.
    QByteArray const xml = writeSection(raw, [](VmkSaver::Private& s) { s.writeColorMatchData(); });
    EXPECT_TRUE(xml.contains("value=\"" + (QByteArray("abc") + QByteArray(13, '\0')).toBase64() + "\""));
    auto const plain = makeClip();
    readSection("<colormatch><sdk_blob type=\"string\" value=\"" + twenty.toBase64() + "\"/></colormatch>",
                plain, [](VmkLoader::Private& l) { l.readColorMatch(); });
    EXPECT_TRUE(plain->getClipMatchData().isEmpty());
}

TEST(VmkRecordsTest, userInfoEntriesFollowTheirRules)
{
    auto const clip = makeClip();
    // With 400 frames, poster frame 500 lies outside the clip and is written as 0. The scenenote
    // entry set on the clip is left out of the file, although the loader does take one from a
    // file, as the second half shows.
    clip->setFrameCount(400);
    clip->setPosterFrame(500);
    clip->setUserInfo(QStringLiteral("scenenote"), QStringLiteral("hidden"), QStringLiteral("string"));
    QByteArray const xml = saveBytes(clip);
    EXPECT_TRUE(xml.contains("<poster_frame type=\"int\" value=\"0\"/>"));
    EXPECT_FALSE(xml.contains("scenenote"));

    auto const read = makeClip();
    read->setFrameCount(400);
    // The clip starts with poster frame 7, so the 0 expected below can only come from the file's
    // -3 being raised to 0 and not from an untouched value.
    read->setPosterFrame(7);
    // Camera information fills entries the file does not give: the item shot is taken over, and
    // take gets the clip id. An entry that is in the file, such as scene with 12, keeps the file's
    // value.
    VmkCameraInfo camera;
    camera.items.insert(QStringLiteral("shot"), QStringLiteral("camera shot"));
    camera.clipId = QStringLiteral("A001_C002");
    read->setCameraInfo(camera);
    VmkLoader loader;
    ASSERT_TRUE(loader.loadVmk(document("<clipuserinfo><userinfolist><userinfo name=\"ZARNINFO\">"
                                        "<scenenote type=\"string\" value=\"from file\"/>"
                                        "<scene type=\"string\" value=\"12\"/>"
                                        "<poster_frame type=\"int\" value=\"-3\"/>"
                                        "<frame_rate_override num=\"25\" den=\"1\"/>"
                                        "</userinfo><userinfo name=\"OTHER\"><a/><b/></userinfo>"
                                        "</userinfolist></clipuserinfo>"),
                               read));
    EXPECT_EQ(read->getUserInfo(QStringLiteral("scenenote")).value, QStringLiteral("from file"));
    EXPECT_EQ(read->getPosterFrame(), 0);
    int numerator = 0, denominator = 0;
    read->getFrameRate(numerator, denominator);
    EXPECT_EQ(numerator, 25);
    EXPECT_EQ(denominator, 1);
    EXPECT_EQ(read->getUserInfo(QStringLiteral("shot")).value, QStringLiteral("camera shot"));
    EXPECT_EQ(read->getUserInfo(QStringLiteral("take")).value, QStringLiteral("A001_C002"));
    EXPECT_EQ(read->getUserInfo(QStringLiteral("scene")).value, QStringLiteral("12"));
    // The key focus_distance exists after loading even though neither the file nor the camera
    // information here supplies it.
    EXPECT_TRUE(read->getUserInfoKeys().contains(QStringLiteral("focus_distance")));
    // Warnings do not make the load fail; this document gives exactly two.
    EXPECT_EQ(loader.getWarnings().count(), 2);

    // Without the application's own entry the clip is left alone.
    auto const untouched = makeClip();
    // The same camera information would show up as shot and take if entries were filled in without
    // the ZARNINFO element.
    untouched->setCameraInfo(camera);
    ASSERT_TRUE(VmkLoader().loadVmk(document("<clipuserinfo><userinfolist/></clipuserinfo>"), untouched));
    EXPECT_TRUE(untouched->getUserInfoKeys().isEmpty());
}

TEST(VmkRecordsTest, foreignUserInfoIsWrittenBackAfterTheOwn)
{
    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("A.VMK"));
    // The other entry exists only in the file on disk. The clip saved over it is new and has not
    // been loaded from it, so the saver must pick the entry up from the file it replaces.
    writeFile(path, document("<clipuserinfo><userinfolist><userinfo name=\"ZARNINFO\"/>"
                             "<userinfo name=\"OTHER\"><a x=\"1\"/><userinfo name=\"nested\"/></userinfo>"
                             "</userinfolist></clipuserinfo>"));
    ASSERT_TRUE(VmkSaver().saveVmk(path, makeClip()));
    QByteArray const xml = readFile(path);
    int const own = xml.indexOf("<userinfo name=\"ZARNINFO\">");
    // The entry has to come back byte for byte, with its nested userinfo still inside and not
    // moved out as an entry of its own. The count then makes sure it was not written twice.
    int const other =
        xml.indexOf("<userinfo name=\"OTHER\"><a x=\"1\"/><userinfo name=\"nested\"/></userinfo>");
    EXPECT_GT(own, 0);
    EXPECT_GT(other, own);
    EXPECT_EQ(xml.count("name=\"OTHER\""), 1);
}

TEST(VmkRecordsTest, effectModulesInstallInOrderAndHdrCarriesItsPairing)
{
    auto const clip = makeClip();
    clip->setRawClip(true);
    // The modules stand in the document as 3, 1, 1, 4, so the stack must follow the order
    // attribute. Levels and high pass share order 1 and keep the sequence they have in the
    // document. The line breaks around the pairing element check that plain white space inside a
    // module does no harm.
    QByteArray const modules =
        "<module name=\"com.zarn.effect.saturation\" order=\"3\"/>"
        "<module name=\"com.zarn.effect.levels.v1\" order=\"1\" enabled=\"FALSE\"/>"
        "<module name=\"com.zarn.effect.highpass.v1\" order=\"1\" enabled=\"false\"/>"
        "<module name=\"com.zarn.hdr\" order=\"4\">\n<pairing><subclip_track_count type=\"int\" value=\"2\"/>"
        "<inverse_subclip_tracks type=\"bool\" value=\"true\"/></pairing>\n</module>";
    ASSERT_TRUE(VmkLoader().loadVmk(document("<looks><QLM2_VMK_REQUIRES_PELLIX_50_OR_ABOVE/></"
                                             "looks><looks2><looklist><look id=\"a\" name=\"\">"
                                             "<lookmodules>" +
                                             modules + "</lookmodules></look></looklist></looks2>"),
                                    clip));
    QStringList ids;
    for (auto const& effect : clip->getLookSettings()->getEffectStack()->getEffects())
        ids << effect->getClassID().toQString();
    int const levels = ids.indexOf(QLatin1String(ZarnImageLevelsEffect::ClassId));
    int const highPass = ids.indexOf(QLatin1String(ZarnImageHighPassEffect::ClassId));
    int const saturation = ids.indexOf(QLatin1String(ZarnImageSaturationEffect::ClassId));
    EXPECT_LT(levels, highPass);
    EXPECT_LT(highPass, saturation);
    auto const stack = clip->getLookSettings()->getEffectStack();
    // A switch is read in any case: "FALSE" is off.
    EXPECT_FALSE(stack->getEffectWithClassId(QLatin1String(ZarnImageLevelsEffect::ClassId))->isEnabled());
    EXPECT_FALSE(stack->getEffectWithClassId(QLatin1String(ZarnImageHighPassEffect::ClassId))->isEnabled());
    // The pairing is stored on the clip itself and not in the effect stack.
    EXPECT_EQ(clip->getHdrPairing().subClipTrackCount, 2);
    EXPECT_TRUE(clip->getHdrPairing().inverseSubClipTracks);

    // With HDR off the HDR module is not written; with pairing it ends with the pairing element.
    clip->setHdrMode(0);
    EXPECT_FALSE(saveBytes(clip).contains("name=\"com.zarn.hdr\""));
    clip->setHdrMode(1);
    QByteArray const xml = saveBytes(clip);
    int const hdr = xml.indexOf("name=\"com.zarn.hdr\"");
    if (hdr >= 0) {
        // Both searches start at the HDR module's name, so the end tag of an earlier module cannot
        // be mistaken for its own.
        int const pairing = xml.indexOf("<pairing>", hdr);
        EXPECT_GT(pairing, hdr);
        EXPECT_LT(pairing, xml.indexOf("</module>", hdr));
    }
}

TEST(VmkRecordsTest, unknownModulesKeepIdsBeyondAscii)
{
    // The two bytes c3 a9 are one letter in UTF-8. Passing the id through Latin-1 or ASCII on the
    // way in or out would change it, and the lookup by class id would then fail.
    QString const id = QString::fromUtf8("com.acme.caf\xc3\xa9");
    auto const clip = makeClip();
    ASSERT_TRUE(VmkLoader().loadVmk(document("<looks><QLM2_VMK_REQUIRES_PELLIX_50_OR_ABOVE/></looks><looks2>"
                                             "<looklist><look id=\"a\" name=\"\"><lookmodules>"
                                             "<module name=\"" +
                                             id.toUtf8() +
                                             "\" order=\"1\"><fx a=\"1\"/></module>"
                                             "</lookmodules></look></looklist></looks2>"),
                                    clip));
    // A module the loader has no effect for still enters the stack under its own id, and its inner
    // XML is kept as session data so that saving can write it back.
    ASSERT_TRUE(clip->getLookSettings()->getEffectStack()->getEffectWithClassId(id));

    QByteArray const saved = saveBytes(clip);
    EXPECT_TRUE(saved.contains("<module name=\"" + id.toUtf8() + "\"")) << saved.constData();
    auto const again = makeClip();
    ASSERT_TRUE(VmkLoader().loadVmk(saved, again));
    auto const effect = again->getLookSettings()->getEffectStack()->getEffectWithClassId(id);
    ASSERT_TRUE(effect);
    EXPECT_TRUE(effect->getSessionData().contains("<fx a=\"1\"/>")) << effect->getSessionData().constData();
}

TEST(VmkRecordsTest, lookListsFollowTheColourVersions)
{
    // A legacy active look alone: only "looks".
    auto const legacy = makeClip();
    legacy->getLookSettings()->ColorVersion().set(ClipLookTypes::ColorVersionLegacy2);
    QByteArray const legacyXml = saveBytes(legacy);
    EXPECT_FALSE(legacyXml.contains("<looks2"));
    EXPECT_TRUE(legacyXml.contains("<primary type=\"guid\" value=\"" +
                                   legacy->getLookSettings()->Id().get().toUtf8()));

    // A QLM2 active look that is the only look: in both lists, with the same primary.
    auto const qlm2 = makeClip();
    qlm2->getLookSettings()->ColorVersion().set(ClipLookTypes::ColorVersionQlm2);
    // The active look is also put in the clip's list of looks, so that it is the one look there.
    qlm2->setLooks({qlm2->getLookSettings()});
    QByteArray const xml = saveBytes(qlm2);
    QByteArray const id = qlm2->getLookSettings()->Id().get().toUtf8();
    EXPECT_TRUE(xml.contains("<looks2 colorversion=\"3\">"));
    // One primary element is expected in each of the two lists, both with the same id.
    EXPECT_EQ(xml.count("<primary type=\"guid\" value=\"" + id + "\"/>"), 2);

    // The marker inside looks2 is unexpected there.
    VmkLoader loader;
    loader.loadVmk(document("<looks><QLM2_VMK_REQUIRES_PELLIX_50_OR_ABOVE/></looks>"
                            "<looks2><QLM2_VMK_REQUIRES_PELLIX_50_OR_ABOVE/></looks2>"),
                   makeClip());
    // Comparing the whole list also shows that the marker inside looks gives no warning.
    EXPECT_EQ(
        loader.getWarnings(),
        QStringList{"    Unexpected element QLM2_VMK_REQUIRES_PELLIX_50_OR_ABOVE within the element looks2"});
}
