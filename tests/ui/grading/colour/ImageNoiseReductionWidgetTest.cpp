/*
 * Checks how the noise reduction panel lays itself out for a clip's colour version, and how its
 * level box and chroma box report edits. A displayed clip sets the version, which decides whether
 * the chroma controls show and in which grid row the level box sits. A choice in the level box
 * travels as an old and new pair to the controller, which writes the clip's look and adds an undo
 * step; undo then brings the old level back into the box. Values set by code rather than by a
 * click are expected to show without such signals, except that disabling a ticked chroma box
 * counts as an edit.
 */
#include "ColourTestSupport.h"

#include "ui/grading/colour/ImageNoiseReductionWidget.h"
#include "ui/widgets/TovaCheckBox.h"
#include "ui/widgets/TovaDropDown.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QSignalSpy>

namespace {

using colourtest::itemValues;
using colourtest::PlainClip;

// Gives the grid row a widget sits in, or -1 when its parent has no grid layout or the grid does
// not hold it. The widget must have a parent, which is dereferenced unchecked.
int rowOf(QWidget const* widget)
{
    auto* grid = qobject_cast<QGridLayout*>(widget->parentWidget()->layout());
    int const index = grid ? grid->indexOf(const_cast<QWidget*>(widget)) : -1;
    // getItemPosition leaves its outputs untouched for an invalid index, so without this return a
    // widget outside the grid would pass as being in row 0.
    if (index < 0)
        return -1;
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(index, &row, &column, &rows, &columns);
    return row;
}

class ImageNoiseReductionWidgetTest : public ColourPanelTest
{
protected:
    std::unique_ptr<ImageNoiseReductionWidget> widget(int colorVersion)
    {
        auto w = std::make_unique<ImageNoiseReductionWidget>(colorVersion);
        w->resize(320, 120);
        // isVisible() is false for a child whose window is not shown, so the visibility checks
        // need the panel on screen.
        w->show();
        return w;
    }
    // Plays a user's pick of the item that carries the value. The value has to be in the box:
    // otherwise findData gives -1 and the selection is cleared.
    void choose(TovaDropDown* box, int value)
    {
        int const index = box->findData(value);
        box->setCurrentIndex(index);
        // Qt sends activated only for a user's action, not for setCurrentIndex, so it is emitted
        // by hand, after the index has moved.
        emit box->activated(index);
    }
};

TEST_F(ImageNoiseReductionWidgetTest, TheLayoutFollowsTheDisplayedClipsVersion)
{
    auto w = widget(2);
    EXPECT_FALSE(w->chromaBox()->isVisible());
    EXPECT_FALSE(w->separator()->isVisible());
    EXPECT_EQ(rowOf(w->levelBox()), 0);
    EXPECT_TRUE(w->levelLabel()->isVisible());

    // Version 3 puts the chroma box in row 0 and the separator in row 2, which moves the level box
    // from row 0 to row 4.
    w->onClipChanged(rawClip({.colorVersion = 3}));
    EXPECT_EQ(w->colorVersion(), 3);
    EXPECT_TRUE(w->chromaBox()->isVisible());
    EXPECT_TRUE(w->separator()->isVisible());
    EXPECT_EQ(rowOf(w->chromaBox()), 0);
    EXPECT_EQ(rowOf(w->separator()), 2);
    EXPECT_EQ(rowOf(w->levelBox()), 4);

    // The same version again keeps the grid; a still counts as its raw clip.
    QLayout* const grid = w->layout();
    w->onClipChanged(rawClip({.colorVersion = 3}));
    w->onClipChanged(stillOfLastClip());
    EXPECT_EQ(w->layout(), grid);

    struct Case
    {
        char const* what;
        Clipptr_t clip;
    } const legacy[] = {{"no clip", Clipptr_t()},
                        {"unloaded", missingClip()},
                        {"not raw", boost::make_shared<PlainClip>()},
                        {"legacy raw", rawClip({.colorVersion = 2})}};
    for (Case const& c : legacy) {
        // Going back to version 3 before each case makes sure the 2 comes from this clip and is
        // not left over from the case before.
        w->onClipChanged(rawClip({.colorVersion = 3}));
        ASSERT_EQ(w->colorVersion(), 3);
        w->onClipChanged(c.clip);
        EXPECT_EQ(w->colorVersion(), 2) << c.what;
        EXPECT_FALSE(w->chromaBox()->isVisible()) << c.what;
    }
}

TEST_F(ImageNoiseReductionWidgetTest, LevelsReachTheControllerAsDeltas)
{
    auto const clip = rawClip({.colorVersion = 3});
    auto w = widget(3);
    QStringList const failed = failedConnections([&] { w->connectTo(&controller()); });
    EXPECT_TRUE(failed.isEmpty()) << failed.join('\n').toStdString();
    controller().onClipChanged(clip);
    ClipLookSettingsPtr const look = clip->getLookSettings();
    TovaDropDown* const box = w->levelBox();
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    EXPECT_EQ(texts, (QStringList{"OFF", "Mild", "Medium", "Strong"}));

    // Set before the spy exists, so the count below starts at the choice itself; 1 becomes the old
    // half of the delta (1, 3).
    w->setFlashingPixelAdjustment(1);
    QSignalSpy deltas(w.get(), SIGNAL(onFlashingPixelAdjustmentDelta(int, int)));
    choose(box, 3);
    ASSERT_EQ(deltas.count(), 1);
    EXPECT_EQ(deltas.at(0), (QList<QVariant>{1, 3}));
    EXPECT_EQ(int(look->FlashingPixelAdjustment().get()), 3);
    EXPECT_EQ(stack().count(), 1);
    choose(box, 3);
    EXPECT_EQ(deltas.count(), 1) << "the level already shown sends nothing";

    // A level no item carries changes nothing.
    w->setFlashingPixelAdjustment(7);
    EXPECT_EQ(box->currentData().toInt(), 3);
    EXPECT_EQ(w->currentLevel(), 3);

    // Undo shows the old level back; the refill for advanced controls keeps it.
    stack().undo();
    EXPECT_EQ(box->currentData().toInt(), 1);
    w->toggleShowAdvancedControls(true);
    EXPECT_EQ(box->count(), 4);
    EXPECT_EQ(box->currentData().toInt(), 1);
}

TEST_F(ImageNoiseReductionWidgetTest, TheChromaBoxReportsRealChangesOnly)
{
    auto w = widget(3);
    QSignalSpy live(w.get(), SIGNAL(chromaNoiseReductionChanged(bool)));
    QSignalSpy deltas(w.get(), SIGNAL(onChromaNoiseReductionDelta(bool)));
    QSignalSpy reset(w.get(), SIGNAL(resetChromaNoiseReductionToMeta()));

    // An Alt-click resets and does not toggle.
    ASSERT_TRUE(w->chromaBox()->isChecked());
    // No controller is connected in this test, so the counts show what the box itself sends.
    colourtest::altClick(w->chromaBox());
    EXPECT_EQ(reset.count(), 1);
    EXPECT_TRUE(w->chromaBox()->isChecked());
    EXPECT_EQ(live.count(), 0);

    // Disabling a ticked box unticks it as a click would: one live change and one delta.
    w->setChromaNoiseReductionEnabled(false);
    EXPECT_FALSE(w->chromaBox()->isChecked());
    EXPECT_EQ(live.count(), 1);
    ASSERT_EQ(deltas.count(), 1);
    EXPECT_FALSE(deltas.at(0).at(0).toBool());
    w->setChromaNoiseReductionEnabled(false);
    EXPECT_EQ(live.count(), 1) << "an unticked box sends nothing";

    // A value from the model is shown silently.
    w->setChromaNoiseReduction(true);
    EXPECT_TRUE(w->chromaBox()->isChecked());
    EXPECT_EQ(live.count(), 1);
}

} // namespace
