/*
 * Checks what a clip's sidecar keeps about stills, audio pairings and markers when it is written
 * and read. Small helpers build XML fragments as bytes; a case wraps them in a whole document,
 * gives it to a VmkLoader with a prepared clip, and then looks at the clip and the loader's
 * warnings. Other cases go the full round: they fill a clip, take its bytes from saveBytes and
 * load those into a second clip. Flags on the clip decide which sections apply, so they have to be
 * set before the load.
 */
#include "SidecarTestSupport.h"

#include "audio/WavFileBuilder.h"
#include "clip/K7QMarker.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace SidecarTest;

namespace {

// The entries go in as they are, without escaping or checking, so a case can pass a fragment with
// an unclosed element to get a broken document.
QByteArray zarnInfoDocument(QByteArray const& entries)
{
    return document("<clipuserinfo><userinfolist><userinfo name=\"ZARNINFO\">" + entries +
                    "</userinfo></userinfolist></clipuserinfo>");
}

// The id is "e" in every edit, so two joined calls differ only in their frames and their order.
QByteArray edit(int in, int out)
{
    return "<edits><primary type=\"guid\" value=\"e\"/><editlist><edit id=\"e\"><in type=\"int\" value=\"" +
           QByteArray::number(in) + "\"/><out type=\"int\" value=\"" + QByteArray::number(out) +
           "\"/></edit></editlist></edits>";
}

// In and out are the same frame, so markerAt(77) put beside an edit brings a 77 that would show up
// in a still's range if the wrong element were read.
QByteArray markerAt(int frame, QByteArray const& types = "general")
{
    return "<marker name=\"m\" types=\"" + types + "\"><in type=\"int\" value=\"" +
           QByteArray::number(frame) + "\"/><out type=\"int\" value=\"" + QByteArray::number(frame) +
           "\"/></marker>";
}

// Without the still store flag a load leaves the clip's stills empty, as the end of the first case
// checks.
boost::shared_ptr<VmkClipRecord> clipWithStills()
{
    auto const clip = makeClip();
    clip->setHasStillStore(true);
    return clip;
}

// The base audio flag has to be on before a load for the audioclips section to have an effect; a
// clip without it keeps the pairing it had.
boost::shared_ptr<VmkClipRecord> clipWithAudio(int type = 0)
{
    auto const clip = makeClip(QStringLiteral("/media/A001.K7Q"), type);
    clip->setHasBaseAudio(true);
    return clip;
}

// Pairing cases need a file that really exists. It lives in the caller's QTemporaryDir, which
// deletes its folder when destroyed, so the returned path is good only as long as that object.
QString writeWav(QTemporaryDir const& dir, QString const& name)
{
    QString const path = dir.filePath(name);
    pellix::test::WavFileBuilder wav;
    wav.fmt(1, 2, 48000, 16).bext("", "2026-12-19", 0).data(pellix::test::WavFileBuilder::samples(480, 2, 2));
    wav.write(path.toStdString());
    return path;
}

// The primary and the clip's id are separate arguments so that a case can make them disagree. The
// other values are fixed, and the cases expect exactly -3, 480 and 48048 back.
QByteArray audioClipsSection(QByteArray const& primary, QByteArray const& id, QString const& file)
{
    return "<audioclips><primary type=\"guid\" value=\"" + primary + "\"/><audiocliplist><audioclip id=\"" +
           id + "\"><file type=\"string\" value=\"" + file.toUtf8() +
           "\"/><offset type=\"int\" value=\"-3\"/><slate_position type=\"int\" value=\"480\"/>"
           "<audio_tc_frequency_override type=\"int\" value=\"48048\"/></audioclip></audiocliplist>"
           "</audioclips>";
}

} // namespace

// Each expected range comes from the first edit directly under the sidecar. With edit(40, 41)
// inside looks and edit(2, 3) beside it the still gets 2 to 3, although 40 comes first in the
// text. A frame that is no number counts as 0 and does not spoil the other one: "x" and 6 give 0
// to 6.
TEST(VmkStillsAndAudio, aStillsRangeComesOnlyFromItsFirstEdit)
{
    struct Case
    {
        char const* name;
        QByteArray embedded;
        long start;
        long end;
    };
    // Markers, later edits and nested stills all carry `in` and `out` of their own.
    Case const cases[] = {
        {"edit then markers",
         "<sidecar version=\"2.0\">" + edit(5, 9) +
             "<clipuserinfo><userinfolist><userinfo name=\"ZARNINFO\"><markers>" + markerAt(77) +
             "</markers></userinfo></userinfolist></clipuserinfo></sidecar>",
         5, 9},
        {"markers before the edit",
         "<sidecar version=\"2.0\"><clipuserinfo><markers>" + markerAt(50) + "</markers></clipuserinfo>" +
             edit(3, 4) + "</sidecar>",
         3, 4},
        {"two edits", "<sidecar version=\"2.0\">" + edit(1, 2) + edit(8, 9) + "</sidecar>", 1, 2},
        {"no edit", "<sidecar version=\"2.0\"><clipuserinfo/></sidecar>", 0, 0},
        {"malformed frames",
         "<sidecar><edits><editlist><edit><in type=\"int\" value=\"x\"/><out type=\"int\" value=\"6\"/>"
         "</edit></editlist></edits></sidecar>",
         0, 6},
        {"an edit nested deeper", "<sidecar><looks>" + edit(40, 41) + "</looks>" + edit(2, 3) + "</sidecar>",
         2, 3},
    };
    for (Case const& c : cases) {
        auto const clip = clipWithStills();
        VmkLoader loader;
        ASSERT_TRUE(loader.loadVmk(
            zarnInfoDocument("<stills><still id=\"s1\" name=\"Hero\">\n" + c.embedded + "</still></stills>"),
            clip))
            << c.name;
        // This has to stop the case, since first() below may not be called on an empty list.
        ASSERT_EQ(clip->stills().size(), 1) << c.name;
        VmkClipRecord::Still const& still = clip->stills().first();
        EXPECT_EQ(still.start, c.start) << c.name;
        EXPECT_EQ(still.end, c.end) << c.name;
        EXPECT_EQ(still.id, QStringLiteral("s1")) << c.name;
        EXPECT_EQ(still.name, QStringLiteral("Hero")) << c.name;
        EXPECT_TRUE(still.sidecar.contains("<sidecar")) << c.name;
    }

    // Without a still store the section is passed over quietly.
    auto const plain = makeClip();
    VmkLoader loader;
    // The section holds an unknown element as well as a still; the empty warning list below shows
    // that neither is reported.
    ASSERT_TRUE(loader.loadVmk(zarnInfoDocument("<stills><still id=\"s\"/><foo/></stills>"), plain));
    EXPECT_TRUE(plain->stills().isEmpty());
    EXPECT_TRUE(loader.getWarnings().isEmpty());
}

TEST(VmkStillsAndAudio, stillsEmbedTheirOwnDocumentsAndReadBack)
{
    auto const clip = clipWithStills();
    // The frame marks each still twice, in its range and in its Kelvin value (3004 and 3011), so a
    // mix-up of the two would be seen.
    for (int frame : {4, 11}) {
        auto const still = makeClip();
        still->setInAndOut(frame, frame);
        still->getLookSettings()->Kelvin().set(3000.0f + float(frame));
        // Start and end are given as 0 here, so the 11 expected after the load can only come from
        // the embedded document.
        clip->addStill({QStringLiteral("still-%1").arg(frame), QString(), 0, 0, saveBytes(still)});
    }
    QByteArray const xml = saveBytes(clip);
    // XML allows a declaration or a DOCTYPE only at the head of a document, so the two embedded
    // sidecars must add none of their own.
    EXPECT_EQ(xml.count("<?xml"), 1);
    EXPECT_EQ(xml.count("<!DOCTYPE"), 1);
    // The tag closes right after the id: a still with an empty name gets no name attribute.
    EXPECT_TRUE(xml.contains("<still id=\"still-4\">\n<sidecar version=\"2.0\"")) << xml.toStdString();
    // The stills follow the markers inside the application's user info.
    EXPECT_LT(xml.indexOf("<markers"), xml.indexOf("<stills>"));
    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("A001.VMK"));
    writeFile(path, xml);
    EXPECT_EQ(xmllintErrors(path), QString());

    auto const copy = clipWithStills();
    VmkLoader loader;
    ASSERT_TRUE(loader.loadVmk(xml, copy)) << loader.getErrorMessage().toStdString();
    ASSERT_EQ(copy->stills().size(), 2);
    EXPECT_EQ(copy->stills().at(1).id, QStringLiteral("still-11"));
    EXPECT_EQ(copy->stills().at(1).start, 11);
    EXPECT_EQ(copy->stills().at(1).end, 11);
    auto const still = makeClip();
    // The bytes kept for a still must load as a sidecar by themselves, even though they were cut
    // out of a larger document.
    ASSERT_TRUE(VmkLoader().loadVmk(copy->stills().at(1).sidecar, still));
    EXPECT_FLOAT_EQ(still->getLookSettings()->Kelvin().get(), 3011.0f);

    // Audio clips keep no stills in their sidecar.
    auto const audio = makeClip(QStringLiteral("/media/a.wav"), VmkClip::AudioClip);
    // With the store turned on, a missing stills section can only be due to the clip's type.
    audio->setHasStillStore(true);
    audio->addStill({QStringLiteral("s"), QString(), 0, 0, saveBytes(makeClip())});
    EXPECT_FALSE(saveBytes(audio).contains("<stills"));
}

TEST(VmkStillsAndAudio, anAudioPairingGetsANewIdAtEverySaveAndReadsBack)
{
    QTemporaryDir dir;
    auto const clip = clipWithAudio();
    clip->setExternalAudioFile(
        {QStringLiteral("old-id"), writeWav(dir, QStringLiteral("take.wav")), 480, -3, 0});
    QByteArray const first = saveBytes(clip);
    QByteArray const second = saveBytes(clip);

    // The first group is the primary's id and the second the audio clip's id. Whitespace between
    // elements is left open, but their order and the values -3, 480 and 0 are fixed.
    QRegularExpression const pairing(QStringLiteral(
        "<audioclips>\\s*<primary type=\"guid\" value=\"([^\"]+)\"/>\\s*<audiocliplist>\\s*"
        "<audioclip id=\"([^\"]+)\">\\s*<file type=\"string\" value=\"[^\"]+take.wav\"/>\\s*"
        "<offset type=\"int\" value=\"-3\"/>\\s*<slate_position type=\"int\" value=\"480\"/>\\s*"
        "<audio_tc_frequency_override type=\"int\" value=\"0\"/>\\s*</audioclip>"));
    QRegularExpressionMatch const a = pairing.match(QString::fromUtf8(first));
    QRegularExpressionMatch const b = pairing.match(QString::fromUtf8(second));
    ASSERT_TRUE(a.hasMatch()) << first.toStdString();
    ASSERT_TRUE(b.hasMatch());
    // Within one save both ids must agree, because a load takes only the audio clip that the
    // primary names. The next two checks show that the id is neither the one stored in the clip
    // nor the one of the other save.
    EXPECT_EQ(a.captured(1), a.captured(2));
    EXPECT_NE(a.captured(1), QStringLiteral("old-id"));
    EXPECT_NE(a.captured(1), b.captured(1));
    // The last section of the document.
    EXPECT_LT(first.indexOf("<userpixelmask"), first.indexOf("<audioclips>"));

    auto const copy = clipWithAudio();
    ASSERT_TRUE(VmkLoader().loadVmk(first, copy));
    VmkAudioClip read;
    ASSERT_TRUE(copy->getExternalAudioFile(read));
    // The clip read back takes the id written by the first save, so "old-id" is gone after one
    // round.
    EXPECT_EQ(read.id, a.captured(1));
    EXPECT_EQ(read.file, dir.filePath(QStringLiteral("take.wav")));
    EXPECT_EQ(read.offset, -3);
    EXPECT_EQ(read.slatePosition, 480);

    // No pairing, no section.
    EXPECT_FALSE(saveBytes(clipWithAudio()).contains("<audioclips"));
}

TEST(VmkStillsAndAudio, anAudioPairingAppliesOnlyToARegularFileOfThePrimaryId)
{
    QTemporaryDir dir;
    QString const wav = writeWav(dir, QStringLiteral("take.wav"));
    // Opening a FIFO for reading normally blocks until a writer appears, and none does here, so a
    // loader that simply opened the file could hang the test.
    QString const fifo = dir.filePath(QStringLiteral("fifo.wav"));
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    struct Case
    {
        char const* name;
        QByteArray section;
        bool paired;
    };
    // The "no primary" case cuts the empty primary element out of the built text, which leaves an
    // audio clip with the id "q" and nothing that names it.
    Case const cases[] = {
        {"primary", audioClipsSection("p", "p", wav), true},
        {"another id", audioClipsSection("p", "q", wav), false},
        {"no primary", audioClipsSection("", "q", wav).replace("<primary type=\"guid\" value=\"\"/>", ""),
         false},
        {"a FIFO", audioClipsSection("p", "p", fifo), false},
        {"a folder", audioClipsSection("p", "p", dir.path()), false},
        // Moved away, it keeps its pairing as read for the next save.
        {"a missing file", audioClipsSection("p", "p", dir.filePath(QStringLiteral("none.wav"))), true},
    };
    for (Case const& c : cases) {
        // The clip's earlier pairing is dropped whatever the file says.
        auto const clip = clipWithAudio();
        // This earlier pairing points to a good file, so an unpaired result means that the load
        // removed it and not that there was never one.
        clip->setExternalAudioFile({QStringLiteral("before"), wav, 0, 0, 0});
        VmkLoader loader;
        ASSERT_TRUE(loader.loadVmk(document(c.section), clip)) << c.name;
        VmkAudioClip read;
        ASSERT_EQ(clip->getExternalAudioFile(read), c.paired) << c.name;
        if (c.paired) {
            EXPECT_EQ(read.id, QStringLiteral("p"));
            EXPECT_EQ(read.offset, -3);
            EXPECT_EQ(read.slatePosition, 480);
            EXPECT_EQ(read.tcFrequencyOverride, 48048);
        }
    }

    // An audio clip, and a clip without base audio, take nothing from the section.
    for (bool const audioClip : {true, false}) {
        // The first round is an audio clip that has base audio, the second a plain clip without
        // it, so each round has just one reason to ignore the section.
        auto const clip = makeClip(QStringLiteral("/media/a.wav"), audioClip ? VmkClip::AudioClip : 0);
        clip->setHasBaseAudio(audioClip);
        clip->setExternalAudioFile({QStringLiteral("before"), wav, 0, 0, 0});
        ASSERT_TRUE(VmkLoader().loadVmk(document(audioClipsSection("p", "p", wav)), clip));
        // Turned on only after the load, which has therefore seen the clip without base audio,
        // while the pairing is read with it. Finding "before" shows that the section was skipped
        // whole: unlike in the loop above, the old pairing is not dropped.
        clip->setHasBaseAudio(true);
        VmkAudioClip read;
        ASSERT_TRUE(clip->getExternalAudioFile(read)) << audioClip;
        EXPECT_EQ(read.id, QStringLiteral("before")) << audioClip;
    }

    VmkLoader loader;
    // One unknown element at each of the three levels: the load still succeeds, and each warning
    // names the parent, in document order.
    ASSERT_TRUE(loader.loadVmk(document("<audioclips><x/><audiocliplist><y/><audioclip id=\"p\"><z/>"
                                        "</audioclip></audiocliplist></audioclips>"),
                               clipWithAudio()));
    EXPECT_EQ(loader.getWarnings(), (QStringList{"    Unexpected element x within the element audioclips",
                                                 "    Unexpected element y within the element audiocliplist",
                                                 "    Unexpected element z within the element audioclip"}));
}

TEST(VmkStillsAndAudio, aFileWithoutTheMarkerFlagKeepsTheClipsCameraStillMarkers)
{
    auto const camera = MarkerFactory::makeMarker(7, 0, QStringLiteral("camera"), QString(), QString());
    camera->setTypes({MarkerK7qStill});
    auto const own = MarkerFactory::makeMarker(9, 0, QStringLiteral("own"), QString(), QString());
    QByteArray const markers = markerAt(1) + markerAt(2) + markerAt(3, "k7qstill");

    auto const old = makeClip();
    old->addMarker(camera);
    old->addMarker(own);
    ASSERT_TRUE(VmkLoader().loadVmk(zarnInfoDocument("<markers>" + markers + "</markers>"), old));
    QList<long> frames;
    for (auto const& marker : old->getMarkers())
        frames << marker->getFrameNumber();
    // The file's marker at 3 has the camera still type and is left out, while both markers already
    // on the clip stay. The list is compared in order, so markers added before the load must still
    // come after the file's 1 and 2.
    EXPECT_EQ(frames, (QList<long>{1, 2, 7, 9}));

    auto const current = makeClip();
    current->addMarker(camera);
    // With the flag the file's own camera still marker at 3 is taken and the clip's one at 7 goes.
    ASSERT_TRUE(
        VmkLoader().loadVmk(zarnInfoDocument("<added_k7q_markers type=\"bool\" value=\"true\"/><markers>" +
                                             markers + "</markers>"),
                            current));
    frames.clear();
    for (auto const& marker : current->getMarkers())
        frames << marker->getFrameNumber();
    EXPECT_EQ(frames, (QList<long>{1, 2, 3}));

    // A broken file leaves the clip's markers as they were.
    auto const broken = makeClip();
    broken->addMarker(own);
    // Neither markers nor userinfo is closed, so the error shows only after three complete markers
    // have been read. None of them may have reached the clip by then.
    EXPECT_FALSE(VmkLoader().loadVmk(
        QByteArray(zarnInfoDocument("<markers>" + markers)).replace("</userinfo>", ""), broken));
    ASSERT_EQ(broken->getMarkers().size(), 1);
    EXPECT_EQ(broken->getMarkers().first(), own);
}
