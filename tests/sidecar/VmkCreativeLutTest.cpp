/*
 * Checks where a creative LUT ends up when a clip is saved and which file is loaded when the
 * sidecar is read back. Saving a clip to its own sidecar copies the LUT beside it and stores the
 * bare name; saving to another path or into memory stores the full path and copies nothing. The
 * SDK has to be initialised first, since the LUT handles on the look come from it.
 */
#include "SidecarTestSupport.h"

#include "decode/sdk/LutFunctions.h"
#include "decode/sdk/Sdk.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace SidecarTest;

namespace {

bool sidecarSdkReady()
{
    // The initialiser runs at the first call only, so the tests share one start of the SDK and the
    // code it returned. A failed start is not tried again.
    static int const code = [] {
        char const* folder = std::getenv("K7QSDKPATH");
        return K7QSDK::InitializeSdk(folder ? folder : "", K7QSDK::ApplicationOptions);
    }();
    return code == 0;
}

} // namespace

TEST(VmkCreativeLutTest, aLutTravelsBesideTheClipAndLoadsBack)
{
    ASSERT_TRUE(sidecarSdkReady());
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("luts"));
    QDir(dir.path()).mkpath(QStringLiteral("media"));
    QString const lutPath = dir.filePath(QStringLiteral("luts/show.cube"));
    // An edge of 2 needs 2 x 2 x 2 = 8 rows, with red changing fastest. The saved sidecar repeats
    // the edge as edge_length.
    writeFile(lutPath, "LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n");
    void* const lut = K7QSDK::Load3DLut(lutPath.toUtf8().constData(), nullptr);
    ASSERT_NE(lut, nullptr);

    auto const clip = makeClip(dir.filePath(QStringLiteral("media/A001.K7Q")));
    auto const look = clip->getLookSettings();
    look->ColorVersion().set(ClipLookTypes::ColorVersionQlm2);
    look->CreativeLUT().set(lut);
    look->EnableCreativeLUT().set(true);
    VmkSaver saver;
    // With no path given the sidecar goes to the clip's own place in media, while the LUT was
    // loaded from luts, so finding show.cube in media proves the copy.
    ASSERT_TRUE(saver.saveVmk(clip));
    QByteArray const xml = readFile(clip->getVmkPath());
    EXPECT_TRUE(xml.contains("lut_path=\"show.cube\" edge_length=\"2\" lut_enabled=\"true\""))
        << xml.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("media/show.cube"))));

    auto const copy = makeClip(clip->path());
    ASSERT_TRUE(VmkLoader().loadVmk(clip->getVmkPath(), copy));
    void* const read = copy->getLookSettings()->CreativeLUT().get();
    ASSERT_NE(read, nullptr);
    // The handle has to come from the copy in media, not from the original, which still exists in
    // luts.
    EXPECT_TRUE(QString::fromUtf8(K7QSDK::Get3DLutPath(read)).endsWith(QStringLiteral("media/show.cube")));
    EXPECT_TRUE(copy->getLookSettings()->EnableCreativeLUT().get());
}

// A sidecar written elsewhere (a look file, a render's temporary one) or into memory names the LUT where it
// is and copies nothing into the clip's folder; each reads back to the same LUT.
TEST(VmkCreativeLutTest, aSidecarElsewhereOrInMemoryLeavesTheClipsFolderAsItIs)
{
    ASSERT_TRUE(sidecarSdkReady());
    QTemporaryDir dir;
    for (char const* folder : {"luts", "media", "looks"})
        QDir(dir.path()).mkpath(QString::fromLatin1(folder));
    QString const lutPath = dir.filePath(QStringLiteral("luts/good.cube"));
    writeFile(lutPath, "LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n");
    void* const lut = K7QSDK::Load3DLut(lutPath.toUtf8().constData(), nullptr);
    ASSERT_NE(lut, nullptr);
    auto const clip = makeClip(dir.filePath(QStringLiteral("media/A001.K7Q")));
    auto const look = clip->getLookSettings();
    look->ColorVersion().set(ClipLookTypes::ColorVersionQlm2);
    look->CreativeLUT().set(lut);
    look->EnableCreativeLUT().set(true);

    QString const lookFile = dir.filePath(QStringLiteral("looks/graded.VMK"));
    ASSERT_TRUE(VmkSaver().saveVmk(lookFile, clip));
    QByteArray bytes;
    ASSERT_TRUE(VmkSaver().saveVmk(bytes, clip));
    QByteArray const named = "lut_path=\"" + lutPath.toUtf8() + "\"";
    EXPECT_TRUE(readFile(lookFile).contains(named)) << readFile(lookFile).toStdString();
    EXPECT_TRUE(bytes.contains(named)) << bytes.toStdString();
    // The media file is never created, so the folder must hold nothing at all; hidden files are
    // listed too, to catch a leftover. In looks the sidecar itself is expected, so only cube files
    // are looked for.
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("media"))).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("looks"))).entryList({QStringLiteral("*.cube")}).isEmpty());

    for (bool const fromFile : {true, false}) {
        auto const copy = makeClip(clip->path());
        // Path and bytes go through different overloads of loadVmk, and both must lead to the LUT
        // at its first place.
        ASSERT_TRUE(fromFile ? VmkLoader().loadVmk(lookFile, copy) : VmkLoader().loadVmk(bytes, copy));
        void* const read = copy->getLookSettings()->CreativeLUT().get();
        ASSERT_NE(read, nullptr) << fromFile;
        EXPECT_EQ(QString::fromUtf8(K7QSDK::Get3DLutPath(read)), lutPath) << fromFile;
    }
}
