// A clip's own sidecar met in the assembled window: one that does not read is named, and an edit of the clip
// asks before anything is written over it (only Overwrite replaces it); one another program rewrites while
// the clip sits in the bin is what the clip holds when it is shown again or put in a job.
#include "MainWindowClips.h"

#include "clip/AutoSaveVmkManager.h"
#include "clip/ClipFactory.h"
#include "export/formats/ExportPreset.h"
#include "export/jobs/BatchListModel.h"
#include "ui/bins/BinBrowser.h"
#include "ui/bins/BinBrowserWidget.h"
#include "ui/bins/model/BinTreeModel.h"
#include "ui/browser/FileBrowserContextMenu.h"
#include "ui/export/batch/BatchListToolWidget.h"
#include "ui/export/dialog/ExportDialogTopWidget.h"
#include "ui/export/dialog/SelectExporterDialog.h"
#include "ui/export/panel/ExportToolWidget.h"
#include "ui/export/panel/ExportViewAggregate.h"
#include "ui/mainwindow/SidecarsChangedOnDisk.h"
#include "ui/widgets/TovaErrorDialog.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace mainwindowtest;

QByteArray bytesOf(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class MainWindowUnreadSidecarTest : public MainWindowClipsTest
{
protected:
    // The text of the window's error box that holds `needle`; empty while none does.
    static QString shownError(WiredWindow& w, QString const& needle)
    {
        TovaNonModalErrorDialog* const box = Access::errorDialog(*w.window);
        if (!box || !box->isVisible())
            return {};
        for (QLabel* label : box->findChildren<QLabel*>())
            if (label->text().contains(needle))
                return label->text();
        return {};
    }
};

enum class Damage
{
    CutShort,
    FloatNotANumber,
    CdlOfFourNumbers,
    RateOverZero,
    SettingTwice,
    FitNoFramingHas
};
enum class Answer
{
    KeepAndTakeIn,
    Overwrite
};

struct Case
{
    char const* name;
    Damage damage;
    Answer answer;
};

} // namespace

// Another program's sidecar beside a clip, at 3200 K, damaged; the clip opened from the file browser and
// graded. The file is named when the clip is shown; the grade's autosave asks, and Keep and Take In leaves
// the file byte for byte (and says the clip could not take it in), while Overwrite writes the grade.
TEST_F(MainWindowUnreadSidecarTest, AnUnreadSidecarIsNamedAndNeverOverwrittenUnasked)
{
    Case const cases[] = {
        {"cut short, kept", Damage::CutShort, Answer::KeepAndTakeIn},
        {"a float that is no number, kept", Damage::FloatNotANumber, Answer::KeepAndTakeIn},
        {"a CDL of four numbers, kept", Damage::CdlOfFourNumbers, Answer::KeepAndTakeIn},
        {"a frame rate over 0, kept", Damage::RateOverZero, Answer::KeepAndTakeIn},
        {"a setting held twice, kept", Damage::SettingTwice, Answer::KeepAndTakeIn},
        {"a fit no framing has, kept", Damage::FitNoFramingHas, Answer::KeepAndTakeIn},
        {"cut short, overwritten", Damage::CutShort, Answer::Overwrite},
    };
    int index = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QString const media = rawClip(QStringLiteral("unread%1").arg(index++));
        QString sidecar;
        {
            auto const other = ClipFactory::clipWithoutVmk(media, 0);
            other->setAutoSaveEnabled(false);
            other->getLookSettings()->Kelvin().set(3200.0f);
            sidecar = other->getVmkPath(QString());
            ASSERT_TRUE(other->saveToVmk(sidecar));
        }
        QByteArray damaged = bytesOf(sidecar);
        if (c.damage == Damage::CutShort) {
            damaged.truncate(damaged.size() / 2);
        } else if (c.damage == Damage::CdlOfFourNumbers) {
            ASSERT_TRUE(damaged.contains("</Slope>")) << damaged.toStdString();
            damaged.replace("</Slope>", " 7</Slope>");
        } else if (c.damage == Damage::RateOverZero) {
            int const at = damaged.indexOf("<frame_rate_override ");
            ASSERT_GE(at, 0) << damaged.toStdString();
            int const from = damaged.indexOf("den=\"", at) + 5;
            damaged.replace(from, damaged.indexOf('"', from) - from, "0");
        } else if (c.damage == Damage::SettingTwice) {
            // The later of two would win unsaid.
            int const at = damaged.indexOf("<kelvin ", damaged.indexOf("<looks2"));
            ASSERT_GE(at, 0) << damaged.toStdString();
            int const end = damaged.indexOf("/>", at) + 2;
            damaged.insert(end, "<kelvin type=\"float\" value=\"5600.00000\"/>");
        } else if (c.damage == Damage::FitNoFramingHas) {
            int const at = damaged.indexOf("<fittype ");
            ASSERT_GE(at, 0) << damaged.toStdString();
            int const from = damaged.indexOf("value=\"", at) + 7;
            damaged.replace(from, damaged.indexOf('"', from) - from, "abc");
        } else {
            // Every look the file holds.
            int found = 0;
            for (int at = damaged.indexOf("<kelvin "); at >= 0; at = damaged.indexOf("<kelvin ", at + 1)) {
                int const from = damaged.indexOf("value=\"", at) + 7;
                damaged.replace(from, damaged.indexOf('"', from) - from, "abc");
                ++found;
            }
            ASSERT_GT(found, 0) << damaged.toStdString();
        }
        {
            QFile out(sidecar);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(out.write(damaged), damaged.size());
        }

        WiredWindow w;
        ASSERT_TRUE(w.startShownActive());
        ASSERT_NO_FATAL_FAILURE(openFromFileBrowser(w, media));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !shownError(w, sidecar).isEmpty(); }, 60000))
            << "the unread sidecar was not named";
        EXPECT_TRUE(shownError(w, sidecar).contains(QStringLiteral("cannot be read")));
        Access::errorDialog(*w.window)->hide();

        auto const tint = [](ClipLookSettings& look) { return double(look.Tint().get()); };
        {
            pellix::test::ModalScript script;
            script.answer(QStringLiteral("Sidecar Changed on Disk"),
                          c.answer == Answer::Overwrite ? QStringLiteral("Overwrite")
                                                        : QStringLiteral("Keep and Take In"));
            if (c.answer == Answer::KeepAndTakeIn)
                script.answer(QStringLiteral("Sidecar Not Read"), QStringLiteral("OK"));
            ASSERT_NO_FATAL_FAILURE(typeInto(w, ColorCorrectionWidget::Tint, 7.0, tint));
            ASSERT_TRUE(QTest::qWaitFor([&] { return script.done(); }, 60000)) << "nothing was asked";
        }
        AutoSaveVmkManager::Instance()->onQuit();
        if (c.answer == Answer::KeepAndTakeIn) {
            EXPECT_EQ(bytesOf(sidecar), damaged);
        } else {
            auto const fresh = ClipFactory::clipWithoutVmk(media, 0);
            fresh->setAutoSaveEnabled(false);
            ASSERT_TRUE(fresh->loadVmk()) << fresh->getVmkErrorMessage().toStdString();
            EXPECT_NEAR(tint(*fresh->getLookSettings()), 7.0, 1e-4);
        }
    }
}

// A clip graded here, its save in, added to the bin and another clip shown in its place; another program
// then rewrites the clip's sidecar at 4100 K. Met again, the clip holds the file as it stands: shown again
// from the file browser, or exported from the bin with File > Export... while the other clip is shown.
TEST_F(MainWindowUnreadSidecarTest, ASidecarRewrittenWhileItsClipSitsInTheBinIsReadWhenMetAgain)
{
    enum class Met
    {
        ShownAgain,
        ExportedFromTheBin
    };
    int index = 0;
    for (Met const met : {Met::ShownAgain, Met::ExportedFromTheBin}) {
        SCOPED_TRACE(met == Met::ShownAgain ? "shown again" : "exported from the bin");
        QString const media = rawClip(QStringLiteral("binned%1").arg(index));
        QString const other = rawClip(QStringLiteral("other%1").arg(index++));
        QString const sidecar = ClipFactory::clipWithoutVmk(media, 0)->getVmkPath(QString());
        auto const kelvin = [](ClipLookSettings& look) { return double(look.Kelvin().get()); };

        WiredWindow w;
        ASSERT_TRUE(w.startShownActive());
        ASSERT_NO_FATAL_FAILURE(openFromFileBrowser(w, media));
        Clipptr_t const graded = w.viewer->getCurrentClip();
        ASSERT_NO_FATAL_FAILURE(typeInto(w, ColorCorrectionWidget::Kelvin, 4300.0, kelvin));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return bytesOf(sidecar).contains("<kelvin type=\"float\" value=\"4300"); }, 60000));
        FileBrowserTableView* table = nullptr;
        QRect cell;
        ASSERT_NO_FATAL_FAILURE(showInFileBrowser(w, media, table, cell));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        FileBrowser* const browser = w->getBrowserView()->getFileBrowserWidget()->currentBrowser();
        QAction* add = nullptr;
        for (QAction* action : browser->findChild<FileBrowserContextMenu*>()->findChildren<QAction*>())
            if (action->text() == QLatin1String("Add to Current Bin"))
                add = action;
        ASSERT_NE(add, nullptr);
        add->trigger();
        ASSERT_NO_FATAL_FAILURE(openFromFileBrowser(w, other));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !AutoSaveVmkManager::Instance()->isSaving(); }, 60000));

        // Another program's version, renamed into place a little later.
        {
            auto const theirs = ClipFactory::clipWithoutVmk(media, 0);
            theirs->setAutoSaveEnabled(false);
            theirs->getLookSettings()->Kelvin().set(4100.0f);
            QString const next = folder(QStringLiteral("theirs%1").arg(index)) + QStringLiteral("/next.VMK");
            ASSERT_TRUE(theirs->saveToVmk(next));
            QFile file(next);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(10),
                                         QFileDevice::FileModificationTime));
            file.close();
            ASSERT_EQ(
                std::rename(QFile::encodeName(next).constData(), QFile::encodeName(sidecar).constData()), 0);
        }

        if (met == Met::ShownAgain) {
            ASSERT_NO_FATAL_FAILURE(openFromFileBrowser(w, media));
            Clipptr_t const shown = w.viewer->getCurrentClip();
            ASSERT_TRUE(shown);
            EXPECT_NEAR(kelvin(*shown->getLookSettings()), 4100.0, 1e-3);
        } else {
            auto const preset = boost::make_shared<ExportPreset>();
            preset->name = QStringLiteral("Rewritten Sidecar TIFF");
            preset->outputFolderSelMode = 1;
            preset->outputFolder = folder(QStringLiteral("out%1").arg(index));
            auto const format = boost::make_shared<ExportFormat>();
            format->formatType = ExportFormat::TIFF;
            format->useClipResolution = true;
            preset->formats.append(format);
            ExportToolWidget* const tool = Access::exportView(*w.window)->getExportToolWidget();
            QModelIndex const made = tool->addNewPreset(preset);
            ASSERT_TRUE(made.isValid());
            tool->setCurrentPreset(made);
            BatchListModel* const jobs = Access::exportView(*w.window)->getBatchMonitorWidget()->model();
            int const row = jobs->rowCount();
            pellix::test::ModalScript script;
            script.then([](QWidget* widget) {
                auto* const dialog = qobject_cast<SelectExporterDialog*>(widget);
                if (!dialog)
                    return false;
                auto* const top = dialog->findChild<ExportDialogTopWidget*>();
                for (int entry = 0; top && entry < top->sourceBox()->count(); ++entry)
                    if (top->sourceBox()->itemData(entry).toInt() == ExportPresetController::BinAllClips)
                        top->sourceBox()->setCurrentIndex(entry);
                if (QAbstractButton* const button =
                        pellix::test::findButton(dialog, QStringLiteral("Export")))
                    QTimer::singleShot(0, button, &QAbstractButton::click);
                return true;
            });
            w.menu()->exportAction->trigger();
            ASSERT_TRUE(QTest::qWaitFor([&] { return script.done(); }, 60000));
            ASSERT_TRUE(QTest::qWaitFor([&] { return jobs->rowCount() > row; }, 60000));
            EXPECT_TRUE(QFileInfo(w.viewer->getCurrentClip()->path()) == QFileInfo(other)) << "not shown";
            // The clip the job was made of holds the file as it now stands.
            EXPECT_NEAR(kelvin(*graded->getLookSettings()), 4100.0, 1e-3);
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return jobs->getSelectedBatchJobStatus(jobs->index(row, 0)) >= BatchJob::Aborted; },
                120000));
        }
        // Nothing of this session went over the other program's file.
        AutoSaveVmkManager::Instance()->onQuit();
        EXPECT_TRUE(bytesOf(sidecar).contains("<kelvin type=\"float\" value=\"4100"));
    }
}

// The question about a sidecar another program changed, answered with a key: Return, like Escape, keeps the
// other program's file.
TEST_F(MainWindowUnreadSidecarTest, AKeyAnsweringTheChangedSidecarQuestionKeepsTheOtherProgramsFile)
{
    for (Qt::Key const key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "Escape");
        pellix::test::ModalScript script;
        script.then([key](QWidget* box) {
            if (box->windowTitle() != QLatin1String("Sidecar Changed on Disk"))
                return false;
            QTimer::singleShot(0, box, [box, key] { QTest::keyClick(box, key); });
            return true;
        });
        EXPECT_FALSE(overwriteSidecarsChangedOnDisk({QStringLiteral("/media/A001.VMK")}));
        EXPECT_TRUE(script.done());
    }
}
