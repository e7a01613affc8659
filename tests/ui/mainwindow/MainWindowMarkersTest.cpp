// Markers a user sets in the real window: a clip opened from the file browser keeps the marker added with
// the Marker Table's + in its sidecar, and the viewer's slider shows the markers of the clip on screen only.
#include "MainWindowClips.h"

#include "clip/Clip.h"
#include "clip/ClipFactory.h"
#include "clip/K7QMarker.h"
#include "ui/app/PlxApplication.h"
#include "ui/browser/BrowserViewAggregate.h"
#include "ui/browser/FileBrowser.h"
#include "ui/browser/FileBrowserSortTableModel.h"
#include "ui/browser/FileBrowserTableColumns.h"
#include "ui/browser/FileBrowserTableView.h"
#include "ui/browser/FileBrowserWidget.h"
#include "ui/tools/markers/MarkerListModel.h"
#include "ui/tools/markers/MarkerWidget.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/model/VideoSlider.h"

#include <QFileInfo>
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
            QTest::qWaitFor([&] { return (saved = savedMarkers(path)) == QStringList{"Marker 01"}; }, 5000))
            << saved.join(',').toStdString();

        undo->undo();
        EXPECT_EQ(table->rowCountGeneralMarkers(), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return (saved = savedMarkers(path)).isEmpty(); }, 5000))
            << saved.join(',').toStdString();
        undo->redo();
        EXPECT_EQ(table->rowCountGeneralMarkers(), 1);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return (saved = savedMarkers(path)) == QStringList{"Marker 01"}; }, 5000))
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
        EXPECT_TRUE(QTest::qWaitFor([&] { return sliderTipAtStart(slider) == step.tip; }, 10000))
            << "the slider shows: " << sliderTipAtStart(slider).toStdString();
    }
}

} // namespace
} // namespace mainwindowtest
