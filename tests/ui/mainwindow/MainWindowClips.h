#pragma once
// Clips made for a main-window case, and opening one the way a user does: its folder in the file browser,
// then a double click on its row.
#include "MainWindowFixture.h"
#include "audio/WavFileBuilder.h"
#include "clip/Clip.h"
#include "frames/TovaZarnImage.h"
#include "grading/ColorCorrection.h"
#include "look/ClipLookSettings.h"
#include "support/K7QFixture.h"
#include "support/ModalScript.h"
#include "support/ViewerPicture.h"
#include "ui/viewer/VideoWindow.h"
#include "viewer/render/SceneMetalWidget.h"
#include "viewer/render/VideoQuadMetal.h"

#include "ui/browser/BrowserViewAggregate.h"
#include "ui/browser/FileBrowser.h"
#include "ui/browser/FileBrowserSortTableModel.h"
#include "ui/browser/FileBrowserTableColumns.h"
#include "ui/browser/FileBrowserTableView.h"
#include "ui/browser/FileBrowserWidget.h"
#include "ui/grading/colour/ColorCorrectionWidget.h"
#include "ui/interchange/ImportSettingsDialog.h"
#include "ui/prefs/ZarnTovaPreferencesImportPage.h"
#include "ui/widgets/TovaCorrectionControl.h"
#include "ui/widgets/TovaDoubleSpinBox.h"
#include "ui/widgets/TovaSaveDiscardCancelDialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace mainwindowtest {

using pellix::test::viewerPicture;

// The pictures the viewer is handed of what it shows now, the last one kept. A redraw asked for before a
// change, or one of a step of it, may come after the change on a busy machine, and until a new clip's first
// frame is decoded the viewer redraws what it showed before: a case waits for the picture it reads.
class ShownPictures
{
public:
    explicit ShownPictures(VideoWindow& viewer) : m_viewer(viewer)
    {
        QObject::connect(
            viewer.view(), &SCENE::SceneMetalWidget::frameUpdated, &m_guard,
            [this](SCENE::SceneMetalWidget::TimelinePtr timeline, size_t, int, TOVA::FrameList list, int) {
                unsigned long heading = 0;
                if (timeline != m_viewer.view()->getHeadingTimeline(heading))
                    return;
                if (!list.isEmpty() && list.first().image && list.first().image->isDecodeOk()) {
                    m_last = viewerPicture(*list.first().image);
                    ++m_frames;
                }
            });
    }
    // The first picture handed after `act` that `shows` what it should.
    template <typename Act, typename Shows>
    QImage after(Act&& act, Shows&& shows, char const* what)
    {
        int const before = m_frames;
        act();
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_frames > before && m_last && shows(*m_last); }, 60000))
            << what;
        return m_last.value_or(QImage());
    }
    // The picture for the state `act` leaves: once the precache took every change asked of it, the one
    // two redraws in a row agree on, other than `was` when the state changes the picture.
    template <typename Act>
    QImage settledAfter(Act&& act, QImage const& was = QImage())
    {
        act();
        QImage taken;
        auto const quad = m_viewer.view()->videoQuad();
        bool const settled = QTest::qWaitFor(
            [&] {
                if (!quad->pendingPlaybackChanges().empty() || quad->cacheState() == SCENE::CacheInstantUpdate)
                    return false;
                int const before = m_frames;
                m_viewer.view()->refreshDisplay();
                if (!QTest::qWaitFor([&] { return m_frames > before; }, 60000))
                    return false;
                QImage const now = m_last.value_or(QImage());
                bool const again = !now.isNull() && now == taken && now != was;
                taken = now;
                return again;
            },
            120000);
        EXPECT_TRUE(settled) << "no picture the redraws agree on";
        return taken;
    }
    // Whether the viewer comes to show `expected` by itself.
    bool comesToShow(QImage const& expected)
    {
        return QTest::qWaitFor([&] { return m_last && *m_last == expected; }, 60000);
    }

private:
    VideoWindow& m_viewer;
    QObject m_guard;
    std::optional<QImage> m_last;
    int m_frames = 0;
};

class MainWindowClipsTest : public MainWindowTest
{
protected:
    // Quitting: the window goes, then what the application does when its last window went. Edits left
    // unsaved are discarded when the quit asks about them.
    static void quit(std::unique_ptr<WiredWindow>& w, bool discard = false)
    {
        pellix::test::ModalScript script;
        if (discard)
            script.then([](QWidget* dialog) {
                QAbstractButton* const button =
                    qobject_cast<TovaSaveDiscardCancelDialog*>(dialog)
                        ? pellix::test::findButton(dialog, QStringLiteral("Discard"))
                        : nullptr;
                if (button)
                    button->click();
                return button != nullptr;
            });
        w->window->close();
        w.reset();
        QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit");
        EXPECT_TRUE(script.done()) << "the quit did not ask about the edits";
    }
    QString folder(QString const& name) const
    {
        QString const path = QString::fromStdString(dir.file(name.toStdString()));
        QDir().mkpath(path);
        return path;
    }
    QString rawClip(QString const& where) const
    {
        return QString::fromStdString(
            pellix::test::makeK7QClip(folder(where).toStdString(), pellix::test::tinySpec(), 24));
    }
    // A value typed into a field of the clip settings panel: a click into it, the value, Return. The field's
    // clip has it once the controller took it.
    static void typeInto(WiredWindow& w, ColorCorrectionWidget::Control field, double value,
                         std::function<double(ClipLookSettings&)> const& read)
    {
        auto* const colour = w->findChild<ColorCorrectionWidget*>();
        ASSERT_NE(colour, nullptr);
        TovaCorrectionControl* const control = colour->control(field);
        ASSERT_TRUE(QTest::qWaitFor([control] { return control->getSpinBox()->isVisible(); }, 20000));
        Clipptr_t const clip = Access::colorCorrection(*w.window)->getCurrentClip();
        ASSERT_TRUE(clip);
        QLineEdit* const edit = control->getSpinBox()->findChild<QLineEdit*>();
        QApplication::setActiveWindow(w.window.get());
        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->rect().center());
        QWidget* const keys = QApplication::focusWidget();
        ASSERT_NE(keys, nullptr);
        QTest::keyClick(keys, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(keys, QString::number(value));
        QTest::keyClick(keys, Qt::Key_Return);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return qAbs(read(*clip->getLookSettings()) - value) < 1e-4; }, 60000))
            << read(*clip->getLookSettings());
    }
    // One second of 48 kHz stereo, as a recorder writes it.
    QString wav(QString const& where, QString const& name) const
    {
        QString const path = folder(where) + QLatin1Char('/') + name;
        pellix::test::WavFileBuilder()
            .fmt(1, 2, 48000, 16)
            .data(pellix::test::WavFileBuilder::samples(48000, 2, 2))
            .write(path.toStdString());
        return path;
    }
    // A six-frame clip made in NAME/clips and opened as a user does: File > Open Folder on its folder, then a
    // double click on its row in the file browser.
    void openMadeClip(WiredWindow& w, QString const& name, QString& path)
    {
        QString const clips = folder(name + QStringLiteral("/clips"));
        path = QString::fromStdString(
            pellix::test::makeK7QClip(clips.toStdString(), pellix::test::tinySpec(), 6));
        {
            pellix::test::ModalScript script;
            script.chooseFile(clips);
            w.menu()->openFolderAction->trigger();
            ASSERT_TRUE(script.done());
        }
        openFromFileBrowser(w, path);
    }
    // The settings File > Import... asks first, answered with the timeline as the import's destination.
    static pellix::test::ModalScript::Step importSettingsToTimeline()
    {
        return [](QWidget* settings) {
            auto* const dialog = qobject_cast<ImportSettingsDialog*>(settings);
            if (!dialog)
                return false;
            EXPECT_NE(dialog->page(), nullptr);
            if (dialog->page())
                dialog->page()->destinationBox()->setCurrentIndex(1);
            dialog->accept();
            return true;
        };
    }
    // Opens the clip as a user does: its folder in the file browser, then a double click on its row.
    static void openFromFileBrowser(WiredWindow& w, QString const& path)
    {
        FileBrowserTableView* table = nullptr;
        QRect cell;
        ASSERT_NO_FATAL_FAILURE(showInFileBrowser(w, path, table, cell));
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                Clipptr_t const clip = w.viewer->getCurrentClip();
                return clip && QFileInfo(clip->path()) == QFileInfo(path);
            },
            20000))
            << path.toStdString();
    }
    // The file's folder in the file browser's list view, scrolled to the file's row: the view and the row's
    // name cell in it.
    static void showInFileBrowser(WiredWindow& w, QString const& path, FileBrowserTableView*& table,
                                  QRect& cell)
    {
        FileBrowser* const browser = w->getBrowserView()->getFileBrowserWidget()->currentBrowser();
        ASSERT_NE(browser, nullptr);
        QSignalSpy ended(browser, &FileBrowser::endedFolderLoading);
        browser->setDirectory(QFileInfo(path).absolutePath());
        ASSERT_TRUE(ended.count() > 0 || ended.wait(60000));
        browser->switchToListView();
        table = browser->findChild<FileBrowserTableView*>();
        ASSERT_NE(table, nullptr);
        FileBrowserSortTableModel* const sort = browser->getSortModel();
        QModelIndex name;
        for (int row = 0; row < sort->rowCount() && !name.isValid(); ++row)
            if (QFileInfo(sort->index(row, FileBrowserTableColumns::PathIndex).data().toString()) ==
                QFileInfo(path))
                name = sort->index(row, FileBrowserTableColumns::FilenameIndex);
        ASSERT_TRUE(name.isValid()) << path.toStdString();
        table->scrollTo(name);
        cell = table->visualRect(name);
        ASSERT_TRUE(cell.isValid());
    }
};

} // namespace mainwindowtest
