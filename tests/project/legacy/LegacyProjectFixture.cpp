#include "project/legacy/LegacyProjectFixture.h"

#include "audio/WavFileBuilder.h"
#include "support/K7QFixture.h"

#include "audio/AudioClipData.h"
#include "audio/ClipExternalAudio.h"
#include "clip/AutoSaveVmkManager.h"
#include "clip/Clip.h"
#include "clip/kinds/BinClip.h"
#include "clip/kinds/Clip3d.h"
#include "clip/kinds/LazyClip.h"
#include "decode/ClipFramingSettings.h"
#include "decode/sdk/Sdk.h"
#include "effects/HdrBlendSettings.h"
#include "effects/ZarnImageSaturationEffect.h"
#include "look/ClipLookSettings.h"
#include "project/ProjectSettings.h"
#include "timeline/SequenceClip.h"
#include "timeline/Slug.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdlib>

namespace legacytest {

bool mediaReady()
{
    static const bool ready = [] {
        AutoSaveVmkManager::Init();
        char const* folder = std::getenv("K7QSDKPATH");
        return K7QSDK::InitializeSdk(folder ? folder : "", K7QSDK::ApplicationOptions) == 0;
    }();
    return ready;
}

LegacyMedia::LegacyMedia()
{
    mediaReady();
}

QString LegacyMedia::cameraClip(unsigned number, uint64_t frames, bool hdr)
{
    k7q::ClipSpec spec = pellix::test::tinySpec();
    spec.clip = number;
    if (hdr) {
        spec.imageTracks = 2;
        EXPECT_TRUE(spec.setItem("hdr_mode", "2"));
    }
    const auto made = m_clips.constFind(number);
    if (made != m_clips.constEnd())
        return *made;
    const QString path = QString::fromStdString(pellix::test::makeK7QClip(m_dir.path(), spec, frames));
    m_clips.insert(number, path);
    return path;
}

QString LegacyMedia::wav(QString const& name, int sampleFrames)
{
    pellix::test::WavFileBuilder builder;
    builder.fmt(1, 2, 48000, 16).bext("", "2026-12-19", 0);
    builder.data(pellix::test::WavFileBuilder::samples(sampleFrames, 2, 2));
    const std::string path = m_dir.file(name.toStdString());
    builder.write(path);
    return QString::fromStdString(path);
}

QString LegacyMedia::missing(QString const& name) const
{
    return folder() + QStringLiteral("/gone/") + name;
}

QString LegacyMedia::folder() const
{
    return QString::fromStdString(m_dir.path());
}

QByteArray fullProjectXml(LegacyMedia& media)
{
    ZarnImageSaturationEffect effect;
    effect.setValue(1.5f);
    const QString saturation = QString::fromUtf8(effect.getSessionData()).toHtmlEscaped();
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<PlxProject version=\"2\">\n"
               "<ExternalResources><Files>"
               "<File name=\"file1\" path=\"%1\" size=\"1\"/>"
               "<File name=\"file2\" path=\"%2\" size=\"2\"/>"
               "<File name=\"file10\" path=\"%3\" size=\"0\"/>"
               "<File name=\"file9\" path=\"%4\" size=\"0\"/>"
               "</Files></ExternalResources>\n"
               "<Looks>"
               "<Look name=\"look1\"><ImageProcessing><Kelvin type=\"float\" "
               "value=\"3200\"/></ImageProcessing>"
               "<Effects><Effect name=\"com.zarn.effect.saturation\" order=\"1\">%5</Effect></Effects></Look>"
               "<Look name=\"look2\"><ImageProcessing><Kelvin type=\"float\" "
               "value=\"5600\"/></ImageProcessing>"
               "</Look>"
               "</Looks>\n"
               "<HdrBlends><HdrBlend name=\"hdrblend1\"><Bias type=\"float\" value=\"0.25\"/>"
               "<Mode type=\"string\" value=\"Duospan\"/></HdrBlend></HdrBlends>\n"
               "<Framings><Framing name=\"framing1\"><FitType type=\"string\" value=\"Fit Height\"/>"
               "<FlipHorizontal type=\"bool\" value=\"true\"/><Rotation type=\"float\" value=\"90\"/>"
               "</Framing></Framings>\n"
               "<Clips>"
               "<Clip type=\"clip3d\" name=\"clip3\">"
               "<Offset3d type=\"int\" value=\"1\"/><LeftClipName type=\"string\" value=\"clip1\"/>"
               "<RightClipName type=\"string\" value=\"clip2\"/><In type=\"int\" value=\"1\"/>"
               "<Out type=\"int\" value=\"5\"/><HandleInSize type=\"int\" value=\"2\"/>"
               "<HandleOutSize type=\"int\" value=\"3\"/><HorizontalConvergence type=\"int\" value=\"4\"/>"
               "<VerticalConvergence type=\"int\" value=\"-2\"/><ActiveEye type=\"string\" value=\"R\"/>"
               "</Clip>"
               "<Clip type=\"k7qclip\" name=\"clip1\">"
               "<Filename type=\"file_reference\" value=\"file1\"/><In type=\"int\" value=\"2\"/>"
               "<Out type=\"int\" value=\"6\"/><HandleInSize type=\"int\" value=\"1\"/>"
               "<HandleOutSize type=\"int\" value=\"2\"/><GradeLook type=\"look_reference\" ref=\"look1\"/>"
               "<Looks><Look type=\"look_reference\" ref=\"look1\"/><Look type=\"look_reference\" "
               "ref=\"look2\"/>"
               "<Look type=\"look_reference\" ref=\"look7\"/></Looks>"
               "<HdrBlend type=\"hdrblend_reference\" ref=\"hdrblend1\"/>"
               "<Framing type=\"framing_reference\" ref=\"framing1\"/>"
               "<video_slate_position type=\"int\" value=\"3\"/>"
               "<audioclips><primary type=\"guid\" value=\"aud-1\"/><audiocliplist>"
               "<audioclip id=\"aud-1\"><file type=\"string\" value=\"%6\"/><offset type=\"int\" "
               "value=\"-12\"/>"
               "<slate_position type=\"int\" value=\"480\"/></audioclip>"
               "<audioclip id=\"aud-gone\"><file type=\"string\" value=\"%7\"/></audioclip>"
               "<audioclip id=\"aud-2\"><file type=\"string\" value=\"%8\"/><offset type=\"int\" "
               "value=\"5\"/>"
               "</audioclip>"
               "</audiocliplist></audioclips>"
               "</Clip>"
               "<Clip type=\"k7qclip\" name=\"clip2\">"
               "<Filename type=\"file_reference\" value=\"file2\"/><Out type=\"int\" value=\"99\"/>"
               "<GradeLook type=\"look_reference\" ref=\"look1\"/><Looks/>"
               "</Clip>"
               "<Clip type=\"k7qclip\" name=\"clip4\"><Filename type=\"file_reference\" "
               "value=\"file10\"/></Clip>"
               "<Clip type=\"stillclip\" name=\"clip5\"/>"
               "</Clips>\n"
               "<Timelines>"
               "<Timeline name=\"timeline1\"><Metadata><Id type=\"uuid\" value=\"seq-one\"/>"
               "<Name type=\"string\" value=\"Edit\"/></Metadata><Tracks>"
               "<Track>"
               "<TrackItem type=\"clip_reference\" ref=\"clip1\"><Position type=\"int\" value=\"0\"/>"
               "<Duration type=\"int\" value=\"5\"/></TrackItem>"
               "<TrackItem type=\"slug\"><Position type=\"int\" value=\"5\"/>"
               "<Duration type=\"int\" value=\"24\"/></TrackItem>"
               "<TrackItem type=\"clip_reference\" ref=\"clip4\"><Position type=\"int\" value=\"29\"/>"
               "<Duration type=\"int\" value=\"8\"/></TrackItem>"
               "<TrackItem type=\"slug\"><Position type=\"int\" value=\"29\"/>"
               "<Duration type=\"int\" value=\"0\"/></TrackItem>"
               "</Track>"
               "<Track><TrackItem type=\"clip_reference\" ref=\"clip3\"><Position type=\"int\" value=\"10\"/>"
               "<Duration type=\"int\" value=\"5\"/></TrackItem></Track>"
               "</Tracks></Timeline>"
               "<Timeline name=\"timeline2\"><Metadata><Id type=\"uuid\" value=\"seq-two\"/></Metadata>"
               "<Tracks><Track/></Tracks></Timeline>"
               "</Timelines>\n"
               "<Bins>"
               "<Bin name=\"3\"><BinMetadata><View value=\"list\"/><TableColumns value=\"Name||Duration\"/>"
               "</BinMetadata><BinContents><BinItem type=\"clip_reference\" "
               "ref=\"clip5\"/></BinContents></Bin>"
               "<Bin name=\"2\"><BinMetadata><Name value=\"Dailies\"/></BinMetadata><BinContents>"
               "<BinItem type=\"bin_reference\" ref=\"3\"/>"
               "<BinItem type=\"clip_reference\" ref=\"clip3\"/>"
               "<BinItem type=\"sequence_reference\" ref=\"timeline2\"/></BinContents></Bin>"
               "<Bin name=\"1\"><BinMetadata><Name value=\"Project\"/><View value=\"icon\"/>"
               "<TableColumns value=\"Name|Duration\"/><TableColumnsRestricted value=\"Name\"/></BinMetadata>"
               "<BinContents><BinItem type=\"bin_reference\" ref=\"2\"/>"
               "<BinItem type=\"clip_reference\" ref=\"clip1\"/><BinItem type=\"clip_reference\" "
               "ref=\"clip2\"/>"
               "<BinItem type=\"clip_reference\" ref=\"clip4\"/>"
               "<BinItem type=\"sequence_reference\" ref=\"timeline1\"/></BinContents></Bin>"
               "</Bins>\n"
               "<BinTree><BinNode id=\"1\"><BinNode id=\"2\"><BinNode "
               "id=\"3\"/></BinNode></BinNode></BinTree>\n"
               "<Widgets><TimelineCtrl><Settings><ThumbnailSize type=\"int\" value=\"3\"/>"
               "<CurrentTimeline type=\"timeline_reference\" ref=\"timeline1\"/></Settings></TimelineCtrl>"
               "</Widgets>\n"
               "</PlxProject>\n")
        .arg(media.cameraClip(1, 8, true), media.cameraClip(2), media.missing(QStringLiteral("C001.K7Q")),
             media.missing(QStringLiteral("D001.K7Q")), saturation, media.wav(QStringLiteral("one.wav")),
             media.missing(QStringLiteral("gone.wav")), media.wav(QStringLiteral("two.wav")))
        .toUtf8();
}

QByteArray marked(QByteArray const& plain)
{
    const QByteArray base64 = plain.toBase64();
    QByteArray text = "PLX";
    for (int i = 0; i < base64.size(); i += 60)
        text += base64.mid(i, 60) + "\r\n";
    return text;
}

QString lookProperty(boost::shared_ptr<TOVA::Clip> const& clip, char const* name)
{
    const auto look = clip ? clip->getLookSettings() : boost::shared_ptr<ClipLookSettings>();
    return look ? lookPropertyOf(*look, name) : QString();
}

QString lookPropertyOf(ClipLookSettings& look, char const* name)
{
    for (ClipLookProperty::Property* property : look.getProperties()) {
        if (property->name().toQString() == QLatin1String(name))
            return property->getAsString().join(QLatin1Char(','));
    }
    return QString();
}

namespace {

QString audioOf(TOVA::Clip const& clip)
{
    auto const audio = boost::dynamic_pointer_cast<ClipExternalAudio>(clip.getBaseAudio());
    if (!audio)
        return QString();
    QStringList files;
    for (auto const& file : audio->getAudioClips())
        files << QStringLiteral("%1#%2@%3/%4")
                     .arg(QFileInfo(file->GetFileName()).fileName(), file->GetId())
                     .arg(qint64(file->GetOffset()))
                     .arg(qint64(file->GetSlatePosition()));
    auto const current = audio->getAudioClip();
    return QStringLiteral(" audio=[%1] current=%2 slate=%3")
        .arg(files.join(QLatin1Char(' ')), current ? QFileInfo(current->GetFileName()).fileName() : QString())
        .arg(audio->getVideoSlateFrame());
}

QString sequenceOf(TIMELINE::TimeLine_Core const& timeline)
{
    QStringList tracks;
    for (auto const& track : timeline.getTracks()) {
        QStringList slugs;
        for (auto const& slug : track->getSlugs())
            slugs << QStringLiteral("%1:%2-%3 %4")
                         .arg(slug->Start())
                         .arg(slug->ClipStart())
                         .arg(slug->ClipEnd())
                         .arg(slug->getClip() ? QFileInfo(slug->getClip()->path()).fileName()
                                              : QStringLiteral("blank"));
        tracks << QStringLiteral("%1[%2]").arg(int(track->trackType())).arg(slugs.join(QStringLiteral(", ")));
    }
    return QStringLiteral("sequence %1 '%2' %3").arg(timeline.getId(), timeline.getName(), tracks.join(' '));
}

void describeNode(boost::shared_ptr<TOVA::LazyClip> const& node, int depth, QStringList& lines)
{
    const QString indent(depth * 2, QLatin1Char(' '));
    if (auto bin = node->toBinClip()) {
        auto const& view = bin->getViewSettings();
        QString line = QStringLiteral("%1bin %2 '%3' %4 [%5] [%6]")
                           .arg(indent, node->getId(), bin->name(), view.viewType,
                                view.tableColumns.join('|'), view.restrictedTableColumns.join('|'));
        if (auto settings = bin->getProjectSettings())
            line += QStringLiteral(" active=%1 open=%2")
                        .arg(settings->timelineView.activeSequenceId,
                             settings->timelineView.openSequenceIds.join(','));
        lines << line;
        for (auto const& child : bin->getContents()) {
            EXPECT_EQ(child->getParent(), node);
            describeNode(child, depth + 1, lines);
        }
    } else if (auto sequence = node->toSequenceClip()) {
        const auto timeline = sequence->getSequence();
        lines << indent + (timeline ? sequenceOf(*timeline) : QStringLiteral("sequence none"));
    } else {
        lines << indent + describeClip(node->getClip());
    }
}

} // namespace

QString describeClip(boost::shared_ptr<TOVA::Clip> const& clip)
{
    if (!clip)
        return QStringLiteral("none");
    if (auto pair = boost::dynamic_pointer_cast<TOVA::Clip3d>(clip))
        return QStringLiteral("3d %1+%2 offset=%3 %4-%5 handles=%6/%7 convergence=%8/%9 %10")
            .arg(QFileInfo(pair->getLeftClip()->path()).fileName(),
                 QFileInfo(pair->getRightClip()->path()).fileName())
            .arg(pair->getOffsetBetweenEyes())
            .arg(pair->getIn())
            .arg(pair->getOut())
            .arg(pair->getHandleInSize())
            .arg(pair->getHandleOutSize())
            .arg(pair->getHorizontalConvergence())
            .arg(pair->getVerticalConvergence())
            .arg(pair->isLeftActive() ? QStringLiteral("L") : QStringLiteral("R"));
    QStringList looks;
    for (auto const& look : clip->getLooks())
        looks << lookPropertyOf(*look, "Kelvin");
    const auto blend = clip->getHdrBlendSettings();
    const auto framing = clip->getFramingSettings();
    return QStringLiteral(
               "clip %1 type=%2 %3-%4 handles=%5/%6 looks=[%7] kelvin=%8 hdr=%9/%10 framing=%11/%12/%13")
               .arg(QFileInfo(clip->path()).fileName())
               .arg(clip->getClipType())
               .arg(clip->getIn())
               .arg(clip->getOut())
               .arg(clip->getHandleInSize())
               .arg(clip->getHandleOutSize())
               .arg(looks.join(','), lookProperty(clip, "Kelvin"))
               .arg(blend ? int(blend->getHdrSetting()) : -1)
               .arg(blend ? double(blend->getBias()) : -1.0)
               .arg(framing ? framing->getFitType() : -1)
               .arg(framing ? framing->getFlipHorizontally() : false)
               .arg(framing ? double(framing->getRotation()) : -1.0) +
           audioOf(*clip);
}

QStringList describeTree(boost::shared_ptr<TOVA::LazyClip> const& root)
{
    QStringList lines;
    if (root)
        describeNode(root, 0, lines);
    return lines;
}

} // namespace legacytest
