// What the scopes show in the real window: an audio file opened after a raw clip leaves neither the raw
// clip's histogram nor its picked colour in the scopes and in the clip settings panel's readout.
#include "MainWindowClips.h"

#include "ui/tools/scopes/Histogram.h"
#include "ui/tools/scopes/HistogramWidget.h"
#include "viewer/render/SceneMetalWidget.h"

#include <QLabel>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace mainwindowtest {
namespace {

class MainWindowScopesTest : public MainWindowClipsTest
{
protected:
    // The pointer resting on the middle of the viewer's picture, as the user moves it there.
    static void pointAtPictureCentre(WiredWindow& w)
    {
        SCENE::SceneMetalWidget* const scene = w.viewer->view();
        ASSERT_NE(scene, nullptr);
        QPointF const centre(scene->width() / 2.0, scene->height() / 2.0);
        QMouseEvent move(QEvent::MouseMove, centre, scene->mapToGlobal(centre.toPoint()), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(scene, &move);
        QCoreApplication::processEvents();
    }
    static QString levels(HistogramWidget const* readout)
    {
        return readout->getLabelR()->text() + readout->getLabelG()->text() + readout->getLabelB()->text();
    }
};

TEST_F(MainWindowScopesTest, AnAudioFileAfterARawClipLeavesTheScopesAndThePickedColourEmpty)
{
    WiredWindow w;
    w.start();
    w->show();
    QList<HistogramWidget*> const readouts = w->findChildren<HistogramWidget*>();
    // The scopes' readout and the clip settings panel's.
    ASSERT_EQ(readouts.size(), 2);

    openFromFileBrowser(w, rawClip("raw"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (HistogramWidget* readout : readouts)
                if (!readout->histogram->getData())
                    return false;
            return !w.scopes->isBusy();
        },
        20000));
    pointAtPictureCentre(w);
    for (HistogramWidget* readout : readouts)
        ASSERT_FALSE(levels(readout).isEmpty());

    openFromFileBrowser(w, wav("audio", QStringLiteral("take.wav")));
    // The viewer takes the audio clip on its next frame, which may come late under load.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            for (HistogramWidget* readout : readouts)
                if (readout->histogram->getData() || !levels(readout).isEmpty())
                    return false;
            return true;
        },
        20000));
    pointAtPictureCentre(w);
    for (HistogramWidget* readout : readouts) {
        EXPECT_EQ(readout->histogram->getData(), nullptr);
        EXPECT_EQ(levels(readout), QString());
    }

    // A picture again brings the scopes back.
    openFromFileBrowser(w, rawClip("raw2"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            for (HistogramWidget* readout : readouts)
                if (!readout->histogram->getData())
                    return false;
            return true;
        },
        20000));
}

} // namespace
} // namespace mainwindowtest
