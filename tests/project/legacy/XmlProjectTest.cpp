#include "project/legacy/XmlProject.h"

#include "project/legacy/LegacyProjectFixture.h"
#include "project/legacy/XmlProjectError.h"
#include "project/legacy/XmlProjectLoader.h"

#include "core/CapturedLog.h"

#include "clip/Clip.h"
#include "clip/kinds/LazyClip.h"
#include "effects/ZarnImageEffectStack.h"
#include "effects/ZarnImageSaturationEffect.h"
#include "look/ClipLookSettings.h"
#include "project/RelinkItem.h"

#include <QBuffer>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

#include <boost/pointer_cast.hpp>

#include <gtest/gtest.h>

namespace {

using legacytest::LegacyMedia;

struct LoadResult
{
    boost::shared_ptr<XmlProjectLoader> loader;
    QList<QStringList> relinkLists;
};

LoadResult loadBytes(QByteArray const& bytes)
{
    LoadResult result;
    XmlProject project;
    QObject::connect(&project, &XmlProject::projectOnLoadFileMap, [&](ZarnProject::RelinkItemList const& items) {
        QStringList paths;
        for (auto const& item : items)
            paths << item->getPath();
        result.relinkLists << paths;
    });
    result.loader = project.loadString(bytes);
    return result;
}

bool writeBytes(QString const& path, QByteArray const& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

class XmlProjectTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(legacytest::mediaReady()); }

    QString clipName(unsigned number) { return QFileInfo(media.cameraClip(number)).fileName(); }

    LegacyMedia media;
};

TEST_F(XmlProjectTest, OneFixtureLoadsPlainAndMarkedToTheSameTree)
{
    const QByteArray plain = legacytest::fullProjectXml(media);
    const QString path = media.folder() + QStringLiteral("/project.xml");
    ASSERT_TRUE(writeBytes(path, plain));

    LoadResult fromFile;
    {
        CapturedLog const log;
        XmlProject project;
        QObject::connect(&project, &XmlProject::projectOnLoadFileMap,
                         [&](ZarnProject::RelinkItemList const& items) {
                             QStringList paths;
                             for (auto const& item : items)
                                 paths << item->getPath();
                             fromFile.relinkLists << paths;
                         });
        fromFile.loader = project.load(path);
        // The clip on the missing camera file is named in one warning.
        EXPECT_TRUE(log.contains("Left out 1 clip(s) whose camera files could not be opened: " +
                                 media.missing(QStringLiteral("C001.K7Q")).toStdString()));
    }
    const LoadResult fromMarked = loadBytes(legacytest::marked(plain));
    ASSERT_TRUE(fromFile.loader && fromMarked.loader);

    // Missing files in string order of their ids ("file10" before "file9"), emitted once per load.
    const QList<QStringList> relink{
        {media.missing(QStringLiteral("C001.K7Q")), media.missing(QStringLiteral("D001.K7Q"))}};
    EXPECT_EQ(fromFile.relinkLists, relink);
    EXPECT_EQ(fromMarked.relinkLists, relink);
    EXPECT_EQ(fromFile.loader->getClipMap().keys(), (QStringList{"clip1", "clip2", "clip3"}));
    EXPECT_EQ(fromFile.loader->getTimelineMap().keys(), (QStringList{"timeline1", "timeline2"}));
    ASSERT_TRUE(fromFile.loader->getTimelineWindowSettings());
    EXPECT_EQ(fromFile.loader->getTimelineWindowSettings()->getTimelineId(), QStringLiteral("timeline1"));

    const QString a = clipName(1);
    const QString b = clipName(2);
    const QString pair = QFileInfo(fromFile.loader->getClipMap().value("clip3")->path()).fileName();
    const QStringList expected{
        "bin 1 'Project' icon [Name|Duration] [Name] active=seq-one open=seq-one",
        "  clip " + a +
            " type=2 2-6 handles=1/2 looks=[3200,5600] kelvin=3200 hdr=1/0.25 framing=1/1/90"
            " audio=[one.wav#aud-1@-12/480 two.wav#aud-2@5/0] current=two.wav slate=3",
        "  clip " + b + " type=2 0-7 handles=0/0 looks=[3200] kelvin=3200 hdr=-1/-1 framing=0/0/0 audio=[] current= "
                        "slate=0",
        "  sequence seq-one 'Edit' 0[0:2-6 " + a + ", 5:0-23 blank] 0[10:1-5 " + pair + "]",
        "  bin 2 'Dailies' icon [] []",
        "    3d " + a + "+" + b + " offset=1 1-5 handles=2/3 convergence=4/-2 R",
        "    sequence seq-two 'Sequence 01' 0[]",
        "    bin 3 'Bin 4' list [Name||Duration] []",
    };
    EXPECT_EQ(legacytest::describeTree(fromFile.loader->getBinRoot()), expected);
    EXPECT_EQ(legacytest::describeTree(fromMarked.loader->getBinRoot()), expected);
}

} // namespace
