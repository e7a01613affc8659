// A LUT file the look of the clip in the viewer applies, changed on disk by another program while the
// viewer is paused on a frame: the viewer shows the frame with the new table by itself, for a file rewritten
// in place and for a new file moved over its name, as it shows a look naming a copy of the new file. A
// creative LUT revised while its clip is shown, or only exported, is what the clip's sidecar keeps.
#include "MainWindowClips.h"

#include "clip/AutoSaveVmkManager.h"
#include "clip/Clip.h"
#include "clip/ClipFactory.h"
#include "core/ScopedApplicationIdentity.h"
#include "effects/ZarnEffectProperty.h"
#include "effects/ZarnImageEffectFactory.h"
#include "effects/ZarnImageEffectStack.h"
#include "export/formats/ExportPreset.h"
#include "export/jobs/BatchListModel.h"
#include "frames/TovaZarnImage.h"
#include "look/K7QClipLookSettings.h"
#include "support/FfmpegSamples.h"
#include "ui/bins/BinBrowser.h"
#include "ui/bins/BinBrowserWidget.h"
#include "ui/bins/model/BinTreeModel.h"
#include "ui/browser/FileBrowserContextMenu.h"
#include "ui/export/batch/BatchListToolWidget.h"
#include "ui/export/dialog/ExportDialogTopWidget.h"
#include "ui/export/dialog/SelectExporterDialog.h"
#include "ui/export/panel/ExportToolWidget.h"
#include "ui/export/panel/ExportViewAggregate.h"
#include "ui/grading/imagegrading/CreativeLutWidget.h"
#include "ui/presets/PresetTreeViewExport.h"
#include "ui/project/ZarnTovaProject.h"
#include "ui/project/ZarnTovaProjectManager.h"
#include "viewer/render/SceneMetalWidget.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QItemSelectionModel>
#include <QProcess>
#include <QSortFilterProxyModel>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <cstdio>

#include <functional>
#include <optional>
#include <sys/stat.h>

namespace {

using namespace mainwindowtest;

constexpr char kSwapCube[] = "LUT_3D_SIZE 2\n0 0 0\n0 0 1\n0 1 0\n0 1 1\n1 0 0\n1 0 1\n1 1 0\n1 1 1\n";
constexpr char kHalfRedCube[] =
    "LUT_3D_SIZE 2\n0 0 0\n0.5 0 0\n0 1 0\n0.5 1 0\n0 0 1\n0.5 0 1\n0 1 1\n0.5 1 1\n";

class MainWindowLutFilesTest : public MainWindowClipsTest
{
protected:
    // As another program's grade leaves the clip's sidecar: the creative LUT named in its library, on.
    static void sidecarNaming(QString const& media, QString const& lut)
    {
        auto const graded = ClipFactory::clipWithoutVmk(media, 0);
        graded->setAutoSaveEnabled(false);
        auto const look = boost::dynamic_pointer_cast<K7QClipLookSettings>(graded->getLookSettings());
        ASSERT_TRUE(look);
        look->setCreativeLutPath(lut);
        look->EnableCreativeLUT().set(true);
        QString const elsewhere = QFileInfo(lut).absolutePath() + QStringLiteral("/graded.VMK");
        ASSERT_TRUE(graded->saveToVmk(elsewhere)) << graded->getVmkErrorMessage().toStdString();
        ASSERT_TRUE(QFile::rename(elsewhere, graded->getVmkPath(QString())));
    }
    static QString textOf(QString const& path)
    {
        QFile in(path);
        return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
    }
    // The folder holding the TIFF frames below `root`, and how many there are.
    static QString framesFolder(QString const& root, int* count)
    {
        QStringList frames;
        for (QDirIterator it(root, {QStringLiteral("*.tif")}, QDir::Files, QDirIterator::Subdirectories);
             it.hasNext();)
            frames << it.next();
        frames.sort();
        *count = int(frames.size());
        return frames.isEmpty() ? QString() : QFileInfo(frames.first()).absolutePath();
    }
    // VOLTrun in a process of its own: frames 0 to `last` of the clip into `out`, with the look of the
    // clip's own sidecar unless a look file is given; its standard error when it did not end with 0.
    static QString voltrun(QString const& preset, QString const& clip, QString const& out, int last,
                           QString const& look = QString())
    {
        QStringList arguments{QStringLiteral("--exportPreset"),
                              preset,
                              QStringLiteral("--i"),
                              clip,
                              QStringLiteral("--outDir"),
                              out,
                              QStringLiteral("-s"),
                              QStringLiteral("0"),
                              QStringLiteral("-e"),
                              QString::number(last)};
        if (!look.isEmpty())
            arguments << QStringLiteral("--loadVMK") << look;
        QProcess program;
        program.start(QStringLiteral(TEST_PROGRAM_FOLDER) + QStringLiteral("/VOLTrun"), arguments);
        if (!program.waitForFinished(600000))
            return QStringLiteral("VOLTrun did not end");
        if (program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0)
            return QString();
        return QStringLiteral("exit %1: ").arg(program.exitCode()) +
               QString::fromLocal8Bit(program.readAllStandardError()).right(2000);
    }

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
    QImage previous =
        shown.after([&] { w.viewer->view()->refreshDisplay(); },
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
    ASSERT_NO_FATAL_FAILURE(sidecarNaming(media, show));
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

// A clip whose sidecar another program wrote, naming a creative LUT where it is, shown and left untouched
// while that LUT is revised on disk: the viewer shows the revised table, and the sidecar stays byte for byte
// as the other program wrote it, through the session's end, with no copy of the LUT put beside the clip.
TEST_F(MainWindowLutFilesTest, ACreativeLutRevisedWhileItsUntouchedClipIsShownLeavesItsSidecarAsItStands)
{
    QString const media = rawClip(QStringLiteral("untouched"));
    QString const show = folder(QStringLiteral("luts")) + QStringLiteral("/ce.cube");
    writeAs(show, kHalfRedCube, 0);
    QString const sidecar = ClipFactory::clipWithoutVmk(media, 0)->getVmkPath(QString());
    auto const bytes = [&sidecar] {
        QFile in(sidecar);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    };
    ASSERT_NO_FATAL_FAILURE(sidecarNaming(media, show));
    QByteArray const written = bytes();
    ASSERT_TRUE(written.contains(QStringLiteral("lut_path=\"%1\"").arg(show).toUtf8()));
    QString const copy = QFileInfo(media).dir().filePath(QStringLiteral("ce.cube"));
    {
        WiredWindow w;
        ASSERT_TRUE(w.startShownActive());
        ASSERT_NO_FATAL_FAILURE(openFromFileBrowser(w, media));
        ShownPictures shown(*w.viewer);
        QImage const before = shown.settledAfter([&] { w.viewer->view()->refreshDisplay(); });
        ASSERT_FALSE(before.isNull());
        writeAs(show, kSwapCube, 10);
        ASSERT_FALSE(shown.settledAfter([] {}, before).isNull()) << "the revised LUT was not shown";
        // The quit writes whatever the autosave holds queued.
        w.window->close();
        QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit");
    }
    EXPECT_EQ(bytes(), written);
    EXPECT_FALSE(QFileInfo::exists(copy)) << copy.toStdString();
}

// A clip whose sidecar names a creative LUT in a LUT library, opened from the file browser and graded (its
// sidecar then names a copy of the LUT beside the clip), put in the bin, and another clip opened in its
// place. The library's file is then revised, and the bin exported with File > Export... while the other
// clip is shown: the export renders the revised table, and so does VOLTrun in a process of its own from the
// clip's sidecar once the session has quit. The two give the same frames, each the revised table applied by
// ffmpeg to the clip rendered with its creative LUT switched off.
TEST_F(MainWindowLutFilesTest,
       ACreativeLutRevisedWhileItsClipIsOnlyExportedIsWhatVoltrunRendersFromItsSidecar)
{
    // Named as Pellix Pro is, so that its presets are where VOLTrun looks.
    ScopedApplicationIdentity const named(QStringLiteral("zarn"), QStringLiteral("Pellix"));
    constexpr int kFrames = 4;
    // Each channel turned over: far from the half-red table, and exact under any interpolation.
    constexpr char kInvertCube[] = "LUT_3D_SIZE 2\n1 1 1\n0 1 1\n1 0 1\n0 0 1\n1 1 0\n0 1 0\n1 0 0\n0 0 0\n";
    QString const media = QString::fromStdString(pellix::test::makeK7QClip(
        folder(QStringLiteral("exported")).toStdString(), pellix::test::tinySpec(), kFrames));
    QString const other = rawClip(QStringLiteral("shown"));
    QString const luts = folder(QStringLiteral("luts"));
    QString const show = luts + QStringLiteral("/ce.cube");
    QString const before = luts + QStringLiteral("/before.cube");
    writeAs(show, kHalfRedCube, 0);
    writeAs(before, kHalfRedCube, 0);
    ASSERT_NO_FATAL_FAILURE(sidecarNaming(media, show));
    QString const sidecar = ClipFactory::clipWithoutVmk(media, 0)->getVmkPath(QString());

    // A log picture in the look's own gamut, the creative table's output as it is, at the clip's size.
    QString const presetName = QStringLiteral("Revised LUT TIFF");
    QString const windowOut = folder(QStringLiteral("out/window"));
    auto const preset = boost::make_shared<ExportPreset>();
    preset->name = presetName;
    preset->outputFolderSelMode = 1;
    preset->outputFolder = windowOut;
    auto const format = boost::make_shared<ExportFormat>();
    format->formatType = ExportFormat::TIFF;
    format->pixelType = unsigned(ZarnImage::RGB16I);
    format->useClipResolution = true;
    format->imagePipeline = preset->imagePipeline = QStringLiteral("Full");
    for (OutputTransformSettings* transform : {&format->outputTransform, &preset->outputTransform}) {
        transform->setColorSpace(ClipLookTypes::ColorSpaceZarnWideGamutRGB);
        transform->setGamma(ClipLookTypes::GammaLogM4P);
    }
    preset->formats.append(format);

    {
        auto w = std::make_unique<WiredWindow>();
        ASSERT_TRUE(w->startShownActive());
        ASSERT_NO_FATAL_FAILURE(openFromFileBrowser(*w, media));
        Clipptr_t const graded = w->viewer->getCurrentClip();
        ASSERT_NO_FATAL_FAILURE(typeInto(*w, ColorCorrectionWidget::Kelvin, 4300.0,
                                         [](ClipLookSettings& look) { return double(look.Kelvin().get()); }));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return textOf(sidecar).contains(QStringLiteral("lut_path=\"ce.cube\"")); }, 60000))
            << textOf(sidecar).toStdString();

        // Another value typed, and the field left by a click on the clip's row in the file browser, which
        // commits it: once its save is in, nothing of the clip waits to be saved.
        QWidget* const kelvin =
            (*w)->findChild<ColorCorrectionWidget*>()->control(ColorCorrectionWidget::Kelvin)->getSpinBox();
        QLineEdit* const edit = kelvin->findChild<QLineEdit*>();
        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->rect().center());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("4400"));
        FileBrowserTableView* table = nullptr;
        QRect cell;
        ASSERT_NO_FATAL_FAILURE(showInFileBrowser(*w, media, table, cell));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        // Where the click puts the focus.
        table->setFocus(Qt::MouseFocusReason);
        ASSERT_NE(QApplication::focusWidget(), kelvin);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return textOf(sidecar).contains(QStringLiteral("<kelvin type=\"float\" value=\"4400")); },
            60000))
            << textOf(sidecar).toStdString();
        ASSERT_TRUE(textOf(sidecar).contains(QStringLiteral("lut_path=\"ce.cube\"")))
            << textOf(sidecar).toStdString();

        // Add to Current Bin from the row's menu; then the other clip opened.
        FileBrowser* const browser = (*w)->getBrowserView()->getFileBrowserWidget()->currentBrowser();
        ASSERT_EQ(browser->getSelectedLazyClips().size(), 1);
        QAction* add = nullptr;
        for (QAction* action : browser->findChild<FileBrowserContextMenu*>()->findChildren<QAction*>())
            if (action->text() == QLatin1String("Add to Current Bin"))
                add = action;
        ASSERT_NE(add, nullptr);
        add->trigger();
        BinBrowser* const bin = (*w)->getBrowserView()->getBinBrowserWidget()->getActiveBin();
        ASSERT_NE(bin, nullptr);
        // The bin's row of the clip holds the clip graded, not one read again from its file.
        auto const held = [&] {
            BinTreeModel* const model = bin->getModel();
            for (int r = 0; r < model->rowCount(bin->getRootIndex()); ++r) {
                auto const item = model->getItemPtr(model->index(r, 0, bin->getRootIndex()));
                if (item && QFileInfo(item->getPath()) == QFileInfo(media))
                    return item->getClip() == graded;
            }
            return false;
        };
        ASSERT_TRUE(QTest::qWaitFor(held, 20000)) << "the bin does not hold the graded clip";
        ASSERT_NO_FATAL_FAILURE(openFromFileBrowser(*w, other));

        writeAs(show, kInvertCube, 10);
        ASSERT_TRUE(textOf(sidecar).contains(QStringLiteral("lut_path=\"ce.cube\"")))
            << "the sidecar was saved before the export";

        // The preset as the preset dialog adds it, chosen in the tree; then File > Export..., the bin's
        // clips chosen above the tabs, Export.
        ExportToolWidget* const tool = Access::exportView(*w->window)->getExportToolWidget();
        QModelIndex const made = tool->addNewPreset(preset);
        ASSERT_TRUE(made.isValid());
        tool->setCurrentPreset(made);
        BatchListModel* const jobs = Access::exportView(*w->window)->getBatchMonitorWidget()->model();
        int const row = jobs->rowCount();
        {
            pellix::test::ModalScript script;
            script.then([](QWidget* widget) {
                auto* const dialog = qobject_cast<SelectExporterDialog*>(widget);
                if (!dialog)
                    return false;
                auto* const top = dialog->findChild<ExportDialogTopWidget*>();
                EXPECT_NE(top, nullptr);
                for (int entry = 0; top && entry < top->sourceBox()->count(); ++entry)
                    if (top->sourceBox()->itemData(entry).toInt() == ExportPresetController::BinAllClips)
                        top->sourceBox()->setCurrentIndex(entry);
                EXPECT_TRUE(top && top->currentTarget() == ExportPresetController::BinAllClips);
                EXPECT_EQ(top ? top->presetBox()->currentText() : QString(),
                          QStringLiteral("Revised LUT TIFF"));
                QAbstractButton* const button = pellix::test::findButton(dialog, QStringLiteral("Export"));
                EXPECT_NE(button, nullptr);
                if (button)
                    QTimer::singleShot(0, button, &QAbstractButton::click);
                return true;
            });
            w->menu()->exportAction->trigger();
            ASSERT_TRUE(QTest::qWaitFor([&] { return script.done(); }, 60000));
            EXPECT_TRUE(script.unexpected().empty());
        }
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return jobs->rowCount() > row &&
                       jobs->getSelectedBatchJobStatus(jobs->index(row, 0)) >= BatchJob::Aborted;
            },
            120000));
        EXPECT_EQ(jobs->data(jobs->index(row, 7)).toString(), QStringLiteral("Finished"))
            << jobs->getBatchJobDescription(row).toStdString();
        EXPECT_TRUE(QFileInfo(w->viewer->getCurrentClip()->path()) == QFileInfo(other)) << "not shown";
        // Kept by the sidecar while the session runs, for a render or another program reading it now.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return textOf(sidecar).contains(QStringLiteral("lut_path=\"%1\"").arg(show)); }, 60000))
            << textOf(sidecar).toStdString();
        // The bin is the project's, left unsaved.
        quit(w, true);
    }
    EXPECT_TRUE(textOf(sidecar).contains(QStringLiteral("lut_path=\"%1\"").arg(show)))
        << textOf(sidecar).toStdString();

    int windowFrames = 0;
    QString const windowFolder = framesFolder(windowOut, &windowFrames);
    ASSERT_EQ(windowFrames, kFrames);
    QString const rendered = folder(QStringLiteral("out/voltrun"));
    QString const failed = voltrun(presetName, media, rendered, kFrames - 1);
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    int renderedFrames = 0;
    QString const renderedFolder = framesFolder(rendered, &renderedFrames);
    ASSERT_EQ(renderedFrames, kFrames);
    QStringList const digests = pellix::test::ffmpegFrameDigests(windowFolder + QStringLiteral("/*.tif"));
    EXPECT_EQ(digests.size(), kFrames);
    EXPECT_EQ(pellix::test::ffmpegFrameDigests(renderedFolder + QStringLiteral("/*.tif")), digests);

    // The clip's look with its creative LUT switched off, rendered the same way.
    QString const plateLook = folder(QStringLiteral("looks")) + QStringLiteral("/plate.VMK");
    {
        QString text = textOf(sidecar);
        ASSERT_TRUE(text.contains(QStringLiteral("lut_enabled=\"true\"")));
        text.replace(QStringLiteral("lut_enabled=\"true\""), QStringLiteral("lut_enabled=\"false\""));
        QFile out(plateLook);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
    }
    QString const plate = folder(QStringLiteral("out/plate"));
    QString const plateFailed = voltrun(presetName, media, plate, kFrames - 1, plateLook);
    ASSERT_TRUE(plateFailed.isEmpty()) << plateFailed.toStdString();
    int plateFrames = 0;
    QString const plateFolder = framesFolder(plate, &plateFrames);
    ASSERT_EQ(plateFrames, kFrames);
    QStringList const plates =
        QDir(plateFolder).entryList({QStringLiteral("*.tif")}, QDir::Files, QDir::Name);
    QStringList const exported =
        QDir(windowFolder).entryList({QStringLiteral("*.tif")}, QDir::Files, QDir::Name);
    ASSERT_EQ(plates.size(), exported.size());
    for (int i = 0; i < plates.size(); ++i) {
        SCOPED_TRACE(exported.at(i).toStdString());
        QString const platePath = QDir(plateFolder).filePath(plates.at(i));
        std::vector<float> const frame =
            pellix::test::ffmpegFrameSamples(QDir(windowFolder).filePath(exported.at(i)));
        std::vector<float> const revised =
            pellix::test::ffmpegFrameSamples(platePath, QStringLiteral("lut3d=file=") + show);
        std::vector<float> const old =
            pellix::test::ffmpegFrameSamples(platePath, QStringLiteral("lut3d=file=") + before);
        // 16-bit frames of an affine table: what remains is the rounding of the two renders.
        EXPECT_LT(pellix::test::sampleDifference(frame, revised).worst, 2e-3);
        EXPECT_GT(pellix::test::sampleDifference(frame, old).worst, 0.1) << "the tables look alike";
    }
}

// A clip whose sidecar names a creative LUT in a LUT library, opened from the file browser; another program
// then writes the sidecar anew (4123.77 K, the same LUT) and a tint is typed here. Keep and Take In keeps
// that program's file and puts no copy of the LUT beside the clip. A click into the Kelvin field, which
// shows 4124, and out into Tint with Tab writes nothing over the kept file either.
TEST_F(MainWindowLutFilesTest, KeepAndTakeInOfASidecarNamingACreativeLutLeavesNothingBesideTheClip)
{
    QString const media = rawClip(QStringLiteral("taken"));
    QString const show = folder(QStringLiteral("luts")) + QStringLiteral("/ce.cube");
    writeAs(show, kHalfRedCube, 0);
    ASSERT_NO_FATAL_FAILURE(sidecarNaming(media, show));
    QString const sidecar = ClipFactory::clipWithoutVmk(media, 0)->getVmkPath(QString());
    QString const beside = QFileInfo(media).dir().filePath(QStringLiteral("ce.cube"));
    WiredWindow w;
    ASSERT_TRUE(w.startShownActive());
    ASSERT_NO_FATAL_FAILURE(openFromFileBrowser(w, media));
    Clipptr_t const clip = w.viewer->getCurrentClip();
    ASSERT_TRUE(clip);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Access::colorCorrection(*w.window)->getCurrentClip() == clip; }, 60000));
    ASSERT_FALSE(QFileInfo::exists(beside));

    // The other program's version: its white balance finer than the field shows, renamed into place.
    QByteArray theirs;
    {
        auto const other = ClipFactory::clipWithoutVmk(media, 0);
        other->setAutoSaveEnabled(false);
        auto const look = boost::dynamic_pointer_cast<K7QClipLookSettings>(other->getLookSettings());
        ASSERT_TRUE(look);
        look->setCreativeLutPath(show);
        look->EnableCreativeLUT().set(true);
        look->Kelvin().set(4123.77f);
        QString const next = folder(QStringLiteral("other")) + QStringLiteral("/next.VMK");
        ASSERT_TRUE(other->saveToVmk(next)) << other->getVmkErrorMessage().toStdString();
        theirs = textOf(next).toUtf8();
        ASSERT_TRUE(theirs.contains(QStringLiteral("lut_path=\"%1\"").arg(show).toUtf8()));
        ASSERT_EQ(std::rename(QFile::encodeName(next).constData(), QFile::encodeName(sidecar).constData()),
                  0);
    }
    {
        pellix::test::ModalScript script;
        script.answer(QStringLiteral("Sidecar Changed on Disk"), QStringLiteral("Keep and Take In"));
        ASSERT_NO_FATAL_FAILURE(typeInto(w, ColorCorrectionWidget::Tint, 5.0,
                                         [](ClipLookSettings& look) { return double(look.Tint().get()); }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return script.done(); }, 60000)) << "nothing was asked";
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return qAbs(clip->getLookSettings()->Kelvin().get() - 4123.77f) < 1e-2f; }, 60000));
    EXPECT_EQ(textOf(sidecar).toUtf8(), theirs);
    EXPECT_FALSE(QFileInfo::exists(beside)) << "a copy of the LUT was left beside the clip";

    auto* const colour = w->findChild<ColorCorrectionWidget*>();
    QLineEdit* const kelvin =
        colour->control(ColorCorrectionWidget::Kelvin)->getSpinBox()->findChild<QLineEdit*>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return kelvin->text().startsWith(QStringLiteral("4124")); }, 60000))
        << kelvin->text().toStdString();
    {
        pellix::test::ModalScript none;
        QApplication::setActiveWindow(w.window.get());
        QTest::mouseClick(kelvin, Qt::LeftButton, Qt::NoModifier, kelvin->rect().center());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCoreApplication::processEvents();
        AutoSaveVmkManager::Instance()->onQuit();
    }
    EXPECT_EQ(textOf(sidecar).toUtf8(), theirs);
    EXPECT_FALSE(QFileInfo::exists(beside));
}

// A clip whose sidecar names a creative LUT, shown; another program then leaves the LUT unreadable in each
// way it can: cut to a table that does not read, moved away, replaced by a folder or by a FIFO (a mode that
// forbids reading is no row: the tests run as root, whom no mode keeps out). The grading panel says the LUT
// cannot be read, the viewer shows the clip without it, and File > Export... of the clip in the viewer ends
// "Finished with Error" naming the file, as for a LUT missing when the clip opened. Put back, the LUT is
// read again: the panel names it, the viewer shows it, and the export renders it, as ffmpeg applies the
// table to the clip rendered without it. VOLTrun in a process of its own, from the sidecar, refuses the LUT
// moved away, naming it.
TEST_F(MainWindowLutFilesTest, ACreativeLutThatStopsReadingWhileShownIsNeverRendered)
{
    ScopedApplicationIdentity const named(QStringLiteral("zarn"), QStringLiteral("Pellix"));
    constexpr int kFrames = 2;
    QString const media = QString::fromStdString(pellix::test::makeK7QClip(
        folder(QStringLiteral("lost")).toStdString(), pellix::test::tinySpec(), kFrames));
    QString const show = folder(QStringLiteral("luts")) + QStringLiteral("/show.cube");
    QString const away = show + QStringLiteral(".away");
    writeAs(show, kHalfRedCube, 0);
    ASSERT_NO_FATAL_FAILURE(sidecarNaming(media, show));
    QString const sidecar = ClipFactory::clipWithoutVmk(media, 0)->getVmkPath(QString());

    QString const presetName = QStringLiteral("Lost LUT TIFF");
    auto const preset = boost::make_shared<ExportPreset>();
    preset->name = presetName;
    preset->outputFolderSelMode = 1;
    auto const format = boost::make_shared<ExportFormat>();
    format->formatType = ExportFormat::TIFF;
    format->pixelType = unsigned(ZarnImage::RGB16I);
    format->useClipResolution = true;
    format->imagePipeline = preset->imagePipeline = QStringLiteral("Full");
    for (OutputTransformSettings* transform : {&format->outputTransform, &preset->outputTransform}) {
        transform->setColorSpace(ClipLookTypes::ColorSpaceZarnWideGamutRGB);
        transform->setGamma(ClipLookTypes::GammaLogM4P);
    }
    preset->formats.append(format);

    auto w = std::make_unique<WiredWindow>();
    ASSERT_TRUE(w->startShownActive());
    ASSERT_NO_FATAL_FAILURE(openFromFileBrowser(*w, media));
    ShownPictures shown(*w->viewer);
    QLineEdit* const named_ = (*w)->findChild<CreativeLutWidget*>()->findChild<QLineEdit*>();
    ASSERT_NE(named_, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return named_->text() == QStringLiteral("show"); }, 60000))
        << named_->text().toStdString();
    QImage const withLut = shown.settledAfter([&] { w->viewer->view()->refreshDisplay(); });
    ASSERT_FALSE(withLut.isNull());

    ExportToolWidget* const tool = Access::exportView(*w->window)->getExportToolWidget();
    int turn = 0;
    // File > Export... of the clip in the viewer into a folder of its own: the job's status and description.
    auto const exportShown = [&](QString const& out, QString& status, QString& said) {
        preset->outputFolder = out;
        QModelIndex const made = tool->addNewPreset(preset);
        ASSERT_TRUE(made.isValid());
        tool->setCurrentPreset(made);
        BatchListModel* const jobs = Access::exportView(*w->window)->getBatchMonitorWidget()->model();
        int const row = jobs->rowCount();
        pellix::test::ModalScript script;
        script.then([](QWidget* widget) {
            auto* const dialog = qobject_cast<SelectExporterDialog*>(widget);
            if (!dialog)
                return false;
            auto* const top = dialog->findChild<ExportDialogTopWidget*>();
            for (int entry = 0; top && entry < top->sourceBox()->count(); ++entry)
                if (top->sourceBox()->itemData(entry).toInt() == ExportPresetController::ClipInViewer)
                    top->sourceBox()->setCurrentIndex(entry);
            EXPECT_TRUE(top && top->currentTarget() == ExportPresetController::ClipInViewer);
            QAbstractButton* const button = pellix::test::findButton(dialog, QStringLiteral("Export"));
            if (button)
                QTimer::singleShot(0, button, &QAbstractButton::click);
            return true;
        });
        w->menu()->exportAction->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return script.done(); }, 60000));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return jobs->rowCount() > row &&
                       jobs->getSelectedBatchJobStatus(jobs->index(row, 0)) >= BatchJob::Aborted;
            },
            120000));
        status = jobs->data(jobs->index(row, 7)).toString();
        said = jobs->getBatchJobDescription(row);
    };

    struct Lost
    {
        char const* what;
        std::function<void()> make;
        std::function<void()> undo;
        QString reason;
    } const ways[] = {
        {"cut to a table that does not read", [&] { writeAs(show, "LUT_3D_SIZE 2\n0 0\n", 10 * ++turn); },
         [&] { writeAs(show, kHalfRedCube, 10 * ++turn); }, QStringLiteral("line 2 holds only 2 numbers")},
        {"moved away", [&] { ASSERT_TRUE(QFile::rename(show, away)); },
         [&] { ASSERT_TRUE(QFile::rename(away, show)); }, QStringLiteral("the file does not exist")},
        {"replaced by a folder",
         [&] {
             ASSERT_TRUE(QFile::rename(show, away));
             ASSERT_TRUE(QDir().mkdir(show));
         },
         [&] {
             ASSERT_TRUE(QDir().rmdir(show));
             ASSERT_TRUE(QFile::rename(away, show));
         },
         QStringLiteral("is a folder")},
        {"replaced by a FIFO",
         [&] {
             ASSERT_TRUE(QFile::rename(show, away));
             ASSERT_EQ(::mkfifo(QFile::encodeName(show).constData(), 0600), 0);
         },
         [&] {
             ASSERT_TRUE(QFile::remove(show));
             ASSERT_TRUE(QFile::rename(away, show));
         },
         QStringLiteral("FIFO")},
    };
    QImage withoutLut;
    QString windowFolder;
    for (Lost const& lost : ways) {
        SCOPED_TRACE(lost.what);
        ASSERT_NO_FATAL_FAILURE(lost.make());
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return named_->text().contains(QStringLiteral("cannot be read")); }, 60000))
            << named_->text().toStdString();
        QImage const now = shown.settledAfter([] {}, withLut);
        EXPECT_FALSE(now.isNull()) << "the viewer still shows the old table";
        if (withoutLut.isNull())
            withoutLut = now;
        else
            EXPECT_EQ(now, withoutLut);
        QString status;
        QString said;
        QString const out = folder(QStringLiteral("out/lost%1").arg(&lost - ways));
        ASSERT_NO_FATAL_FAILURE(exportShown(out, status, said));
        EXPECT_EQ(status, QStringLiteral("Finished with Error")) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("its creative LUT %1 cannot be read: ").arg(show)))
            << said.toStdString();
        EXPECT_TRUE(said.contains(lost.reason)) << said.toStdString();
        int frames = 0;
        framesFolder(out, &frames);
        EXPECT_EQ(frames, 0);

        ASSERT_NO_FATAL_FAILURE(lost.undo());
        EXPECT_TRUE(QTest::qWaitFor([&] { return named_->text() == QStringLiteral("show"); }, 60000))
            << named_->text().toStdString();
        EXPECT_TRUE(shown.comesToShow(withLut)) << "put back";
        QString const back = folder(QStringLiteral("out/back%1").arg(&lost - ways));
        ASSERT_NO_FATAL_FAILURE(exportShown(back, status, said));
        EXPECT_EQ(status, QStringLiteral("Finished")) << said.toStdString();
        int backFrames = 0;
        QString const rendered = framesFolder(back, &backFrames);
        EXPECT_EQ(backFrames, kFrames);
        if (windowFolder.isEmpty())
            windowFolder = rendered;
    }

    // Moved away once more and exported: the sidecar the session leaves names the file it cannot read.
    ASSERT_TRUE(QFile::rename(show, away));
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return named_->text().contains(QStringLiteral("cannot be read")); },
                                    60000));
        QString status;
        QString said;
        ASSERT_NO_FATAL_FAILURE(exportShown(folder(QStringLiteral("out/last")), status, said));
        EXPECT_EQ(status, QStringLiteral("Finished with Error")) << said.toStdString();
    }
    quit(w);
    QString const refused = voltrun(presetName, media, folder(QStringLiteral("out/voltrun")), kFrames - 1);
    EXPECT_TRUE(refused.startsWith(QStringLiteral("exit 5: "))) << refused.toStdString();
    EXPECT_TRUE(refused.contains(show)) << refused.toStdString();
    ASSERT_TRUE(QFile::rename(away, show));

    // The table the export applied once it was put back, against ffmpeg's over the clip rendered without it.
    QString const plateLook = folder(QStringLiteral("looks")) + QStringLiteral("/plate.VMK");
    {
        QString text = textOf(sidecar);
        ASSERT_TRUE(text.contains(QStringLiteral("lut_enabled=\"true\""))) << text.toStdString();
        text.replace(QStringLiteral("lut_enabled=\"true\""), QStringLiteral("lut_enabled=\"false\""));
        QFile out(plateLook);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
    }
    QString const plate = folder(QStringLiteral("out/plate"));
    QString const plateFailed = voltrun(presetName, media, plate, kFrames - 1, plateLook);
    ASSERT_TRUE(plateFailed.isEmpty()) << plateFailed.toStdString();
    int plateFrames = 0;
    QString const plateFolder = framesFolder(plate, &plateFrames);
    ASSERT_EQ(plateFrames, kFrames);
    QStringList const plates =
        QDir(plateFolder).entryList({QStringLiteral("*.tif")}, QDir::Files, QDir::Name);
    QStringList const exported =
        QDir(windowFolder).entryList({QStringLiteral("*.tif")}, QDir::Files, QDir::Name);
    ASSERT_EQ(plates.size(), exported.size());
    for (int i = 0; i < plates.size(); ++i) {
        std::vector<float> const frame =
            pellix::test::ffmpegFrameSamples(QDir(windowFolder).filePath(exported.at(i)));
        std::vector<float> const applied = pellix::test::ffmpegFrameSamples(
            QDir(plateFolder).filePath(plates.at(i)), QStringLiteral("lut3d=file=") + show);
        EXPECT_LT(pellix::test::sampleDifference(frame, applied).worst, 2e-3);
    }
}
