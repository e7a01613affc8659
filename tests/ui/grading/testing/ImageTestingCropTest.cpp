/*
 * Drives a real ImageTestingWidget and checks what its crop controls, its framing signal and its
 * preset tree do. framing() builds the input, boxes() and button() find the controls by object
 * name and by text, and edit() plays a user's change. DeltaRecorder keeps the signal's arguments
 * in the order they came, so a test clears its list before the step it wants to see alone. The
 * preset test must run the event loop first, because the tree fills in the background.
 */
#include "ImageTestingTestSupport.h"

#include "decode/ClipFramingSettings.h"
#include "ui/presets/PresetTreeModel.h"
#include "ui/presets/PresetTreeView.h"
#include "ui/grading/testing/ImageTestingWidget.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaSpinBox.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

using Crop = ClipFramingSettings::CropSetting;

// Takes the crop setting as an int, so the enumerators can be passed as they are. Each call makes
// a new object, which lets a test tell a copy from the original by comparing pointers.
ClipFramingSettingsPtr framing(int crop, int x, int y, int w, int h, int sw, int sh)
{
    auto f = boost::make_shared<ClipFramingSettings>();
    f->setCropSetting(Crop(crop));
    f->setCropOriginX(x);
    f->setCropOriginY(y);
    f->setCropWidth(w);
    f->setCropHeight(h);
    f->setCropSourceWidth(sw);
    f->setCropSourceHeight(sh);
    return f;
}

// The panel's spin boxes in their order: origin X, origin Y, width, height, source width, source height.
QList<TovaSpinBox*> boxes(ImageTestingWidget& widget)
{
    QList<TovaSpinBox*> out;
    // findChild gives null for a name it does not find, and that null still takes its place in the
    // list, so indices 0 to 5 keep their meaning.
    for (char const* name : {"originX", "originY", "width", "height", "sourceWidth", "sourceHeight"})
        out << widget.findChild<TovaSpinBox*>(name);
    return out;
}

// Returns the first button with exactly this text, or null. The callers use the result at once, so
// a changed label on the panel stops the test there.
QPushButton* button(ImageTestingWidget& widget, QString const& text)
{
    for (QPushButton* b : widget.findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// A user's edit of a box: the value, then the settle timer's end.
void edit(TovaSpinBox* box, int value)
{
    box->setValue(value);
    box->forceTimeout();
}

// Holds the signal's arguments past the emit. The shared pointers keep both framings alive, so a
// test can compare them by value and by identity.
struct Delta
{
    QString name;
    ClipFramingSettingsPtr before;
    ClipFramingSettingsPtr after;
    bool notify;
    bool undoredo;
};

// Every delta the panel reports, in order.
struct DeltaRecorder
{
    // The connection belongs to the widget while the lambda writes through this recorder. The
    // recorder must therefore stay where it was built, and the widget must report nothing after
    // the recorder is gone.
    explicit DeltaRecorder(ImageTestingWidget& widget)
    {
        QObject::connect(&widget, &ImageTestingWidget::framingDelta, &widget,
                         [this](QString const& name, ClipFramingSettingsPtr before,
                                ClipFramingSettingsPtr after, bool notify, bool undoredo) {
                             deltas << Delta{name, before, after, notify, undoredo};
                         });
    }
    QList<Delta> deltas;
};

using ImageTestingCrops = ImageTestingTest;

TEST_F(ImageTestingCrops, StartsOffAndLoadsFramings)
{
    ImageTestingWidget widget;
    QList<TovaSpinBox*> const b = boxes(widget);
    ASSERT_EQ(b.size(), 6);
    EXPECT_EQ(widget.getCropSetting(), ClipFramingSettings::TestingCropOff);
    EXPECT_FALSE(b[0]->isEnabled());
    EXPECT_FALSE(button(widget, "Execute")->isEnabled());
    // Before any framing arrives the panel stands at 8192 by 4320.
    EXPECT_EQ(widget.getWidth(), 8192);
    EXPECT_EQ(widget.getHeight(), 4320);

    // A framing without a crop gives the panel its source size and nothing else: the origin 10 and
    // the width 20 are dropped for 0 and the full 4096.
    widget.update(framing(ClipFramingSettings::NoCrop, 10, 10, 20, 20, 4096, 2160), false);
    EXPECT_EQ(widget.getCropSetting(), ClipFramingSettings::TestingCropOff);
    EXPECT_EQ(widget.getOriginX(), 0);
    EXPECT_EQ(widget.getWidth(), 4096);
    EXPECT_EQ(widget.getHeight(), 2160);
    EXPECT_FALSE(b[2]->isEnabled());

    widget.update(framing(ClipFramingSettings::TestingCropOn, 100, 50, 1920, 1080, 4096, 2160), false);
    EXPECT_EQ(widget.getCropSetting(), ClipFramingSettings::TestingCropOn);
    // The source size sets the limits: origin X and width may go up to 4096, origin Y and height
    // up to 2160.
    EXPECT_EQ(b[0]->maximum(), 4096);
    EXPECT_EQ(b[1]->maximum(), 2160);
    EXPECT_EQ(b[2]->maximum(), 4096);
    EXPECT_EQ(b[3]->maximum(), 2160);
    EXPECT_EQ(
        (std::vector<int>{widget.getOriginX(), widget.getOriginY(), widget.getWidth(), widget.getHeight()}),
        (std::vector<int>{100, 50, 1920, 1080}));
    EXPECT_TRUE(b[0]->isEnabled());

    // Framings of the other tools change nothing.
    widget.update(framing(ClipFramingSettings::CustomCrop, 1, 1, 2, 2, 64, 32), false);
    widget.updateCrop(framing(ClipFramingSettings::LeftCrop, 1, 1, 2, 2, 64, 32));
    widget.update({}, true);
    EXPECT_EQ(widget.getCropSourceWidth(), 4096);
    EXPECT_EQ(widget.getOriginX(), 100);

    // The origin follows this testing crop, but the source size 64 by 32 it carries is not taken
    // over.
    widget.updateCrop(framing(ClipFramingSettings::TestingCropOn, 7, 8, 9, 10, 64, 32));
    EXPECT_EQ(widget.getOriginX(), 7);
    EXPECT_EQ(widget.getCropSourceWidth(), 4096) << "updateCrop leaves the source size";
}

TEST_F(ImageTestingCrops, DeltasCarryTheirNamesAndTheInputRules)
{
    ImageTestingWidget widget;
    DeltaRecorder spy(widget);
    QList<TovaSpinBox*> const b = boxes(widget);

    ClipFramingSettingsPtr const first =
        framing(ClipFramingSettings::TestingCropOn, 0, 0, 8192, 4320, 8192, 4320);
    widget.update(first, false);
    EXPECT_EQ(spy.deltas.size(), 0);
    ClipFramingSettingsPtr const second =
        framing(ClipFramingSettings::TestingCropOn, 0, 0, 4096, 2160, 8192, 4320);
    // The second argument decides about reporting: the same kind of update with false left the
    // list empty above, with true it gives one delta.
    widget.update(second, true);
    ASSERT_EQ(spy.deltas.size(), 1);
    Delta const preset = spy.deltas.at(0);
    EXPECT_EQ(preset.name, "Crop Preset");
    EXPECT_EQ(preset.before->getCropWidth(), 8192) << "the old side is the framing shown before";
    EXPECT_EQ(preset.after->getCropWidth(), 4096);
    // Compares the pointers, not the contents. The old side must be an object of its own, or later
    // changes to the panel's framing could alter a delta already reported.
    EXPECT_NE(preset.before, first) << "a copy";
    EXPECT_TRUE(preset.notify);
    EXPECT_FALSE(preset.undoredo);

    // Goes back to the full frame without a delta, then empties the list so that index 0 is the
    // edit's own delta.
    widget.update(first, false);
    spy.deltas.clear();
    edit(b[0], 100);
    ASSERT_EQ(spy.deltas.size(), 1);
    EXPECT_EQ(spy.deltas.at(0).name, "Framing Origin X");
    // Moving the origin shrinks a width that no longer fits. The region then ends at 100 + 8091 =
    // 8191, one short of the source width.
    EXPECT_EQ(widget.getWidth(), 8091) << "8192 - 100 - 1";
    EXPECT_EQ(spy.deltas.at(0).after->getCropWidth(), 8091);
    EXPECT_TRUE(spy.deltas.at(0).undoredo);

    widget.update(framing(ClipFramingSettings::TestingCropOn, 100, 0, 8000, 4320, 8192, 4320), false);
    spy.deltas.clear();
    // 100 + 8100 = 8200 is more than 8192, so the box's value is refused and the width stays 8000.
    // It is not cut to 8091 as after an origin edit, and a delta is reported all the same.
    edit(b[2], 8100);
    ASSERT_EQ(spy.deltas.size(), 1);
    EXPECT_EQ(spy.deltas.at(0).name, "Framing Width");
    EXPECT_EQ(widget.getWidth(), 8000) << "100 + 8100 passes the source width";

    spy.deltas.clear();
    edit(b[3], 4000);
    EXPECT_EQ(spy.deltas.at(0).name, "Framing Height");
    EXPECT_EQ(widget.getHeight(), 4000);

    // Choosing "Off" disables the controls and reports a crop that is not enabled.
    auto* choice = widget.findChild<TovaDropDown*>("cropChoice");
    spy.deltas.clear();
    choice->setCurrentIndex(0);
    // In a Qt combo box, activated comes from a user's choice and not from setCurrentIndex, so the
    // test has to emit it itself.
    emit choice->activated(0);
    ASSERT_EQ(spy.deltas.size(), 1);
    EXPECT_EQ(spy.deltas.at(0).name, "Testing Crop Preset");
    EXPECT_FALSE(spy.deltas.at(0).after->isCropEnabled());
    EXPECT_EQ(spy.deltas.at(0).after->getCropSetting(), ClipFramingSettings::TestingCropOff);
    EXPECT_FALSE(b[0]->isEnabled());
}

PresetTreeModel* treeOf(ImageTestingWidget& widget)
{
    return widget.findChild<PresetTreeModel*>();
}

// The tree loads its folder on a worker; the panel then adds "Meta" from the event loop.
bool waitForMeta(ImageTestingWidget& widget)
{
    auto* view = widget.findChild<PresetTreeView*>();
    QElapsedTimer clock;
    clock.start();
    // Gives up after 60 seconds, so a tree that never loads fails the test instead of hanging it.
    while (clock.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // The index is tested first because nothing is current until the tree has loaded.
        if (view->currentIndex().isValid() && treeOf(widget)->getName(view->currentIndex()) == "Meta")
            return true;
    }
    return false;
}

TEST_F(ImageTestingCrops, PresetsStartAtMetaAndApplyAsTestingCrops)
{
    ImageTestingWidget widget;
    ASSERT_TRUE(waitForMeta(widget));
    auto* view = widget.findChild<PresetTreeView*>();
    QModelIndex const meta = view->currentIndex();
    ClipFramingSettingsPtr const loaded = widget.loadPreset(meta);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->getName(), "Meta");
    EXPECT_EQ(loaded->getCropSetting(), ClipFramingSettings::NoCrop);

    widget.update(framing(ClipFramingSettings::TestingCropOn, 10, 20, 300, 200, 4096, 2160), false);
    EXPECT_FALSE(button(widget, "Apply")->isEnabled()) << "Meta is current";

    // Called by name through the meta-object, so addPreset must remain a slot or an invokable
    // method under that name. It saves the framing set above: origin 10, 20 and size 300 by 200.
    QMetaObject::invokeMethod(&widget, "addPreset");
    QCoreApplication::processEvents();
    QModelIndex saved;
    PresetTreeModel* tree = treeOf(widget);
    // Searches the top level only and keeps the last row that is not temporary, which is the
    // preset just saved.
    for (int row = 0; row < tree->rowCount(); ++row)
        if (!tree->isTemporary(tree->index(row, 0)))
            saved = tree->index(row, 0);
    ASSERT_TRUE(saved.isValid());
    view->closePersistentEditor(saved);
    view->setCurrentIndex(saved);
    EXPECT_TRUE(button(widget, "Apply")->isEnabled());

    QList<ClipFramingSettingsPtr> applied;
    QObject::connect(&widget, &ImageTestingWidget::applyToViewerRequested, &widget,
                     [&applied](ClipFramingSettingsPtr const& settings) { applied << settings; });
    QTest::mouseClick(button(widget, "Apply"), Qt::LeftButton);
    ASSERT_EQ(applied.size(), 1);
    auto const preset = applied.at(0);
    // The applied preset carries the testing crop with the width 300 and origin Y 20 that the
    // panel held when it was saved.
    EXPECT_EQ(preset->getCropSetting(), ClipFramingSettings::TestingCropOn);
    EXPECT_EQ(preset->getCropWidth(), 300);
    EXPECT_EQ(preset->getCropOriginY(), 20);

    // A preset whose file went away applies nothing and says so.
    ASSERT_TRUE(QFile::remove(tree->getDataFile(saved)));
    QTest::mouseClick(button(widget, "Apply"), Qt::LeftButton);
    // Still the one from the first click.
    EXPECT_EQ(applied.size(), 1);
    EXPECT_TRUE(log->contains("Error loading VMK file"));
}

} // namespace
