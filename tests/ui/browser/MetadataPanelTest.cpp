/*
 * Checks a metadata form whose rows are editors over the columns of a table model. Several tests
 * add store-backed columns after the table's own rows, hand the panel one or more clips, then
 * compare what the editors show with what the store holds and how often it was read or written.
 * Adding a column rebuilds the form, so editors are fetched only after the last one is in. Row
 * visibility lives in settings that outlast a test, which is why the fixture clears it first.
 * Tests of ratings, frame rates and undo use real clips written to a temporary directory.
 */
#include "ui/browser/MetadataPanel.h"
#include "BrowserTestSupport.h"
#include "MetadataTestColumn.h"
#include "clip/Clip.h"
#include "support/K7QFixture.h"
#include "support/ModalScript.h"
#include "ui/bins/BrowserTableColumnsDialog.h"
#include "ui/bins/model/BinTableColumns.h"
#include "ui/browser/MetadataField.h"
#include "ui/browser/MetadataTableModel.h"
#include "ui/widgets/AccordionPanel.h"
#include "ui/widgets/StarRatingWidget.h"
#include "ui/widgets/TovaDoubleSpinBox.h"
#include "ui/viewer/ModeSettings.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QUndoStack>

namespace {

using browsertest::ColumnStore;
using browsertest::pathClip;
using browsertest::TestColumn;
using LazyClipPtr = boost::shared_ptr<TOVA::LazyClip>;

// GoogleTest builds a new fixture object for each test, so the clip directory starts empty every
// time. The static helpers keep no state of their own.
class MetadataPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        browsertest::app();
        TovaSettings settings;
        // Both arrays must go before a panel is built, since a panel takes its row visibility from
        // them. A row hidden by one test, such as row 2 in the column chooser test, would
        // otherwise still be hidden in the next.
        settings.remove(QStringLiteral("visible_metadata"));
        settings.remove(QStringLiteral("visible_stills_metadata"));
    }

    // Reads the array through a settings object of its own, so the result is what was stored and
    // not what a panel holds in memory. The list has one entry per stored element and is empty
    // when the group was never written.
    static QList<bool> storedVisibility(QString const& group)
    {
        TovaSettings settings;
        QList<bool> visible;
        int const size = settings.beginReadArray(group);
        for (int i = 0; i < size; ++i) {
            settings.setArrayIndex(i);
            visible << settings.value(QStringLiteral("visible")).toBool();
        }
        settings.endArray();
        return visible;
    }

    // Returns the index the panel gave to the first row with this label, or -1 when no label
    // matches. A -1 must not reach field(), which uses its argument as a position in rows().
    static int rowNamed(MetadataPanel const& panel, QString const& name)
    {
        QList<MetadataRow> const rows = panel.rows();
        for (MetadataRow const& row : rows)
            if (row.label->text() == name)
                return row.index;
        return -1;
    }

    // Test columns after the table's own rows; the form is rebuilt for them.
    static int addColumn(MetadataPanel& panel, TestColumn* column)
    {
        // The column goes into the motion model's table, so a test that uses it has to stay in a
        // mode that shows that model.
        boost::shared_ptr<BinTableColumns> const rows = panel.getModel(ModeMotion)->getRows();
        rows->addColumn(column);
        panel.setModeSetting(ModeMotion);
        // The new column is the last one: a table of 30 columns grows to 31 and the returned row
        // is 30.
        return rows->size() - 1;
    }

    // The cast gives null when the row has another kind of editor, and callers dereference the
    // result at once, so Field must match the column's entry type. The tests pair 0 with
    // LineEditField, 1 with SpinBoxEditField, 2 with DoubleSpinBoxEditField, 3 with
    // CheckBoxEditField, 4 with ComboBoxEditField and 6 with LabelField.
    template <typename Field> static Field* field(MetadataPanel const& panel, int row)
    {
        return dynamic_cast<Field*>(panel.rows().at(row).field);
    }

    // Gives each name a folder of its own, so two clips in one test have different paths. The
    // column store is keyed by path and would mix up their values otherwise.
    QString makeClip(QString const& name)
    {
        QDir().mkpath(m_dir.filePath(name));
        return QString::fromStdString(
            pellix::test::makeK7QClip(m_dir.filePath(name).toStdString(), pellix::test::tinySpec(), 4));
    }

    // Removed with its contents when the fixture is destroyed, which is after the test body ends,
    // so the clip files outlast the clips and panels a test creates.
    QTemporaryDir m_dir;
};

// No mode is set and no clip is given here: constructing the panel is enough to choose the default
// rows and store them.
TEST_F(MetadataPanelTest, AFreshStoreShowsEighteenRowsAndWritesTheArrayAtOnce)
{
    MetadataPanel panel;
    EXPECT_FALSE(panel.isEnabled());
    int const rows = BinTableColumns(false).size();
    // With 18 columns or fewer no row would be hidden, and the checks for hidden rows below would
    // prove nothing.
    ASSERT_GT(rows, 18);
    ASSERT_EQ(panel.rows().size(), rows);
    // The stored array covers the whole table, hidden rows included: entry 17 is the last true one
    // and entry 18 the first false one.
    QList<bool> expected;
    for (int i = 0; i < rows; ++i)
        expected << (i < 18);
    EXPECT_EQ(storedVisibility(QStringLiteral("visible_metadata")), expected);
    for (MetadataRow const& row : panel.rows()) {
        EXPECT_EQ(row.visible, row.index < 18);
        // isHidden() reads the widget's own state. isVisible() would be false for every row,
        // because the panel itself is never shown.
        EXPECT_EQ(row.label->isHidden(), row.index >= 18);
        EXPECT_EQ(row.field->isHidden(), row.index >= 18);
        // The same choice is also held by the column as its enabled flag, so settings, form and
        // model have to agree row by row.
        EXPECT_EQ(panel.getModel(ModeMotion)->getRows()->get(row.index)->isEnabled(), row.index < 18);
    }
    EXPECT_EQ(panel.getGearButton()->objectName(), QStringLiteral("GearButtonIndexWidget"));
    ASSERT_TRUE(panel.getGearButton()->menu());
    EXPECT_EQ(panel.getGearButton()->menu()->actions().first()->text(), QStringLiteral("Properties..."));
}

// The visibility array and the table are chosen separately. Stills colour takes the stills array
// and the restricted table, stills import takes the stills array with the full motion table, and
// transcode takes the motion array.
TEST_F(MetadataPanelTest, StillsModesKeepTheirOwnVisibilityAndOnlyStillsColourRestrictsTheTable)
{
    {
        // Two elements stored: the rest of the rows read as hidden.
        TovaSettings settings;
        settings.beginWriteArray(QStringLiteral("visible_stills_metadata"));
        settings.setArrayIndex(0);
        settings.setValue(QStringLiteral("visible"), false);
        settings.setArrayIndex(1);
        settings.setValue(QStringLiteral("visible"), true);
        // Closing the array records its length, here 2, which is what a later read gets as the
        // size.
        settings.endArray();
    }
    MetadataPanel panel;
    int const full = BinTableColumns(false).size();
    int const restricted = BinTableColumns(true).size();
    // If both tables had the same length, the size checks below could not tell which one the panel
    // is using.
    ASSERT_NE(full, restricted);

    panel.setModeSetting(ModeStillsColor);
    EXPECT_EQ(panel.currentModel(), panel.getModel(ModeStillsColor));
    EXPECT_NE(panel.getModel(ModeStillsColor), panel.getModel(ModeMotion));
    ASSERT_EQ(panel.rows().size(), restricted);
    EXPECT_EQ(panel.rows()[0].label->text(), BinTableColumns(true).get(0)->name());
    EXPECT_FALSE(panel.rows()[0].visible);
    EXPECT_TRUE(panel.rows()[1].visible);
    EXPECT_FALSE(panel.rows()[2].visible);
    // Entering the mode also writes the array back, so the two stored elements have grown to one
    // per restricted row.
    EXPECT_EQ(storedVisibility(QStringLiteral("visible_stills_metadata")).size(), restricted);
    // The motion array is left alone.
    EXPECT_EQ(storedVisibility(QStringLiteral("visible_metadata")).size(), full);

    panel.setModeSetting(ModeStillsImport);
    EXPECT_EQ(panel.currentModel(), panel.getModel(ModeMotion));
    ASSERT_EQ(panel.rows().size(), full);
    // Rows 0 and 1 keep the stored false and true although the table is now the full one, and the
    // array grows again to the full length.
    EXPECT_FALSE(panel.rows()[0].visible);
    EXPECT_TRUE(panel.rows()[1].visible);
    EXPECT_EQ(storedVisibility(QStringLiteral("visible_stills_metadata")).size(), full);

    panel.setModeSetting(ModeTranscode);
    // Row 0 is hidden in the stills array but is among the first 18 of the motion defaults, so
    // seeing it again shows that the motion array is back in use.
    EXPECT_TRUE(panel.rows()[0].visible);
}

// The dialog is driven twice with the same unticked box, first rejected and then accepted, so the
// only difference between the two runs is how it was closed.
TEST_F(MetadataPanelTest, TheColumnChooserHidesAnUncheckedRowAndCancelChangesNothing)
{
    MetadataPanel panel;
    QString const name = panel.rows()[2].label->text();
    // Builds the step that the modal script runs on a widget. It answers false for any widget
    // other than the column chooser, and true once it has unticked the named box and closed the
    // dialog.
    auto untick = [name](bool accept) {
        return [name, accept](QWidget* widget) {
            auto* dialog = qobject_cast<BrowserTableColumnsDialog*>(widget);
            if (!dialog)
                return false;
            for (QCheckBox* box : dialog->checkBoxes())
                if (box->text() == name)
                    box->setChecked(false);
            if (accept)
                dialog->accept();
            else
                dialog->reject();
            return true;
        };
    };
    {
        pellix::test::ModalScript script;
        // The step has to be in place before onPropertiesClicked(), because the dialog is answered
        // during that call.
        script.then(untick(false));
        panel.onPropertiesClicked();
        // Without this check the cancelled run would pass even if no dialog had opened, since
        // nothing is expected to change.
        EXPECT_TRUE(script.done());
    }
    EXPECT_TRUE(panel.rows()[2].visible);
    EXPECT_TRUE(storedVisibility(QStringLiteral("visible_metadata"))[2]);
    {
        pellix::test::ModalScript script;
        script.then(untick(true));
        panel.onPropertiesClicked();
        EXPECT_TRUE(script.done());
    }
    EXPECT_FALSE(panel.rows()[2].visible);
    EXPECT_TRUE(panel.rows()[2].label->isHidden());
    EXPECT_TRUE(panel.rows()[2].field->isHidden());
    EXPECT_FALSE(storedVisibility(QStringLiteral("visible_metadata"))[2]);
    // The row before the hidden one stays, so unticking one box does not touch its neighbour.
    EXPECT_TRUE(panel.rows()[1].visible);
}

// The store's read counter tells whether the panel held back from asking for values, which the
// empty editor alone would not prove.
TEST_F(MetadataPanelTest, ACollapsedHolderLoadsNoEditorUntilExpanded)
{
    auto store = std::make_shared<ColumnStore>();
    AccordionPanel holder;
    auto* panel = new MetadataPanel;
    int const row = addColumn(*panel, new TestColumn(QStringLiteral("Scene"), 0, store));
    holder.addWidget(panel);
    // Collapsed before a clip is set, so that the first load is the one that gets held back. The
    // variant without animation lets the next lines check the state at once.
    holder.setCollapsedWithoutAnimation(true);

    LazyClipPtr const clip = pathClip(QStringLiteral("A"));
    store->values[clip->getPath()] = QStringLiteral("12a");
    panel->setClip(clip);
    // The panel is enabled as soon as it has a clip, even though no value has been loaded yet.
    EXPECT_TRUE(panel->isEnabled());
    EXPECT_EQ(store->reads, 0);
    EXPECT_TRUE(field<LineEditField>(*panel, row)->editor()->text().isEmpty());

    holder.setCollapsedWithoutAnimation(false);
    EXPECT_EQ(field<LineEditField>(*panel, row)->editor()->text(), QStringLiteral("12a"));
    EXPECT_EQ(store->writes, 0);

    // Hidden by its holder, the panel loads nothing either; shown again, it catches up.
    holder.setActive(false);
    store->values[clip->getPath()] = QStringLiteral("12b");
    // Sets the clip on the model and not through the panel, so the editor could only change by
    // following the model. It still shows 12a until the holder is active again.
    panel->currentModel()->setClip(clip);
    EXPECT_EQ(field<LineEditField>(*panel, row)->editor()->text(), QStringLiteral("12a"));
    holder.setActive(true);
    EXPECT_EQ(field<LineEditField>(*panel, row)->editor()->text(), QStringLiteral("12b"));

    // A null clip is how the panel is emptied, and it disables the form.
    panel->setClip(LazyClipPtr());
    EXPECT_FALSE(panel->isEnabled());
}

// All four columns share one store keyed by clip path, so a single value per clip is read by a
// check box, a combo box, a spin box and a label at the same time.
TEST_F(MetadataPanelTest, EditorsLoadTheirValuesAsTheirKindReadsThem)
{
    auto store = std::make_shared<ColumnStore>();
    MetadataPanel panel;
    int const check = addColumn(panel, new TestColumn(QStringLiteral("Circled"), 3, store));
    int const combo = addColumn(
        panel, new TestColumn(QStringLiteral("Take kind"), 4, store,
                              {QStringLiteral("Good"), QStringLiteral("Bad"), QStringLiteral("Extra")},
                              {QStringLiteral("g"), QStringLiteral("b")}));
    int const spin = addColumn(panel, new TestColumn(QStringLiteral("Take"), 1, store));
    int const label = addColumn(panel, new TestColumn(QStringLiteral("Note"), 6, store));
    auto* checkBox = field<CheckBoxEditField>(panel, check)->editor();
    auto* comboBox = field<ComboBoxEditField>(panel, combo)->editor();
    // The shorter of the two lists decides the items.
    EXPECT_EQ(comboBox->count(), 2);

    // The expected state of two editors for one stored value. A comboItem of -1 means that no item
    // is selected.
    struct Case
    {
        QVariant value;
        bool checked;
        int comboItem;
    };
    // Only the exact text Yes ticks the box, so yes in lower case does not. The combo box looks
    // the value up among g and b: b is item 1, Yes is in neither place and gives -1, and an empty
    // value falls back to item 0.
    Case const cases[] = {
        {QStringLiteral("Yes"), true, -1},
        {QStringLiteral("yes"), false, -1},
        {QStringLiteral("b"), false, 1},
        {QVariant(), false, 0},
    };
    int n = 0;
    for (Case const& c : cases) {
        // Each case gets a clip with a new path, 0 to 3, so no value carries over from the case
        // before.
        LazyClipPtr const clip = pathClip(QString::number(n++));
        store->values[clip->getPath()] = c.value;
        panel.setClip(clip);
        EXPECT_EQ(checkBox->isChecked(), c.checked) << c.value.toString().toStdString();
        EXPECT_EQ(checkBox->toolTip(), c.checked ? QStringLiteral("Yes") : QStringLiteral("No"));
        EXPECT_EQ(comboBox->currentIndex(), c.comboItem) << c.value.toString().toStdString();
    }
    LazyClipPtr const clip = pathClip(QStringLiteral("number"));
    // The number is read as 42 by the spin box and as the text 42 by the label.
    store->values[clip->getPath()] = 42;
    panel.setClip(clip);
    EXPECT_EQ(field<SpinBoxEditField>(panel, spin)->editor()->value(), 42);
    EXPECT_EQ(field<LabelField>(panel, label)->editor()->text(), QStringLiteral("42"));
    EXPECT_EQ(store->writes, 0);
}

// Changing an editor from code can raise the same change signals as a user's edit, so a load could
// be mistaken for one. The write counter has to stay at 0 through every load here.
TEST_F(MetadataPanelTest, LoadingNeverWritesBackEvenWhenTheEditorCannotShowTheValue)
{
    auto store = std::make_shared<ColumnStore>();
    MetadataPanel panel;
    int const decimal = addColumn(panel, new TestColumn(QStringLiteral("Offset"), 2, store));
    int const check = addColumn(panel, new TestColumn(QStringLiteral("Circled"), 3, store));
    int const text = addColumn(panel, new TestColumn(QStringLiteral("Scene"), 0, store));
    // Loaded clips: a write made while editors load would reach them.
    LazyClipPtr const a(new TOVA::LazyClip(makeClip(QStringLiteral("A")), 0));
    LazyClipPtr const b(new TOVA::LazyClip(makeClip(QStringLiteral("B")), 0));
    ASSERT_TRUE(a->getClip() && b->getClip());
    store->values[a->getPath()] = -0.5;
    store->values[b->getPath()] = 2.5;
    // The clip with 2.5 goes first so that the editor really changes on the next load, from 2.5 to
    // 0.0. An editor already at 0.0 would have nothing to signal.
    panel.setClip(b);
    EXPECT_EQ(field<DoubleSpinBoxEditField>(panel, decimal)->editor()->value(), 2.5);
    panel.setClip(a);
    // The editor's range starts at 0; the clip keeps its value.
    EXPECT_EQ(field<DoubleSpinBoxEditField>(panel, decimal)->editor()->value(), 0.0);
    EXPECT_EQ(store->values[a->getPath()].toDouble(), -0.5);

    // A checked box that turns unchecked for differing values must not write to the clips.
    store->values[a->getPath()] = QStringLiteral("Yes");
    panel.setClip(a);
    // The box has to start ticked, or the load of both clips would not untick it and the case
    // would not be tested.
    ASSERT_TRUE(field<CheckBoxEditField>(panel, check)->editor()->isChecked());
    store->values[b->getPath()] = QStringLiteral("No");
    panel.setClip(QList<LazyClipPtr>{a, b});
    EXPECT_FALSE(field<CheckBoxEditField>(panel, check)->editor()->isChecked());
    EXPECT_EQ(field<LineEditField>(panel, text)->editor()->text(), QStringLiteral("<multiple values>"));
    EXPECT_EQ(store->writes, 0);
    EXPECT_EQ(store->values[a->getPath()], QVariant(QStringLiteral("Yes")));
    EXPECT_EQ(store->values[b->getPath()], QVariant(QStringLiteral("No")));
}

// Ratings come from the clips themselves, while the text column comes from the store, so both
// kinds of row are checked for the differing values 2 and 4, and 1 and 2.
TEST_F(MetadataPanelTest, DifferingRatingsDisableTheStarsAndThePlaceholderIsNeverWritten)
{
    browsertest::app();
    QString const first = makeClip(QStringLiteral("A"));
    QString const second = makeClip(QStringLiteral("B"));
    LazyClipPtr const a(new TOVA::LazyClip(first, 0));
    LazyClipPtr const b(new TOVA::LazyClip(second, 0));
    ASSERT_TRUE(a->getClip() && b->getClip());
    a->getClip()->setRating(2);
    b->getClip()->setRating(4);

    auto store = std::make_shared<ColumnStore>();
    MetadataPanel panel;
    int const text = addColumn(panel, new TestColumn(QStringLiteral("Scene"), 0, store));
    store->values[first] = QStringLiteral("1");
    store->values[second] = QStringLiteral("2");
    int const rating = rowNamed(panel, QStringLiteral("Rating"));
    ASSERT_GE(rating, 0);
    panel.setClip(a);
    auto* stars = field<StarRatingEditField>(panel, rating)->editor();
    EXPECT_EQ(stars->starCount(), 2);
    EXPECT_TRUE(stars->isEnabled());

    panel.setClip(QList<LazyClipPtr>{a, b});
    // Zero stars stands for no common rating, and the disabled editor keeps the user from taking
    // it for a real value.
    EXPECT_EQ(stars->starCount(), 0);
    EXPECT_FALSE(stars->isEnabled());
    EXPECT_EQ(field<LineEditField>(panel, text)->editor()->text(), QStringLiteral("<multiple values>"));
    MultiClipTableModel* const model = panel.currentModel();
    // The placeholder is refused for the text row as well, where it would be a valid string.
    // Accepting it would replace 1 and 2 in the two clips with the placeholder.
    EXPECT_FALSE(model->setData(model->index(text, 1), QStringLiteral("<multiple values>"), Qt::EditRole));
    EXPECT_FALSE(model->setData(model->index(rating, 1), QStringLiteral("<multiple values>"), Qt::EditRole));
    EXPECT_EQ(store->writes, 0);
    EXPECT_EQ(a->getClip()->getRating(), 2);
    EXPECT_EQ(b->getClip()->getRating(), 4);

    // A value all clips take is written to each, without undo.
    EXPECT_TRUE(model->setData(model->index(rating, 1), 5, Qt::EditRole));
    EXPECT_EQ(a->getClip()->getRating(), 5);
    EXPECT_EQ(b->getClip()->getRating(), 5);
    // Now that both clips hold 5 there is a common rating again, so the same editor shows it and
    // is enabled without a new setClip().
    EXPECT_EQ(stars->starCount(), 5);
    EXPECT_TRUE(stars->isEnabled());
}

// Clips are written in list order with no rollback. With B refusing, A already holds new, B keeps
// old, and C is not reached.
TEST_F(MetadataPanelTest, AMultiClipWriteStopsAtTheClipThatRefusesAndKeepsTheEarlierOnes)
{
    auto store = std::make_shared<ColumnStore>();
    MetadataPanel panel;
    int const text = addColumn(panel, new TestColumn(QStringLiteral("Scene"), 0, store));
    QList<LazyClipPtr> const clips{pathClip(QStringLiteral("A")), pathClip(QStringLiteral("B")),
                                   pathClip(QStringLiteral("C"))};
    for (LazyClipPtr const& clip : clips)
        store->values[clip->getPath()] = QStringLiteral("old");
    store->refusing = clips[1]->getPath();
    panel.setClip(clips);
    MultiClipTableModel* const model = panel.currentModel();
    EXPECT_FALSE(model->setData(model->index(text, 1), QStringLiteral("new"), Qt::EditRole));
    EXPECT_EQ(store->values[clips[0]->getPath()], QVariant(QStringLiteral("new")));
    EXPECT_EQ(store->values[clips[1]->getPath()], QVariant(QStringLiteral("old")));
    EXPECT_EQ(store->values[clips[2]->getPath()], QVariant(QStringLiteral("old")));
    EXPECT_EQ(model->clips(), clips);
}

// The label is expected to show a short decimal: 24000/1001 is 23.97602… and reads 23.976,
// 60000/1001 is 59.94005… and reads 59.94, and 25/1 has no decimals at all.
TEST_F(MetadataPanelTest, TheProjectTimeBaseReadsAsARateNotAsTheFloatItIsHeldIn)
{
    struct Case
    {
        uint32_t numerator;
        uint32_t denominator;
        char const* shown;
    };
    Case const cases[] = {{24000, 1001, "23.976"}, {60000, 1001, "59.94"}, {30000, 1001, "29.97"}, {25, 1, "25"}};
    MetadataPanel panel;
    int const row = rowNamed(panel, QStringLiteral("Project Time Base"));
    ASSERT_GE(row, 0);
    QString path;
    for (Case const& c : cases) {
        k7q::ClipSpec spec = pellix::test::tinySpec();
        spec.fpsNumerator = c.numerator;
        spec.fpsDenominator = c.denominator;
        // The numerator differs in every case, so it can name the folder that keeps the four clips
        // apart.
        QString const folder = m_dir.filePath(QString::number(c.numerator));
        QDir().mkpath(folder);
        path = QString::fromStdString(pellix::test::makeK7QClip(folder.toStdString(), spec, 2));
        LazyClipPtr const lazy(new TOVA::LazyClip(path, 0));
        ASSERT_TRUE(lazy->getClip());
        panel.setClip(lazy);
        EXPECT_EQ(field<LabelField>(panel, row)->editor()->text(), QLatin1String(c.shown)) << c.shown;
    }
    // A rate the user sets is held as a double; it reads the same way.
    LazyClipPtr const lazy(new TOVA::LazyClip(path, 0));
    boost::shared_ptr<TOVA::Clip> const clip = lazy->getClip();
    ASSERT_TRUE(clip);
    TOVA::framerate_t rate;
    rate.numerator = 60000;
    rate.denominator = 1001;
    // path still names the last clip of the loop, which was made at 25, so reading 59.94 shows
    // that the rate set here is the one displayed.
    clip->set_frame_rate(rate);
    panel.setClip(clip);
    EXPECT_EQ(field<LabelField>(panel, row)->editor()->text(), QStringLiteral("59.94"));
}

TEST_F(MetadataPanelTest, OneRatingChangeIsOneUndoStepThatPutsTheOldRatingBack)
{
    QString const path = makeClip(QStringLiteral("A"));
    LazyClipPtr const lazy(new TOVA::LazyClip(path, 0));
    boost::shared_ptr<TOVA::Clip> const clip = lazy->getClip();
    ASSERT_TRUE(clip);
    clip->setRating(1);
    QUndoStack stack;
    // The stack has to join the application's undo group before setActive(), which has no effect
    // on a stack outside a group. The rating change is expected on the active stack.
    Application::get()->getUndoGroup()->addStack(&stack);
    stack.setActive();

    MetadataPanel panel;
    panel.setClip(clip);
    EXPECT_TRUE(panel.isEnabled());
    int const rating = rowNamed(panel, QStringLiteral("Rating"));
    auto* stars = field<StarRatingEditField>(panel, rating)->editor();
    EXPECT_EQ(stars->starCount(), 1);

    // Emitting the signal directly stands in for a click on the fourth star. The rating goes from
    // 1 to 4 as one command, undo gives 1 again and redo gives 4, and the stars follow each time.
    emit stars->starCountChangedByUser(4);
    EXPECT_EQ(stack.count(), 1);
    EXPECT_EQ(clip->getRating(), 4);
    stack.undo();
    EXPECT_EQ(clip->getRating(), 1);
    EXPECT_EQ(stars->starCount(), 1);
    stack.redo();
    EXPECT_EQ(stars->starCount(), 4);

    // A change made elsewhere reaches the editor through the clip's signals.
    clip->setRating(3);
    clip->zarnInfoChanged();
    EXPECT_EQ(stars->starCount(), 3);
    Application::get()->getUndoGroup()->removeStack(&stack);
}

} // namespace
