// A 3D clip made in the window's bin from two cameras' clips, each eye with a look of its own in its sidecar,
// exported from the bin one eye at a time and in the layouts of both: the batch list's jobs end as the
// renders they are, and their frames, read back by ffmpeg, are those our renderer makes of the same pair
// with the same preset.
#include "MainWindowBinPairs.h"
#include "MainWindowClips.h"

#include "clip/kinds/K7QClip.h"
#include "effects/ZarnEffectProperty.h"
#include "effects/ZarnImageEffectStack.h"
#include "export/formats/ExportPresetWriter.h"
#include "export/jobs/BatchListModel.h"
#include "look/ClipLookSettings.h"
#include "sidecar/PresetIndexFile.h"
#include "support/FfmpegSamples.h"
#include "support/FileOpenSink.h"
#include "support/K7QFixture.h"
#include "support/ModalScript.h"
#include "ui/bins/BinBrowserWidget.h"
#include "ui/browser/BrowserViewAggregate.h"
#include "ui/export/batch/BatchListToolWidget.h"
#include "ui/export/dialog/ExportDialogTopWidget.h"
#include "ui/export/dialog/SelectExporterDialog.h"
#include "ui/export/dialog/SelectExporterFormatPage.h"
#include "ui/export/dialog/SelectExporterOptionsPage.h"
#include "ui/export/panel/ExportToolWidget.h"
#include "ui/export/panel/ExportViewAggregate.h"
#include "ui/presets/PresetTreeModel.h"

#include <QComboBox>
#include <QProcess>
#include <QTimer>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace mainwindowtest;
using pellix::test::ModalScript;

// The batch list's columns "Status" and "Details".
int const kStatusColumn = 7;
int const kDetailsColumn = 8;

// How a job of the batch list ended, as its row shows it.
struct Ended
{
    QString status;
    QString details;
};

// A render of our command-line renderer: its exit code and what it said.
struct Rendered
{
    int exitCode = -1;
    QString said;
};

class MainWindowStereoExportTest : public MainWindowClipsTest
{
protected:
    // A camera card's clip of three frames whose own sidecar gives it an exposure and, when `lut` is given, a
    // 3D LUT effect on that file: the path of its first file.
    QString eyeClip(unsigned card, float exposure, QString const& lut = QString()) const
    {
        k7q::ClipSpec spec = pellix::test::tinySpec();
        spec.clip = card;
        auto const clip = boost::make_shared<TOVA::K7QClip>(QString::fromStdString(
            pellix::test::makeK7QClip(folder(QStringLiteral("card%1").arg(card)).toStdString(), spec, 3)));
        EXPECT_TRUE(clip->is_loaded());
        clip->getLookSettings()->ExposureCompensation().set(exposure);
        if (!lut.isEmpty()) {
            for (auto const& effect : clip->getLookSettings()->getEffectStack()->getEffects()) {
                if (effect->getClassID().toStdString() != "com.zarn.effect.lut3d")
                    continue;
                for (auto const& property : effect->getProperties())
                    if (property->getKeyName() == QLatin1String("lut_path"))
                        property->setValue(lut);
                effect->setEnabled(true);
            }
        }
        EXPECT_TRUE(clip->saveToVmk()) << clip->getVmkErrorMessage().toStdString();
        return clip->path();
    }

    // The eyes' files added to the window's bin (each read with its sidecar) and made one 3D clip, which is
    // then selected alone: the pair.
    static boost::shared_ptr<TOVA::Clip3d> pairInBin(WiredWindow& w, QStringList const& eyes)
    {
        BinBrowserWidget* const bins = w->getBrowserView()->getBinBrowserWidget();
        bins->addClipsToActiveBin(eyes);
        BinBrowser* const bin = bins->getActiveBin();
        EXPECT_TRUE(
            pellix::test::processUntil([&] { return clipRows(*bin, false).size() == eyes.size(); }, 60000));
        return make3dClipOfBothEyes(*bin);
    }

    static BatchListModel* jobs(WiredWindow& w)
    {
        return Access::exportView(*w.window)->getBatchMonitorWidget()->model();
    }

    // The jobs from `first` on, once each has ended, as their rows show them.
    static std::vector<Ended> endedFrom(WiredWindow& w, int first)
    {
        BatchListModel* const list = jobs(w);
        std::vector<Ended> ended;
        EXPECT_TRUE(pellix::test::processUntil(
            [&] {
                for (int row = first; row < list->rowCount(); ++row)
                    if (list->getSelectedBatchJobStatus(list->index(row, 0)) < BatchJob::Aborted)
                        return false;
                return list->rowCount() > first;
            },
            240000))
            << "no job, or a job that did not end";
        for (int row = first; row < list->rowCount(); ++row)
            ended.push_back({list->data(list->index(row, kStatusColumn)).toString(),
                             list->data(list->index(row, kDetailsColumn)).toString()});
        return ended;
    }

    // File > Export of the bin's selection as DPX at the clip's size in the 3D mode, the file dialog answered
    // with OUT/pair: how the jobs it queued ended.
    static std::vector<Ended> exportSelection(WiredWindow& w, int mode, QString const& out)
    {
        int const before = jobs(w)->rowCount();
        ModalScript script;
        script.then([mode](QWidget* widget) {
            auto* dialog = qobject_cast<SelectExporterDialog*>(widget);
            if (!dialog)
                return false;
            auto* top = qobject_cast<ExportDialogTopWidget*>(dialog->topWidget());
            EXPECT_NE(top, nullptr);
            if (top)
                top->sourceBox()->setCurrentIndex(
                    top->sourceBox()->findText(QStringLiteral("Bin (1 selected)")));
            SelectExporterFormatPage* const format = dialog->formatPage();
            format->formatBox()->setCurrentIndex(format->formatBox()->findData(int(ExportFormat::DPX)));
            format->resolutionBox()->setCurrentIndex(
                format->resolutionBox()->findText(QStringLiteral("Clip")));
            format->locationBox()->setCurrentIndex(
                format->locationBox()->findText(QStringLiteral("Ask for Output Filename")));
            QComboBox* const stereo = dialog->optionsPage()->mode3dBox();
            stereo->setCurrentIndex(stereo->findData(mode));
            EXPECT_GE(stereo->currentIndex(), 0) << mode;
            QAbstractButton* const exportButton = pellix::test::findButton(dialog, QStringLiteral("Export"));
            EXPECT_NE(exportButton, nullptr);
            if (exportButton)
                QTimer::singleShot(0, exportButton, &QAbstractButton::click);
            return true;
        });
        script.chooseFile(out + QStringLiteral("/pair"));
        w.menu()->exportAction->trigger();
        EXPECT_TRUE(pellix::test::processUntil([&] { return script.done(); }, 60000));
        EXPECT_TRUE(script.unexpected().empty());
        return endedFrom(w, before);
    }

    // Our renderer's render of the clip, or of the pair of the eyes, with the stored preset.
    Rendered voltrun(QString const& preset, QStringList const& eyes, QString const& out) const
    {
        // The renderer looks for the program's presets in its settings folder, which the window keeps here
        // under this test program's name.
        QString const program = QString::fromStdString(dir.file("data")) + QStringLiteral("/zarn/Pellix");
        if (!QFileInfo(program).isSymLink()) {
            QDir().mkpath(QFileInfo(program).absolutePath());
            EXPECT_TRUE(QFile::link(ZarnApplication::appSettingsPath(), program));
        }
        QStringList args{QStringLiteral("--exportPreset"), preset};
        args << (eyes.size() == 2 ? QStringLiteral("--i3d") : QStringLiteral("--i")) << eyes;
        args << QStringLiteral("--outDir") << out << QStringLiteral("-s") << QStringLiteral("0")
             << QStringLiteral("-e") << QStringLiteral("2");
        QProcess run;
        run.start(QStringLiteral(TEST_PROGRAM_FOLDER) + QStringLiteral("/VOLTrun"), args);
        Rendered rendered;
        if (!run.waitForFinished(600000))
            return rendered;
        rendered.exitCode = run.exitCode();
        rendered.said = QString::fromLocal8Bit(run.readAllStandardError());
        return rendered;
    }

    static QStringList digests(QString const& out)
    {
        return pellix::test::ffmpegFrameDigests(out + QStringLiteral("/*.dpx"));
    }

    QString const lut = QString::fromStdString(dir.path()) + QStringLiteral("/luts/gone.cube");
};

// Left Eye Only and Right Eye Only from the bin: each job finishes with that eye's frames in its own look,
// the frames our renderer makes of the pair with the same preset, and of that eye's clip alone.
TEST_F(MainWindowStereoExportTest, EachEyeAloneRendersWithItsOwnLookAsTheRendererDoes)
{
    QStringList const eyes{eyeClip(1, -1.5f), eyeClip(2, 1.0f)};
    WiredWindow w;
    w.start();
    w->show();
    ASSERT_TRUE(pairInBin(w, eyes));
    QStringList alone[2];
    for (int const mode : {Export3dLeftEyeOnly, Export3dRightEyeOnly}) {
        bool const right = mode == Export3dRightEyeOnly;
        SCOPED_TRACE(right ? "right eye only" : "left eye only");
        QString const out = folder(QStringLiteral("window%1").arg(mode));
        std::vector<Ended> const ended = exportSelection(w, mode, out);
        ASSERT_EQ(ended.size(), 1u);
        EXPECT_EQ(ended.front().status, QStringLiteral("Finished")) << ended.front().details.toStdString();
        alone[right] = digests(out);
        EXPECT_EQ(alone[right].size(), 3);

        // The preset the dialog stored, as the renderer finds it.
        QString const pair = folder(QStringLiteral("voltrun%1").arg(mode));
        Rendered const rendered = voltrun(QStringLiteral("Unnamed Preset"), eyes, pair);
        EXPECT_EQ(rendered.exitCode, 0) << rendered.said.right(2000).toStdString();
        EXPECT_EQ(digests(pair), alone[right]);
        QString const clip = folder(QStringLiteral("clip%1").arg(mode));
        EXPECT_EQ(voltrun(QStringLiteral("Unnamed Preset"), {eyes[right]}, clip).exitCode, 0);
        EXPECT_EQ(digests(clip), alone[right]);
    }
    // Each eye's own look: the two differ.
    EXPECT_NE(alone[0], alone[1]);
}

// Beside a right eye whose own look names a 3D LUT that is gone, a render that leaves the right eye out
// finishes with the left eye's frames, and every render that takes it ends "Finished with Error" before any
// frame, naming the eye, the file and why, as our renderer ends.
TEST_F(MainWindowStereoExportTest, ARightEyeWhoseLutCannotBeReadEndsOnlyTheRendersThatTakeIt)
{
    QStringList const eyes{eyeClip(1, -1.5f), eyeClip(2, 1.0f, lut)};
    WiredWindow w;
    w.start();
    w->show();
    boost::shared_ptr<TOVA::Clip3d> const pair = pairInBin(w, eyes);
    ASSERT_TRUE(pair);
    QString const fault = QStringLiteral("the look of the right eye %1 of %2 cannot be applied: its 3D LUT "
                                         "effect %3 cannot be read: the file does not exist")
                              .arg(pair->getRightClip()->base_name(), pair->base_name(), lut);
    struct Case
    {
        int mode;
        // The jobs it queues, and whether it takes the right eye.
        unsigned jobs;
        bool takesRight;
    } const cases[] = {
        {Export3dLeftEyeOnly, 1, false}, {Export3dDisabled, 1, false},       {Export3dRightEyeOnly, 1, true},
        {Export3dSideBySide, 1, true},   {Export3dAnaglyphRedCyan, 1, true}, {Export3dSeparateEyes, 2, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.mode);
        QString const out = folder(QStringLiteral("window%1").arg(c.mode));
        std::vector<Ended> const ended = exportSelection(w, c.mode, out);
        ASSERT_EQ(ended.size(), c.jobs);
        QString const renders = folder(QStringLiteral("voltrun%1").arg(c.mode));
        Rendered const rendered = voltrun(QStringLiteral("Unnamed Preset"), eyes, renders);
        if (!c.takesRight) {
            QString const alone = folder(QStringLiteral("leftAlone%1").arg(c.mode));
            EXPECT_EQ(voltrun(QStringLiteral("Unnamed Preset"), {eyes[0]}, alone).exitCode, 0);
            QStringList const left = digests(alone);
            EXPECT_EQ(left.size(), 3);
            EXPECT_EQ(ended.front().status, QStringLiteral("Finished"))
                << ended.front().details.toStdString();
            EXPECT_EQ(digests(out), left);
            EXPECT_EQ(rendered.exitCode, 0) << rendered.said.right(2000).toStdString();
            EXPECT_EQ(digests(renders), left);
            continue;
        }
        for (Ended const& job : ended) {
            EXPECT_EQ(job.status, QStringLiteral("Finished with Error"));
            EXPECT_EQ(job.details, fault);
        }
        EXPECT_TRUE(QDir(out).entryList(QDir::Files).isEmpty())
            << QDir(out).entryList().join(' ').toStdString();
        EXPECT_EQ(rendered.exitCode, 5) << rendered.said.right(2000).toStdString();
        EXPECT_TRUE(rendered.said.contains(QStringLiteral("VOLTrun: ") + fault))
            << rendered.said.right(2000).toStdString();
    }
}

// A preset that gives no size of its own, stored as our renderer's presets are, exported with the export
// panel's Export button for the bin's selected pair, Left Eye Only: the job renders at the clip's size, with
// the frames the renderer makes of the pair with that preset.
TEST_F(MainWindowStereoExportTest, APresetThatLeavesTheSizeToTheClipRendersOneEyeAsTheRendererDoes)
{
    QStringList const eyes{eyeClip(1, -1.5f), eyeClip(2, 1.0f)};
    QString const out = folder(QStringLiteral("panel"));
    {
        auto preset = boost::make_shared<ExportPreset>();
        preset->name = QStringLiteral("Left eye at its size");
        preset->outputFolderSelMode = 1;
        preset->outputFolder = out;
        auto format = boost::make_shared<ExportFormat>();
        format->formatType = ExportFormat::DPX;
        format->export3dMode = Export3dLeftEyeOnly;
        preset->formats.append(format);
        QString const tree = ZarnApplication::appSettingsPath() + QStringLiteral("/Presets/ExportPresets");
        QDir().mkpath(tree);
        ExportPresetWriter writer(tree + QStringLiteral("/preset0"));
        writer.addPresets({preset});
        ASSERT_TRUE(writer.save());
        PresetIndexFile::insertChild(
            tree, -1, QStringLiteral("preset0"),
            {{QStringLiteral("type"), QStringLiteral("preset")}, {QStringLiteral("name"), preset->name}});
    }
    WiredWindow w;
    w.start();
    w->show();
    ASSERT_TRUE(pairInBin(w, eyes));
    ExportToolWidget* const panel = Access::exportView(*w.window)->getExportToolWidget();
    PresetTreeModel* const presets = panel->getModel();
    QModelIndex stored;
    std::function<void(QModelIndex const&)> const find = [&](QModelIndex const& parent) {
        for (int row = 0; row < presets->rowCount(parent); ++row) {
            QModelIndex const index = presets->index(row, 0, parent);
            if (presets->data(index).toString() == QLatin1String("Left eye at its size"))
                stored = index;
            find(index);
        }
    };
    find(QModelIndex());
    ASSERT_TRUE(stored.isValid());
    panel->setCurrentPreset(stored);
    // The target chooser beside the button, as the user picks it.
    QComboBox* targets = nullptr;
    for (QComboBox* box : panel->findChildren<QComboBox*>())
        if (box->findText(ExportToolWidget::targetText(2)) >= 0)
            targets = box;
    ASSERT_NE(targets, nullptr);
    targets->setCurrentIndex(targets->findText(ExportToolWidget::targetText(2)));
    emit targets->activated(targets->currentIndex());
    QAbstractButton* exportButton = nullptr;
    for (QAbstractButton* button : panel->findChildren<QAbstractButton*>())
        if (button->text() == QLatin1String("Export"))
            exportButton = button;
    ASSERT_NE(exportButton, nullptr);
    ASSERT_TRUE(exportButton->isEnabled());
    exportButton->click();
    std::vector<Ended> const ended = endedFrom(w, 0);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended.front().status, QStringLiteral("Finished")) << ended.front().details.toStdString();
    QStringList const written = QDir(out).entryList({QStringLiteral("*.dpx")}, QDir::Files, QDir::Name);
    ASSERT_EQ(written.size(), 3);
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                 QStringLiteral("stream=width,height"), QStringLiteral("-of"), QStringLiteral("csv=p=0"),
                 out + QLatin1Char('/') + written.first()});
    ASSERT_TRUE(probe.waitForFinished(600000));
    EXPECT_EQ(QString::fromUtf8(probe.readAllStandardOutput()).trimmed(), QStringLiteral("64,32"));

    QString const renders = folder(QStringLiteral("voltrun"));
    Rendered const rendered = voltrun(QStringLiteral("Left eye at its size"), eyes, renders);
    EXPECT_EQ(rendered.exitCode, 0) << rendered.said.right(2000).toStdString();
    EXPECT_EQ(digests(renders), digests(out));
}

} // namespace
