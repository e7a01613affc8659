// What the tool-window suites share: an application object with a real undo group, generated raw clips,
// the shared fake viewer, and stand-ins for the presets panel, the stereo tool and the clip sources.
#pragma once

#include "clip/AutoSaveVmkManager.h"
#include "clip/ClipFactory.h"
#include "clip/kinds/LazyClip.h"
#include "core/Application.h"
#include "core/WidgetApplication.h"
#include "decode/ClipFramingSettings.h"
#include "decode/sdk/Sdk.h"
#include "look/ClipLookPreset.h"
#include "project/TovaSequenceSource.h"
#include "support/FakeViewer.h"
#include "support/K7QFixture.h"
#include "support/TempDir.h"
#include "support/UndoGroupApplication.h"
#include "timeline/TimeLine_Core.h"
#include "ui/browser/model/ClipSelectionInterface.h"
#include "ui/tools/framing/FramingTypes.h"
#include "ui/tools/framing/StillFilmstripSource.h"

#include <QApplication>
#include <QDialog>
#include <QProgressDialog>
#include <QTimer>
#include <QUndoGroup>
#include <QUndoStack>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

// Joins the two bases so one object is both the Qt application and the owner of the undo group the
// fixture below puts its stack into.
class ToolsApplication : public QApplication, public UndoGroupApplication
{
    Q_OBJECT
public:
    // QApplication keeps a reference to argc, so it is passed on by reference, and argc and argv
    // must outlive the object.
    ToolsApplication(int& argc, char** argv) : QApplication(argc, argv) {}
};

// The fixture's constructor calls this first, because Qt needs an application object before a
// widget can be made.
inline ToolsApplication* toolsApplication()
{
    return testapplication::shared<ToolsApplication>("test_ui_tools");
}

// Nothing but signals: a test plays the panel by emitting them, so the receiving side is exercised
// without a real panel.
class FakeFramingPresets : public QObject
{
    Q_OBJECT
signals:
    void applyToViewerRequested(const ClipFramingSettingsPtr& preset);
    void previewFramingInViewer(const ClipFramingSettingsPtr& preset);
    void requestPushFraming();
    void requestPopFraming();
    void applyToBinClicked(const ClipFramingSettingsPtr& preset);
    void applyToBinSelectedClicked(const ClipFramingSettingsPtr& preset);
    void applyToStillsRequested(const ClipFramingSettingsPtr& preset);
    void applyToStillsSelectedRequested(const ClipFramingSettingsPtr& preset);
    void applyToTimelineClicked(const ClipFramingSettingsPtr& preset);
    void applyToTimelineSelectedClicked(const ClipFramingSettingsPtr& preset);
};

class FakeStereoTool : public QObject
{
    Q_OBJECT
signals:
    void convergenceChanged();
};

// Counts the calls that reach the slot, so a test can tell one batch update from several or from
// none.
class FakeGrading : public QObject
{
    Q_OBJECT
public:
    int batches = 0;
public slots:
    void performBatchUpdate() { ++batches; }
};

// The two lists are independent: a selected clip need not be in the full list, and an empty
// selection is returned as empty. The adding and opening calls do nothing, so they leave no trace
// a test could read.
class FakeBin : public ClipSelectionInterface
{
public:
    void addClipsToActiveBin(QList<boost::shared_ptr<TOVA::Clip>> const&) override {}
    void openNewBinWithFiles(QString const&, QStringList const&, QString const&) override {}
    QList<boost::shared_ptr<TOVA::LazyClip>> getCurrentBinLazyClips() const override { return all; }
    QList<boost::shared_ptr<TOVA::LazyClip>> getCurrentBinSelectedLazyClips() const override
    {
        return selected;
    }

    QList<boost::shared_ptr<TOVA::LazyClip>> all;
    QList<boost::shared_ptr<TOVA::LazyClip>> selected;
};

class FakeStills : public StillFilmstripSource
{
public:
    ClipptrList getAllStills() const override { return all; }
    // Unlike the bin above, an empty selection falls back to the whole list: with two stills and
    // none selected, both come back.
    ClipptrList getSelectedStills() const override { return selected.isEmpty() ? all : selected; }
    ClipptrList all;
    ClipptrList selected;
};

class FakeTimelineWindow : public TovaSequenceSource
{
public:
    boost::shared_ptr<TIMELINE::TimeLine_Core> getTimeLine() const override { return timeline; }
    // The list has one entry even while no timeline is set; that entry is then a null pointer.
    QList<boost::shared_ptr<TIMELINE::TimeLine_Core>> getSequences() const override { return {timeline}; }
    void openSequence(QModelIndex const&, boost::shared_ptr<TIMELINE::TimeLine_Core> const&, int) override {}
    boost::shared_ptr<TIMELINE::TimeLine_Core> timeline;
};

// Closes the next modal dialog that opens and remembers its title.
class ModalCloser : public QObject
{
public:
    ModalCloser()
    {
        m_timer.setInterval(20);
        // A dialog's exec runs an event loop of its own, which is what lets this timer fire while
        // the test is blocked in the call. The timer is not stopped, so dialogs opening one after
        // another are closed in turn, each adding its title.
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                titles << dialog->windowTitle();
                dialog->reject();
            }
        });
        m_timer.start();
    }
    QStringList titles;

private:
    QTimer m_timer;
};

class ToolsTest : public ::testing::Test
{
protected:
    // Before any widget a fixture holds.
    ToolsTest() { toolsApplication(); }

    static void SetUpTestSuite()
    {
        AutoSaveVmkManager::Init();
        // The static runs the SDK start once per process, although gtest calls this function for
        // each suite; later suites check the stored result.
        static int const sdk = [] {
            char const* folder = std::getenv("K7QSDKPATH");
            return K7QSDK::InitializeSdk(folder ? folder : "", K7QSDK::ApplicationOptions);
        }();
        ASSERT_EQ(sdk, 0);
    }

    void SetUp() override
    {
        ASSERT_NE(toolsApplication(), nullptr);
        m_stack = std::make_unique<QUndoStack>();
        toolsApplication()->getUndoGroup()->addStack(m_stack.get());
        // Adding a stack to a group does not make it active, and the group's undo and redo act on
        // the active one.
        toolsApplication()->getUndoGroup()->setActiveStack(m_stack.get());
    }
    // Deletes the commands and takes the stack out of the group, which outlives the test. It
    // happens here and not in the destructor because members of derived fixtures, such as a model
    // that commands point to, are destroyed before the members of this class.
    void TearDown() override { m_stack.reset(); }

    // A generated raw clip of the given picture size, one frame, each call a clip of its own.
    Clipptr_t rawClip(uint32_t width = 64, uint32_t height = 32)
    {
        k7q::ClipSpec format = pellix::test::tinySpec();
        format.width = width;
        format.height = height;
        format.sliceRows = 16;
        // The counter numbers both the clip and its folder, so a second call writes to c2 and
        // leaves the files of c1 alone.
        format.clip = ++m_clips;
        std::string const folder = m_dir.path() + "/c" + std::to_string(m_clips);
        Clipptr_t clip = ClipFactory::clipWithoutVmk(
            QString::fromStdString(pellix::test::makeK7QClip(folder, format, 1)), 2);
        // A fatal assertion cannot be used in a function that returns a value, so after a failed
        // load the caller still gets the clip, possibly null.
        EXPECT_TRUE(clip && clip->is_loaded());
        return clip;
    }

    static ClipFramingSettingsPtr framing(ClipFramingSettings::CropSetting crop, int ox, int oy, int w, int h,
                                          int sw, int sh, QString const& name = QString())
    {
        auto f = boost::make_shared<ClipFramingSettings>();
        f->setCropSetting(crop);
        // The enabled flag follows from the crop kind, so a caller cannot build a framing where
        // the two disagree.
        f->setCropEnabled(crop != ClipFramingSettings::NoCrop);
        f->setCropOriginX(ox);
        f->setCropOriginY(oy);
        f->setCropWidth(w);
        f->setCropHeight(h);
        f->setCropSourceWidth(sw);
        f->setCropSourceHeight(sh);
        f->setName(name);
        return f;
    }

    QUndoStack& stack() { return *m_stack; }

    pellix::test::TempDir m_dir;
    std::unique_ptr<QUndoStack> m_stack;
    unsigned m_clips = 0;
};

// What a timer of the window sees while a long paste or its undo runs: how many turns it got, and the
// largest maximum of a progress dialog shown meanwhile.
struct PasteWatch
{
    template <typename Gesture> void run(Gesture const& gesture)
    {
        // Starting from zero lets one object watch the paste and then its undo.
        turns = 0;
        shownMaximum = 0;
        QTimer watch;
        watch.setInterval(5);
        // Fires only when the gesture lets events run: a gesture that blocks throughout leaves
        // both counters at 0. With a dialog whose maximum is 40 and later 100, the larger value,
        // 100, is kept.
        QObject::connect(&watch, &QTimer::timeout, [this] {
            ++turns;
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* const dialog = qobject_cast<QProgressDialog*>(widget);
                    dialog && dialog->isVisible())
                    shownMaximum = std::max(shownMaximum, dialog->maximum());
        });
        watch.start();
        // The timer is local, so the watch ends with the gesture and later turns are not counted.
        gesture();
    }
    // Whether a progress dialog is still shown.
    static bool dialogShown()
    {
        // A progress dialog can exist while hidden, so its visibility is tested as well as its
        // type.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<QProgressDialog*>(widget) && widget->isVisible())
                return true;
        return false;
    }

    int turns = 0;
    int shownMaximum = 0;
};
