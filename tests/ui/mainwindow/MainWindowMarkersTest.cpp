// Markers a user sets in the real window: a clip opened from the file browser keeps the marker added with
// the Marker Table's + in its sidecar, the viewer's slider shows the markers of the clip on screen only, and
// a digit with a modifier over the viewer is a look memory key, not a rating.
#include "MainWindowClips.h"

#include "clip/Clip.h"
#include "clip/ClipFactory.h"
#include "clip/K7QMarker.h"
#include "look/ClipLookSettings.h"
#include "sidecar/VmkLookPresetSidecar.h"
#include "ui/app/PlxApplication.h"
#include "ui/browser/BrowserViewAggregate.h"
#include "ui/browser/FileBrowser.h"
#include "ui/browser/FileBrowserSortTableModel.h"
#include "ui/browser/FileBrowserTableColumns.h"
#include "ui/browser/FileBrowserTableView.h"
#include "ui/browser/FileBrowserWidget.h"
#include "ui/grading/colour/ColorCorrectionWidget.h"
#include "ui/tools/markers/MarkerListModel.h"
#include "ui/tools/markers/MarkerWidget.h"
#include "ui/widgets/TovaCorrectionControl.h"
#include "ui/widgets/TovaDoubleSpinBox.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/model/VideoSlider.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QHelpEvent>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QToolTip>
#include <QUndoGroup>

#include <gtest/gtest.h>

namespace mainwindowtest {
namespace {

class MainWindowMarkersTest : public MainWindowClipsTest
{
protected:
    // A sidecar beside the clip holding one marker named `marker` at `frame`, as an earlier session left it.
    static void sidecarWithMarker(QString const& path, QString const& marker, long frame)
    {
        boost::shared_ptr<TOVA::Clip> const clip = ClipFactory::clip(path, 0);
        ASSERT_TRUE(clip && clip->is_loaded()) << path.toStdString();
        clip->setAutoSaveEnabled(false);
        clip->addMarker(MarkerFactory::makeMarker(frame, 0, marker, QString(), QString()));
        ASSERT_TRUE(clip->saveToVmk()) << clip->getVmkErrorMessage().toStdString();
    }

    // The names of the markers a fresh load of the clip reads from its sidecar. The clip is loaded outside
    // the autosave, which would otherwise count the load as a change and restart its countdown.
    static QStringList savedMarkers(QString const& path)
    {
        QStringList names;
        boost::shared_ptr<TOVA::Clip> const clip = ClipFactory::clipWithoutVmk(path, 0);
        if (!clip)
            return {QStringLiteral("<no clip>")};
        clip->setAutoSaveEnabled(false);
        if (QFileInfo::exists(TOVA::Clip::getVmkPathForClip(path, TOVA::Clip::MasterVMKPath())) &&
            !clip->loadVmk())
            return {QStringLiteral("<unreadable sidecar>")};
        for (boost::shared_ptr<K7QMarker> const& marker : clip->getMarkers())
            if (marker && marker->getName().startsWith(QLatin1String("Marker")))
                names << marker->getName();
        return names;
    }

    static TovaPushButton* plusOf(MarkerWidget* markers)
    {
        for (TovaPushButton* button : markers->findChildren<TovaPushButton*>())
            if (button->text() == QLatin1String("+"))
                return button;
        return nullptr;
    }

    // The tool tip a hover over the slider's first frame brings up; the sentinel when no marker is there.
    static QString sliderTipAtStart(VideoSlider* slider)
    {
        QCoreApplication::processEvents();
        int const x = QStyle::sliderPositionFromValue(slider->minimum(), slider->maximum(), 0,
                                                      slider->width() - 5, false) +
                      8;
        QPoint const local(x, 5);
        QPoint const global = slider->mapToGlobal(local);
        QToolTip::showText(global, QStringLiteral("sentinel"), slider);
        QHelpEvent help(QEvent::ToolTip, local, global);
        QApplication::sendEvent(slider, &help);
        QString const text = QToolTip::text();
        QToolTip::hideText();
        return text;
    }
};

// A marker added with the Marker Table's + on a clip opened from the file browser is written to the clip's
// sidecar, and undoing it takes it out again: for an audio file and for a raw clip.
TEST_F(MainWindowMarkersTest, AMarkerOnAFileBrowserClipIsKeptInItsSidecarAndUndoTakesItOut)
{
    WiredWindow w;
    w.start();
    w->show();
    auto* const markers = w->findChild<MarkerWidget*>();
    ASSERT_NE(markers, nullptr);
    TovaPushButton* const plus = plusOf(markers);
    ASSERT_NE(plus, nullptr);
    auto* const table = markers->findChild<MarkerListModel*>();
    ASSERT_NE(table, nullptr);
    QUndoGroup* const undo = plxApplication()->getUndoGroup();

    for (QString const& path : {wav("audio", QStringLiteral("take.wav")), rawClip("raw")}) {
        SCOPED_TRACE(path.toStdString());
        openFromFileBrowser(w, path);
        // The table follows the clip shown, which has no marker yet (a marker under the playhead would make
        // + edit it instead).
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                Clipptr_t const listed = table->getViewerClip();
                return listed && QFileInfo(listed->path()) == QFileInfo(path) && plus->isEnabled();
            },
            5000));
        ASSERT_EQ(table->rowCountGeneralMarkers(), 0);
        QTest::mouseClick(plus, Qt::LeftButton);
        EXPECT_EQ(table->rowCountGeneralMarkers(), 1);

        QStringList saved;
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return (saved = savedMarkers(path)) == QStringList{"Marker 01"}; }, 60000))
            << saved.join(',').toStdString();

        undo->undo();
        EXPECT_EQ(table->rowCountGeneralMarkers(), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return (saved = savedMarkers(path)).isEmpty(); }, 60000))
            << saved.join(',').toStdString();
        undo->redo();
        EXPECT_EQ(table->rowCountGeneralMarkers(), 1);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return (saved = savedMarkers(path)) == QStringList{"Marker 01"}; }, 60000))
            << saved.join(',').toStdString();
    }
}

// Opening one clip after another, the slider shows the markers of the clip now shown, not those of the one
// before: with markers then without, without then with, and a raw clip then an audio file.
TEST_F(MainWindowMarkersTest, TheSliderShowsTheMarkersOfTheClipShownOnly)
{
    WiredWindow w;
    w.start();
    w->show();
    VideoSlider* const slider = w.viewer->findChild<VideoSlider*>();
    ASSERT_NE(slider, nullptr);

    QString const markedWav = wav("marked", QStringLiteral("marked.wav"));
    sidecarWithMarker(markedWav, QStringLiteral("Marker Wav"), 0);
    QString const plainWav = wav("plain", QStringLiteral("plain.wav"));
    QString const markedRaw = rawClip("raw");
    sidecarWithMarker(markedRaw, QStringLiteral("Marker Raw"), 0);

    struct Step
    {
        QString path;
        QString tip;
    };
    Step const steps[] = {
        {markedWav, "Name: Marker Wav"}, {plainWav, "sentinel"},          {markedWav, "Name: Marker Wav"},
        {markedRaw, "Name: Marker Raw"}, {plainWav, "sentinel"},          {markedRaw, "Name: Marker Raw"},
        {markedWav, "Name: Marker Wav"}, {markedRaw, "Name: Marker Raw"},
    };
    for (Step const& step : steps) {
        SCOPED_TRACE(step.path.toStdString());
        openFromFileBrowser(w, step.path);
        // The previous clip's markers stayed until the clip was opened again: waiting cannot hide them.
        EXPECT_TRUE(QTest::qWaitFor([&] { return sliderTipAtStart(slider) == step.tip; }, 60000))
            << "the slider shows: " << sliderTipAtStart(slider).toStdString();
    }
}

// With the viewer focused, Alt+1 copies the graded clip's look into memory 1 as the Edit menu says, and
// Ctrl+1 pastes it onto another clip: neither adds a marker. The bare 1 rates the clip with one star.
TEST_F(MainWindowMarkersTest, AltAndADigitCopyTheLookAndOnlyTheBareDigitRates)
{
    // As the program's start-up does: look memories hold their looks as preset documents.
    VmkLookPresetSidecar::install();
    WiredWindow w;
    w.start();
    w->show();
    QApplication::setActiveWindow(w.window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
    auto* const markers = w->findChild<MarkerWidget*>();
    ASSERT_NE(markers, nullptr);
    auto* const table = markers->findChild<MarkerListModel*>();
    ASSERT_NE(table, nullptr);
    auto* const colour = w->findChild<ColorCorrectionWidget*>();
    ASSERT_NE(colour, nullptr);
    TovaDoubleSpinBox* const exposure = colour->control(ColorCorrectionWidget::Exposure)->getSpinBox();

    auto const open = [&](QString const& path) {
        openFromFileBrowser(w, path);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                Clipptr_t const listed = table->getViewerClip();
                return listed && QFileInfo(listed->path()) == QFileInfo(path);
            },
            5000));
    };
    // The key as the user presses it, with the viewer holding the keyboard.
    auto const press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        w.viewer->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        QWidget* const focused = QApplication::focusWidget();
        ASSERT_TRUE(focused && (focused == w.viewer || w.viewer->isAncestorOf(focused)));
        QTest::keyClick(focused, key, modifiers);
        QCoreApplication::processEvents();
    };
    auto const exposureOf = [](Clipptr_t const& clip) {
        return clip ? clip->getLookSettings()->ExposureCompensation().get() : -100.0f;
    };

    QString const graded = rawClip("graded");
    open(graded);
    Clipptr_t const source = w.viewer->getCurrentClip();
    exposure->setValue(1.5);
    exposure->editingFinished();
    ASSERT_TRUE(QTest::qWaitFor([&] { return exposureOf(source) == 1.5f; }, 60000)) << exposureOf(source);
    QSignalSpy ratings(w.viewer, &VideoWindow::addMarkerRequested);
    ASSERT_NO_FATAL_FAILURE(press(Qt::Key_1, Qt::AltModifier));
    EXPECT_EQ(ratings.count(), 0);
    EXPECT_EQ(table->rowCountGeneralMarkers(), 0);
    EXPECT_TRUE(source->getMarkers().isEmpty());

    QString const other = rawClip("other");
    open(other);
    Clipptr_t const target = w.viewer->getCurrentClip();
    ASSERT_NE(target, source);
    ASSERT_NE(exposureOf(target), 1.5f);
    ASSERT_NO_FATAL_FAILURE(press(Qt::Key_1, Qt::ControlModifier));
    EXPECT_TRUE(QTest::qWaitFor([&] { return exposureOf(target) == 1.5f; }, 60000)) << exposureOf(target);
    EXPECT_EQ(ratings.count(), 0);
    EXPECT_TRUE(target->getMarkers().isEmpty());
    EXPECT_TRUE(source->getMarkers().isEmpty());

    ASSERT_NO_FATAL_FAILURE(press(Qt::Key_1, Qt::NoModifier));
    ASSERT_EQ(ratings.count(), 1);
    EXPECT_EQ(ratings.at(0).at(0).toInt(), 1);
    EXPECT_EQ(table->rowCountGeneralMarkers(), 1);
    EXPECT_EQ(exposureOf(target), 1.5f);
}

// A click into either position readout while the clip plays, then digits: the readout takes them and does
// nothing while it cannot be typed into; no digit rates the clip on screen, in memory or in its sidecar.
TEST_F(MainWindowMarkersTest, DigitsTypedIntoAReadoutWhileTheClipPlaysNeverRateIt)
{
    WiredWindow w;
    w.start();
    w->show();
    QApplication::setActiveWindow(w.window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
    QString const path = rawClip("played");
    openFromFileBrowser(w, path);
    Clipptr_t const clip = w.viewer->getCurrentClip();
    ASSERT_TRUE(clip);
    QSignalSpy ratings(w.viewer, &VideoWindow::addMarkerRequested);
    auto* const loop = w.viewer->findChild<QPushButton*>(QStringLiteral("pushButton_loop"));
    auto* const play = w.viewer->findChild<QPushButton*>(QStringLiteral("pushButton_playFwd"));
    ASSERT_TRUE(loop && play);
    if (!loop->isChecked())
        QTest::mouseClick(loop, Qt::LeftButton);
    for (char const* name : {"meta_edit_left", "meta_edit_right"}) {
        SCOPED_TRACE(name);
        auto* const readout = w.viewer->findChild<QLineEdit*>(QString::fromLatin1(name));
        ASSERT_NE(readout, nullptr);
        QTest::mouseClick(play, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return readout->isReadOnly(); }, 60000))
            << "the clip does not play";
        QTest::mouseClick(readout, Qt::LeftButton, Qt::NoModifier, readout->rect().center());
        ASSERT_EQ(QApplication::focusWidget(), readout);
        QTest::keyClicks(readout, QStringLiteral("120"));
        QTest::keyClick(readout, Qt::Key_3, Qt::KeypadModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(ratings.count(), 0) << "a digit typed into the readout rated the clip";
        EXPECT_TRUE(clip->getMarkers().isEmpty());
        // Stopped, the readout takes typing again.
        QTest::mouseClick(play, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !readout->isReadOnly(); }, 60000)) << "the clip still plays";
    }
    EXPECT_TRUE(savedMarkers(path).isEmpty()) << savedMarkers(path).join(',').toStdString();
}

} // namespace
} // namespace mainwindowtest
