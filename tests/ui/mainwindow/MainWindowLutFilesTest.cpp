// A LUT file the look of the clip in the viewer applies, changed on disk by another program while the
// viewer is paused on a frame: the viewer shows the frame with the new table by itself, for a file rewritten
// in place and for a new file moved over its name, as it shows a look naming a copy of the new file.
#include "MainWindowClips.h"

#include "clip/Clip.h"
#include "clip/ClipFactory.h"
#include "effects/ZarnEffectProperty.h"
#include "effects/ZarnImageEffectFactory.h"
#include "effects/ZarnImageEffectStack.h"
#include "frames/TovaZarnImage.h"
#include "look/K7QClipLookSettings.h"
#include "ui/project/ZarnTovaProject.h"
#include "ui/project/ZarnTovaProjectManager.h"
#include "viewer/render/SceneMetalWidget.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>

namespace {

using namespace mainwindowtest;

constexpr char kSwapCube[] = "LUT_3D_SIZE 2\n0 0 0\n0 0 1\n0 1 0\n0 1 1\n1 0 0\n1 0 1\n1 1 0\n1 1 1\n";
constexpr char kHalfRedCube[] =
    "LUT_3D_SIZE 2\n0 0 0\n0.5 0 0\n0 1 0\n0.5 1 0\n0 0 1\n0.5 0 1\n0 1 1\n0.5 1 1\n";

class MainWindowLutFilesTest : public MainWindowClipsTest
{
protected:
    // Written as another program writes it, at a time after the last read: `seconds` from now.
    static void writeAs(QString const& path, QByteArray const& bytes, int seconds)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(seconds),
                                     QFileDevice::FileModificationTime));
    }
};

// A LUT effect of the kind naming the file, alone on the look.
void useLutEffect(ClipLookSettings& look, char const* classId, QString const& file)
{
    look.getEffectStack()->clearEffects();
    auto const effect = ZarnImageEffectFactory::createImageEffect(QString::fromLatin1(classId));
    ASSERT_TRUE(effect);
    for (auto const& property : effect->getProperties())
        if (property->getKeyName() == QLatin1String("lut_path"))
            property->setValue(file);
    effect->setEnabled(true);
    look.getEffectStack()->addEffect(effect);
}

} // namespace

TEST_F(MainWindowLutFilesTest, ALutFileChangedOnDiskIsShownForTheFrameTheViewerIsPausedOn)
{
    WiredWindow w;
    ASSERT_TRUE(w.startShownActive());
    TovaMainWindow& window = *w.window;
    openFromFileBrowser(w, rawClip(QStringLiteral("graded")));
    if (HasFatalFailure())
        return;
    Clipptr_t const clip = w.viewer->getCurrentClip();
    ASSERT_TRUE(clip);
    auto const look = boost::dynamic_pointer_cast<K7QClipLookSettings>(clip->getLookSettings());
    ASSERT_TRUE(look);

    ShownPictures shown(*w.viewer);

    struct Case
    {
        char const* what;
        std::function<void(QString const&)> use;
    };
    Case const cases[] = {
        {"creative LUT",
         [&](QString const& file) {
             look->getEffectStack()->clearEffects();
             look->setCreativeLutPath(file);
             look->EnableCreativeLUT().set(true);
         }},
        {"3D LUT effect",
         [&](QString const& file) {
             look->EnableCreativeLUT().set(false);
             useLutEffect(*look, "com.zarn.effect.lut3d", file);
         }},
    };
    QDir const luts(folder(QStringLiteral("luts")));
    QUndoStack* const stack = window.getProjectManager()->getActiveProject()->getUndoStack();
    int const steps = stack->index();
    int turn = 0;
    // What the viewer showed before each case: at first the clip as it opened, near white.
    QImage previous = shown.after([&] { w.viewer->view()->refreshDisplay(); },
                                  [](QImage const& p) { return qGray(p.pixel(p.width() / 2, p.height() / 2)) > 128; },
                                  "no picture of the clip");
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        QString const copy = luts.filePath(QStringLiteral("%1-copy.cube").arg(++turn));
        QString const show = luts.filePath(QStringLiteral("%1-show.cube").arg(turn));
        QString const other = luts.filePath(QStringLiteral("%1-other.cube").arg(turn));
        writeAs(copy, kSwapCube, 0);
        writeAs(show, kHalfRedCube, 0);
        // Each step changes the picture the one before left: the white clip's own colours swapped are its
        // own, so the half-red table comes first.
        QImage const first = shown.settledAfter([&] { c.use(show); }, previous);
        QImage const swapped = shown.settledAfter([&] { c.use(copy); }, first);
        QImage const halfRed = shown.settledAfter([&] { c.use(show); }, swapped);
        EXPECT_EQ(halfRed, first);
        ASSERT_FALSE(halfRed.isNull());
        ASSERT_NE(halfRed, swapped) << "the two tables look alike";

        writeAs(show, kSwapCube, 10);
        EXPECT_TRUE(shown.comesToShow(swapped)) << "rewritten in place";

        writeAs(other, kHalfRedCube, 20);
        ASSERT_EQ(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(show).constData()), 0);
        EXPECT_TRUE(shown.comesToShow(halfRed)) << "replaced by another moved over its name";

        writeAs(show, kSwapCube, 30);
        EXPECT_TRUE(shown.comesToShow(swapped)) << "rewritten after its replacement";
        previous = swapped;
        // The table is new; the look names the file it named.
        if (std::string(c.what) == "creative LUT") {
            EXPECT_EQ(look->getCreativeLutPath(), show);
        }
    }
    EXPECT_EQ(stack->index(), steps) << "nothing was done to undo";
}

// A clip whose sidecar names a creative LUT in a LUT library, opened from the file browser and given a white
// balance: its sidecar takes a copy of the LUT beside the clip. The library's file is then revised while the
// clip is shown. The sidecar the session leaves at quit names the LUT the session applied, so the clip opened
// again in a new window shows what the session last showed; so does the sidecar while the session runs.
TEST_F(MainWindowLutFilesTest, ACreativeLutRevisedWhileShownIsTheOneItsSidecarKeepsForTheNextOpening)
{
    QString const media = rawClip(QStringLiteral("kept"));
    QString const show = folder(QStringLiteral("luts")) + QStringLiteral("/ce.cube");
    writeAs(show, kHalfRedCube, 0);
    auto const sidecarText = [sidecar = ClipFactory::clipWithoutVmk(media, 0)->getVmkPath(QString())] {
        QFile in(sidecar);
        return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
    };
    {
        // As another program's grade leaves it: the LUT named in the library.
        auto const graded = ClipFactory::clipWithoutVmk(media, 0);
        graded->setAutoSaveEnabled(false);
        auto const look = boost::dynamic_pointer_cast<K7QClipLookSettings>(graded->getLookSettings());
        ASSERT_TRUE(look);
        look->setCreativeLutPath(show);
        look->EnableCreativeLUT().set(true);
        QString const elsewhere = folder(QStringLiteral("looks")) + QStringLiteral("/graded.VMK");
        ASSERT_TRUE(graded->saveToVmk(elsewhere)) << graded->getVmkErrorMessage().toStdString();
        ASSERT_TRUE(QFile::rename(elsewhere, graded->getVmkPath(QString())));
    }
    ASSERT_TRUE(sidecarText().contains(QStringLiteral("lut_path=\"%1\"").arg(show)));

    QImage revised;
    {
        WiredWindow w;
        ASSERT_TRUE(w.startShownActive());
        ASSERT_NO_FATAL_FAILURE(openFromFileBrowser(w, media));
        ShownPictures shown(*w.viewer);
        ASSERT_NO_FATAL_FAILURE(typeInto(w, ColorCorrectionWidget::Kelvin, 4300.0,
                                         [](ClipLookSettings& look) { return double(look.Kelvin().get()); }));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return sidecarText().contains(QStringLiteral("lut_path=\"ce.cube\"")); }, 60000))
            << sidecarText().toStdString();
        QImage const before = shown.settledAfter([&] { w.viewer->view()->refreshDisplay(); });
        ASSERT_FALSE(before.isNull());
        writeAs(show, kSwapCube, 10);
        revised = shown.settledAfter([] {}, before);
        ASSERT_FALSE(revised.isNull()) << "the revised LUT was not shown";
        // Kept by the sidecar while the session runs, for a render or another program reading it now.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return sidecarText().contains(QStringLiteral("lut_path=\"%1\"").arg(show)); }, 60000))
            << sidecarText().toStdString();
        w.window->close();
        QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit");
    }
    EXPECT_TRUE(sidecarText().contains(QStringLiteral("lut_path=\"%1\"").arg(show)))
        << sidecarText().toStdString();

    WiredWindow again;
    ASSERT_TRUE(again.startShownActive());
    ASSERT_NO_FATAL_FAILURE(openFromFileBrowser(again, media));
    ShownPictures reopened(*again.viewer);
    EXPECT_EQ(reopened.settledAfter([&] { again.viewer->view()->refreshDisplay(); }), revised);
}
