/*
 * Checks the panel that DynamicEffectsWidget shows for an effect's properties: sliders,
 * drop-downs, check boxes, text and LUT files. A change goes from a control into the effect and,
 * for undoable kinds, onto the undo stack, and an undo has to reach both the property and the
 * control. A LUT file takes a longer way: its check runs on the global thread pool and the answer
 * comes back through the event loop, so those tests wait for the pool and then let events run.
 * They replace the handler's chooseFile to do without a dialog, and wrap whyUnusable to delay,
 * count or fail the check.
 */
#include "ui/effects/DynamicEffectsWidget.h"
#include "ui/widgets/TextFitCheck.h"
#include "ui/widgets/TovaApplicationStyle.h"

#include "EffectsTestSupport.h"
#include "support/ModalScript.h"

#include "clip/kinds/BlackClip.h"
#include "effects/ZarnEffectProperties.h"
#include "effects/ZarnEffectPropertyPossibleValues.h"
#include "effects/ZarnImageEffectBase.h"
#include "ui/effects/DynamicEffectsWidgetPrivate.h"
#include "ui/effects/EffectPresetManager.h"
#include "ui/effects/GridLayoutMinWidth.h"
#include "ui/widgets/TovaCorrectionControl.h"
#include "ui/widgets/TovaDoubleSpinBox.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaSlider.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <new>

namespace {

using PossibleValues = ZarnEffectPropertyPossibleValues;

// The property kinds no shipped effect carries: a drop-down, a check box, an enableable slider and text.
class KindsEffect : public ZarnImageEffectBase
{
public:
    // Each property reads and writes this object's members through lambdas that capture this, so a
    // test can look at mode, invert, mixOn and label directly to see what a control did.
    KindsEffect() : ZarnImageEffectBase("com.example.kinds", "Kinds", QStringLiteral("kinds"))
    {
        using namespace ZarnEffectProperties;
        // The list pairs each label with its value. Here the values equal the positions, so
        // activating entry 2 sets mode to 2 and the command names Wild.
        addProperty(makeIntProperty(
            QStringLiteral("Mode"), QStringLiteral("mode"),
            PossibleValues::makeEnum(
                {QStringLiteral("Soft"), 0, QStringLiteral("Hard"), 1, QStringLiteral("Wild"), 2}),
            [this](int v) { mode = v; }, [this] { return mode; }));
        addProperty(makeBoolProperty(
            QStringLiteral("Invert"), QStringLiteral("invert"), PossibleValues::makeCheckbox(),
            [this](bool v) { invert = v; }, [this] { return invert; }));
        // The second pair of lambdas reads and writes an enabled flag apart from the value. It
        // gives the row its own check box, and switching that off leaves mix as it was.
        addProperty(makeFloatProperty(
            QStringLiteral("Mix"), QStringLiteral("mix"),
            PossibleValues::makeContinuousRange(0.0, 1.0, 100, 2, 0), [this](float v) { mix = v; },
            [this] { return mix; }, [this](bool v) { mixOn = v; }, [this] { return mixOn; }));
        addProperty(makeEditableStringProperty(
            QStringLiteral("Label"), QStringLiteral("label"), [this](QString const& v) { label = v; },
            [this] { return label; }));
    }
    // Returns a new effect with the initial member values, not a copy of the present settings.
    boost::shared_ptr<ZarnImageEffect> create() const override { return boost::make_shared<KindsEffect>(); }
    AvailableEffects getEffectId() const override { return Saturation; }
    bool hasOCLImplementation() const override { return false; }
    bool hasValidSettings() const override { return true; }

    int mode = 0;
    bool invert = false;
    float mix = 0.5f;
    bool mixOn = true;
    QString label;
};

// The constructor leaves the editor without an effect and the window hidden. A test sets its
// effect first and shows the window when it needs real focus, clicks or sizes.
class DynamicEffectsWidgetTest : public EffectsTest
{
protected:
    DynamicEffectsWidgetTest()
    {
        m_window.clip = boost::make_shared<TOVA::BlackClip>();
        m_editor = new DynamicEffectsWidget(&m_window);
        m_window.setCentralWidget(m_editor);
    }

    // Searches the whole widget tree below the editor and returns the list as it stands at the
    // call, so it is asked again after the effect changes. The tests take entry 0 as the control
    // of the first property.
    template <typename T> QList<T*> controls() const { return m_editor->findChildren<T*>(); }

    FakeMainWindow m_window;
    DynamicEffectsWidget* m_editor;
};

TEST_F(DynamicEffectsWidgetTest, SliderRangesAndStepsFollowThePrecision)
{
    struct Case
    {
        char const* classId;
        int row;
        int sliderMaximum;
        double step;
        int decimals;
    };
    // The slider counts whole steps, so its maximum times the step gives the top of the range:
    // 1000 x 0.001 is 1, 25500 x 0.01 is 255 and 500 x 1 is 500. The step is one unit of the last
    // decimal, so 3 decimals give 0.001 and 0 decimals give 1.
    for (Case const& c : {Case{"com.zarn.effect.filmlook.v1", 0, 1000, 0.001, 3},
                          Case{"com.zarn.effect.unsharpmask.v1", 2, 25500, 0.01, 2},
                          Case{"com.zarn.effect.unsharpmask.v1", 0, 500, 1, 0}}) {
        // A new editor for each case keeps the rows of the previous effect out of the search
        // below.
        DynamicEffectsWidget editor;
        editor.setEffect(effect(c.classId));
        auto const rows = editor.findChildren<TovaCorrectionControl*>();
        // Stops the test before the index below could run past the end of the list.
        ASSERT_GT(rows.size(), c.row) << c.classId;
        TovaCorrectionControl* control = rows[c.row];
        EXPECT_EQ(control->getSlider()->maximum(), c.sliderMaximum) << c.classId << c.row;
        EXPECT_DOUBLE_EQ(control->getSpinBox()->singleStep(), c.step) << c.classId << c.row;
        EXPECT_EQ(control->getSpinBox()->decimals(), c.decimals) << c.classId << c.row;
        EXPECT_GE(editor.gridLayout()->sizeHint().width(), 374);
    }
}

TEST_F(DynamicEffectsWidgetTest, ATypedValueIsOneUndoStepAndUndoMovesTheControlBack)
{
    ZarnImageEffectPtr const grain = filmLook();
    auto const strength = grain->getProperties()[0];
    // Set on the property itself, this start value makes no undo command. It only has to differ
    // from the 0.8 typed later, so that the undo has something to bring back.
    strength->setValue(0.5f);
    m_editor->setEffect(grain);
    m_window.show();
    TovaCorrectionControl* control = controls<TovaCorrectionControl>()[0];
    EXPECT_FLOAT_EQ(control->value(), 0.5f);

    QSignalSpy live(m_editor, &EffectsWidget::scheduleDecodeRequested);
    QSignalSpy batch(m_editor, &EffectsWidget::batchUpdateRequested);
    typeInto(control->getSpinBox(), QStringLiteral("0.8"));
    // Typing may pass through several values on its way to 0.8, so the test asks for at least one
    // live update and not for a fixed number.
    EXPECT_GT(live.count(), 0);
    ASSERT_EQ(undo().count(), 1);
    EXPECT_EQ(undo().command(0)->text(), QStringLiteral("Set Grain Strength to 0.800"));
    EXPECT_FLOAT_EQ(strength->getValue().toFloat(), 0.8f);
    EXPECT_EQ(batch.count(), 0);

    undo().undo();
    EXPECT_FLOAT_EQ(strength->getValue().toFloat(), 0.5f);
    EXPECT_FLOAT_EQ(control->value(), 0.5f);
    // The batch update comes with the undo and not with the edit, whose count was still zero
    // above.
    EXPECT_EQ(batch.count(), 1);

    // Less than one step from where it began: no command.
    typeInto(control->getSpinBox(), QStringLiteral("0.5"));
    EXPECT_EQ(undo().count(), 1);
}

TEST_F(DynamicEffectsWidgetTest, ResetsAreOneUndoStepEvenAtTheDefault)
{
    ZarnImageEffectPtr const sharpen = effect("com.zarn.effect.unsharpmask.v1");
    auto const amount = sharpen->getProperties()[0];
    QVariant const defaultValue = amount->getDefaultValue();
    // Moves the value away from its default, so the first reset has a visible effect. Working from
    // getDefaultValue keeps the test free of the number itself.
    amount->setValue(defaultValue.toFloat() + 40.f);
    m_editor->setEffect(sharpen);
    m_window.show();
    auto const buttons = controls<TovaPushButton>();
    ASSERT_GE(buttons.size(), 3);

    QTest::mouseClick(buttons[0], Qt::LeftButton);
    EXPECT_FLOAT_EQ(amount->getValue().toFloat(), defaultValue.toFloat());
    EXPECT_FLOAT_EQ(controls<TovaCorrectionControl>()[0]->value(), defaultValue.toFloat());
    // The value is already at its default, yet this second click makes a command of its own.
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    EXPECT_EQ(undo().count(), 2);
    // Two undos are needed: the first goes from the default back to the default, the second back
    // to the value 40 above it.
    undo().undo();
    undo().undo();
    EXPECT_FLOAT_EQ(amount->getValue().toFloat(), defaultValue.toFloat() + 40.f);
}

TEST_F(DynamicEffectsWidgetTest, DropDownCheckBoxesAndTextMakeTheirCommands)
{
    // Held by its own type and not as a ZarnImageEffectPtr, so that the members can be read below.
    auto const kinds = boost::make_shared<KindsEffect>();
    m_editor->setEffect(kinds);
    m_window.show();

    TovaDropDown* dropDown = controls<TovaDropDown>()[0];
    EXPECT_EQ(dropDown->currentText(), QStringLiteral("Soft"));
    // Emitting the signal stands in for a pick from the open list. Entry 0 is the mode already
    // set, so it must not make a command; entry 2 must.
    emit dropDown->activated(0);
    EXPECT_EQ(undo().count(), 0);
    emit dropDown->activated(2);
    ASSERT_EQ(undo().count(), 1);
    EXPECT_EQ(undo().command(0)->text(), QStringLiteral("Set Mode to Wild"));
    EXPECT_EQ(kinds->mode, 2);
    undo().undo();
    EXPECT_EQ(kinds->mode, 0);
    EXPECT_EQ(dropDown->currentText(), QStringLiteral("Soft"));

    QList<QCheckBox*> const boxes = controls<QCheckBox>();
    QCheckBox* invert = nullptr;
    QCheckBox* enable = nullptr;
    // The box that enables Mix has no text of its own, while the one for Invert carries its label,
    // so an empty text tells them apart.
    for (QCheckBox* box : boxes)
        (box->text().isEmpty() ? enable : invert) = box;
    ASSERT_TRUE(invert && enable);
    // Aims near the left edge, where the box itself is drawn. The default aim is the widget's
    // centre, which in a stretched row can lie beyond both the box and its text.
    QTest::mouseClick(invert, Qt::LeftButton, Qt::NoModifier, QPoint(8, invert->height() / 2));
    EXPECT_TRUE(kinds->invert);
    QTest::mouseClick(invert, Qt::LeftButton, Qt::NoModifier, QPoint(8, invert->height() / 2));
    EXPECT_FALSE(kinds->invert);
    QTest::mouseClick(enable, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(kinds->mixOn);
    QTest::mouseClick(enable, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(kinds->mixOn);
    // The undone drop-down step gave way to these.
    ASSERT_EQ(undo().count(), 4);
    EXPECT_EQ(undo().command(0)->text(), QStringLiteral("Enable Invert"));
    EXPECT_EQ(undo().command(1)->text(), QStringLiteral("Disable Invert"));
    // Unlike the texts for Invert, this one is the same for switching on and off.
    EXPECT_EQ(undo().command(2)->text(), QStringLiteral("Set Mix Enabled"));
    EXPECT_EQ(undo().command(3)->text(), QStringLiteral("Set Mix Enabled"));

    // Spin boxes contain line edits too, and the search finds them as well. Label is the last
    // property added, so its edit is the last in the list.
    QLineEdit* label = controls<QLineEdit>().last();
    label->setFocus();
    QTest::keyClicks(label, QStringLiteral("ab"));
    EXPECT_EQ(kinds->label, QStringLiteral("ab"));
    // Text goes straight into the effect without a command. No undone command is waiting on the
    // stack here, so a push would have raised the count to 5.
    EXPECT_EQ(undo().count(), 4);
}

TEST_F(DynamicEffectsWidgetTest, AnEmptyFileShowsNoFileChosenAndAChosenOneIsKept)
{
    ZarnImageEffectPtr const lut = effect("com.zarn.effect.lut3d");
    m_editor->setEffect(lut);
    m_window.show();
    QLineEdit* path = nullptr;
    // The panel can hold editable line edits as well; the one that shows the file is read-only.
    for (QLineEdit* edit : controls<QLineEdit>())
        if (edit->isReadOnly())
            path = edit;
    ASSERT_TRUE(path);
    EXPECT_EQ(path->text(), QStringLiteral("No File Chosen"));
    // The handler is a child object of the editor, so it can be found by type and its dialog
    // replaced.
    auto* handler = m_editor->findChild<DynamicEffectsWidgetPrivate::FileChooserHandler*>();
    ASSERT_TRUE(handler);
    // An empty path means that the dialog was cancelled, and the row has to stay as it was.
    handler->chooseFile = [](QWidget*) { return QString(); };
    handler->onButtonClicked();
    EXPECT_EQ(path->text(), QStringLiteral("No File Chosen"));
    QTemporaryDir folder;
    QString const chosen = folder.filePath(QStringLiteral("Warm.cube"));
    QFile file(chosen);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A size of 2 needs 2 x 2 x 2 = 8 entries, with red changing fastest: the second line is 1 0
    // 0. With fewer lines the table would be incomplete.
    file.write("LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n");
    file.close();
    handler->chooseFile = [&chosen](QWidget*) { return chosen; };
    // Returns before the file is taken. The wait that follows has to run the event loop, since the
    // answer arrives through it; its 60000 milliseconds are an upper limit, not a delay.
    handler->onButtonClicked();
    // The file is taken once its check has read it.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return lut->getProperties()[0]->getValue().toString() == chosen; }, 60000));
    EXPECT_EQ(path->text(), chosen);
}

// A file whose check answers after the editor moved on to another effect goes to the effect it was chosen
// for, never into the one shown.
TEST_F(DynamicEffectsWidgetTest, AChoiceAnsweredLateGoesToTheEffectItWasChosenFor)
{
    QTemporaryDir folder;
    QString const chosen = folder.filePath(QStringLiteral("Warm.cube"));
    QFile file(chosen);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n");
    file.close();
    // Both effects are of one kind and have the same file row, so only the handler's own record of
    // whom it asked for can keep the answer apart from the effect now shown.
    ZarnImageEffectPtr const first = effect("com.zarn.effect.lut3d");
    ZarnImageEffectPtr const second = effect("com.zarn.effect.lut3d");
    m_editor->setEffect(first);
    auto* const handler = m_editor->findChild<DynamicEffectsWidgetPrivate::FileChooserHandler*>();
    ASSERT_TRUE(handler);
    std::promise<void> release;
    // The lambda below is stored in a copyable function object, which a plain future could not be
    // part of; a shared future can be copied.
    std::shared_future<void> const released = release.get_future().share();
    handler->chooseFile = [&chosen](QWidget*) { return chosen; };
    // The capture takes the present check before the assignment replaces it, so the wrapper calls
    // the real check and not itself. Until the release, the check stands still on its pool thread.
    handler->whyUnusable = [check = handler->whyUnusable, released](QString const& path) {
        released.wait();
        return check(path);
    };
    // The order makes the case: the check starts for the first effect, the editor moves on to the
    // second, and only then may the check finish.
    handler->onButtonClicked();
    m_editor->setEffect(second);
    // Has to come before waitForDone, which would otherwise wait forever for a check that is
    // itself waiting.
    release.set_value();
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return first->getProperties()[0]->getValue().toString() == chosen; }, 60000));
    // The second effect never had a file, so any path here would have come from the late answer.
    EXPECT_TRUE(second->getProperties()[0]->getValue().toString().isEmpty());
}

// Under the program's style the LUT effects' Load button reads "Load", not ".oad".
TEST_F(DynamicEffectsWidgetTest, TheLutEffectsLoadButtonShowsItsTextWhole)
{
    // Comes before the effect's rows are shown, so that the button is measured and drawn in this
    // style.
    TovaApplicationStyle::ensureApplied();
    for (char const* id : {"com.zarn.effect.lut1d", "com.zarn.effect.lut3d"}) {
        SCOPED_TRACE(id);
        m_editor->setEffect(effect(id));
        m_window.show();
        QCoreApplication::processEvents();
        QPushButton* load = nullptr;
        // Only a visible button counts, so a hidden one with the same caption is passed over.
        for (QPushButton* button : controls<QPushButton>())
            if (button->text() == QLatin1String("Load") && button->isVisible())
                load = button;
        ASSERT_TRUE(load);
        EXPECT_TRUE(textFits(load));
        // Focused from the keyboard, the button marks its focus with its border and draws nothing over its
        // caption: inside the border it looks as it does unfocused.
        QImage const unfocused = load->grab().toImage();
        // A widget has focus only in the active window. The attribute tells the style that focus
        // came from the keyboard, as after a Tab key; without it a style may leave out its focus
        // mark, and the comparison would prove nothing.
        QApplication::setActiveWindow(&m_window);
        m_window.setAttribute(Qt::WA_KeyboardFocusChange);
        load->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        EXPECT_TRUE(load->hasFocus());
        EXPECT_TRUE(textFits(load)) << "focused";
        QImage const focused = load->grab().toImage();
        // The loops read both pictures at the same coordinates, so a smaller one would be read
        // outside its bounds.
        ASSERT_EQ(focused.size(), unfocused.size());
        int changed = 0;
        // Leaves out two pixels on each side, where the border may change with the focus. In a
        // picture 24 pixels high, rows 2 to 21 are compared.
        for (int y = 2; y < focused.height() - 2; ++y)
            for (int x = 2; x < focused.width() - 2; ++x)
                changed += focused.pixel(x, y) != unfocused.pixel(x, y);
        EXPECT_EQ(changed, 0) << "the focus mark covers the caption";
        // Keeps the focus out of the next round, whose first picture has to show the button
        // unfocused.
        load->clearFocus();
    }
}

// A LUT effect's file that the render cannot read is named in red, with why in the tip, when it is chosen
// and when the effect is shown again after the file went missing; a readable one is shown as usual.
TEST_F(DynamicEffectsWidgetTest, ALutFileThatCannotBeReadIsNamedWithWhy)
{
    QTemporaryDir folder;
    // Writes one file and returns its path. The local QFile closes when the lambda returns, so the
    // text is on disk before anyone reads it. The open is checked with EXPECT because an ASSERT
    // returns without a value, which this lambda cannot do.
    auto const write = [&folder](char const* name, QByteArray const& text) {
        QString const path = folder.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    };
    QString const cube3d = write("Warm.cube", "LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n"
                                              "0 0 0.5\n1 0 0.5\n0 1 0.5\n1 1 0.5\n");
    QString const cube1d = write("Curve.cube", "LUT_1D_SIZE 2\n0 0 0\n1 1 1\n");
    // As other tools write them: a title, comments and the unit domain.
    QString const titled = write("Titled.cube", "# Created by a grading tool\nTITLE \"Print film\"\n"
                                                "DOMAIN_MIN 0 0 0\nDOMAIN_MAX 1 1 1\nLUT_1D_SIZE 2\n"
                                                "0 0 0\n1 1 1\n");
    // Refused files as a hand edit or another tool leaves them: each names its one fault.
    QString const wide =
        write("Wide.cube", "DOMAIN_MIN 0 0 0\nDOMAIN_MAX 2 2 2\nLUT_1D_SIZE 2\n0 0 0\n1 1 1\n");
    QString const unsized = write("Unsized.cube", "0 0 0\n1 1 1\n");
    QString const notes = write("Notes.cube", "these are not numbers\n");
    QString const worded = write("Worded.cube", "LUT_1D_SIZE 3\n0 0 0\n0.5 half 0.5\n1 1 1\n");
    QString const nan = write("Nan.cube", "# exported\nLUT_1D_SIZE 3\n0 0 0\n0.5 nan 0.5\n1 1 1\n");
    QString const shortTable = write("Short.cube", "LUT_1D_SIZE 4\n0 0 0\n1 1 1\n");
    QString const shortLine = write("Short.lut", "LUT: 1 4\n0\n1\n2\n");
    // As the issue met them: a second line of hundreds of MB, and one just too long to be a line of a LUT.
    // Sparse, they take no room.
    QString const huge = write("Huge.cube", "LUT_3D_SIZE 33\n");
    // Growing the file adds zero bytes and no line break, so all that follows the first line is
    // one single line. At 300 MB the file is refused for its size, before the length of that line
    // matters.
    ASSERT_TRUE(QFile::resize(huge, 300ll * 1024 * 1024));
    QString const longLine = write("Long.cube", "LUT_3D_SIZE 33\n");
    // With 4 MB the file stays below the 64 MB limit, so here it is the 4 KB limit on a line that
    // refuses it.
    ASSERT_TRUE(QFile::resize(longLine, 4 * 1024 * 1024));
    QString const longLine1d = write("Long1D.cube", "LUT_1D_SIZE 2\n");
    ASSERT_TRUE(QFile::resize(longLine1d, 4 * 1024 * 1024));
    QString const missing = folder.filePath(QStringLiteral("Gone.cube"));
    // The tip takes the full path and then the reason as a sentence of its own, which is why the
    // expected reason gets a capital letter below.
    QString const why =
        QStringLiteral("The LUT %1 could not be read, so the picture is shown without it. %2");
    struct Case
    {
        char const* effect;
        QString path;
        QString reason; // empty: the file is read
    } const cases[] = {
        {"com.zarn.effect.lut3d", cube3d, {}},
        {"com.zarn.effect.lut3d", missing, QStringLiteral("the file does not exist.")},
        {"com.zarn.effect.lut3d", notes,
         QStringLiteral("it is not a 3D LUT file: it has no LUT_3D_SIZE line.")},
        {"com.zarn.effect.lut3d", huge,
         QStringLiteral("it is not a 3D LUT file: the file is 300.0 MB; files over 64.0 MB are not read.")},
        {"com.zarn.effect.lut3d", longLine,
         QStringLiteral(
             "it is not a 3D LUT file: line 2 is longer than 4 KB, longer than any line of a LUT file.")},
        {"com.zarn.effect.lut1d", longLine1d,
         QStringLiteral(
             "it is not a 1D LUT: line 2 is longer than 4 KB, longer than any line of a LUT file.")},
        {"com.zarn.effect.lut1d", cube1d, {}},
        {"com.zarn.effect.lut1d", missing, QStringLiteral("the file does not exist.")},
        {"com.zarn.effect.lut1d", titled, {}},
        {"com.zarn.effect.lut1d", notes,
         QStringLiteral(
             "it is not a 1D LUT: line 1 holds the word \"these\" where an entry's three numbers belong.")},
        {"com.zarn.effect.lut1d", wide,
         QStringLiteral(
             "it is not a 1D LUT: line 2 gives the domain maximum 2 2 2; this effect reads tables for "
             "inputs 0 to 1 only.")},
        {"com.zarn.effect.lut1d", worded,
         QStringLiteral(
             "it is not a 1D LUT: line 3 holds the word \"half\" where an entry's three numbers belong.")},
        {"com.zarn.effect.lut1d", nan,
         QStringLiteral("it is not a 1D LUT: line 4 holds a NaN where an entry's three numbers belong.")},
        {"com.zarn.effect.lut1d", shortTable,
         QStringLiteral("it is not a 1D LUT: it holds 2 entries where its LUT_1D_SIZE gives 4.")},
        {"com.zarn.effect.lut1d", shortLine,
         QStringLiteral("it is not a 1D LUT: it holds 3 values where its LUT: line gives 4.")},
        {"com.zarn.effect.lut1d", unsized,
         QStringLiteral("it is not a 1D LUT: line 1 holds an entry before any LUT_1D_SIZE line.")},
    };
    for (Case const& c : cases) {
        // The brackets are needed: they join the space to a std::string first, as two plain
        // character pointers cannot be added.
        SCOPED_TRACE(c.effect + (" " + c.path.toStdString()));
        auto* const editor = new DynamicEffectsWidget(&m_window);
        // The window disposes of the central widget it had, at first the fixture's editor, so
        // m_editor must not be used from here on.
        m_window.setCentralWidget(editor);
        ZarnImageEffectPtr const lut = effect(c.effect);
        editor->setEffect(lut);
        auto* const handler = editor->findChild<DynamicEffectsWidgetPrivate::FileChooserHandler*>();
        ASSERT_TRUE(handler);
        QLineEdit* path = nullptr;
        for (QLineEdit* edit : editor->findChildren<QLineEdit*>())
            if (edit->isReadOnly())
                path = edit;
        ASSERT_TRUE(path);
        handler->chooseFile = [&c](QWidget*) { return c.path; };
        // The count is raised on a pool thread and read on this one, so it is atomic. The wrapped
        // check shares ownership, so the counter lives as long as the handler may still call it.
        auto const checks = std::make_shared<std::atomic<int>>(0);
        handler->whyUnusable = [check = handler->whyUnusable, checks](QString const& file) {
            ++*checks;
            return check(file);
        };
        // Chosen through the panel's own Load button.
        QPushButton* load = nullptr;
        for (QPushButton* button : editor->findChildren<QPushButton*>())
            if (button->text() == QLatin1String("Load"))
                load = button;
        ASSERT_TRUE(load);
        QTest::mouseClick(load, Qt::LeftButton);
        // The check runs off the window's thread; give it time to answer before looking.
        QThreadPool::globalInstance()->waitForDone();
        // The pool being done means only that the check has returned; its answer reaches the panel
        // when the events run. The other way round, the test could look too early.
        QCoreApplication::processEvents();
        // The window is still hidden, so isVisible would be false for every label. isVisibleTo
        // asks whether the label would show if the editor did.
        auto const shownReason = [editor](QString const& text) {
            for (QLabel* label : editor->findChildren<QLabel*>())
                if (label->isVisibleTo(editor) && label->text() == text)
                    return label;
            // Both returns need the same type for the lambda's result to be deduced, which a bare
            // nullptr would not give.
            return static_cast<QLabel*>(nullptr);
        };
        if (c.reason.isEmpty()) {
            EXPECT_EQ(path->text(), c.path);
            EXPECT_EQ(lut->getProperties()[0]->getValue().toString(), c.path);
            EXPECT_EQ(path->toolTip(), c.path);
            EXPECT_TRUE(path->styleSheet().isEmpty());
            // A file that is read shows no reason.
            for (QLabel* label : editor->findChildren<QLabel*>()) {
                EXPECT_FALSE(label->isVisibleTo(editor) && label->text().startsWith("Not used"));
            }
            // Shown again unchanged, the file is not read again.
            editor->setEffect(lut);
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
            // The one check is that of the choice through Load; showing the effect again used its
            // answer.
            EXPECT_EQ(checks->load(), 1);
            EXPECT_TRUE(path->styleSheet().isEmpty());
            // The file goes missing: the effect shown again names it.
            ASSERT_TRUE(QFile::rename(c.path, c.path + QStringLiteral(".moved")));
            // The path in the effect is unchanged, but the file behind it is gone, and that is
            // enough for a second check. The effect keeps its path, which the panel then marks.
            editor->setEffect(lut);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !path->styleSheet().isEmpty(); }, 60000));
            EXPECT_EQ(path->toolTip(), why.arg(c.path, QStringLiteral("The file does not exist.")));
            EXPECT_EQ(checks->load(), 2);
            // Gives the file its name back, so the case leaves the folder as it found it.
            ASSERT_TRUE(QFile::rename(c.path + QStringLiteral(".moved"), c.path));
        } else {
            // A file that cannot be used is not written into the look: the effect keeps no file, and the
            // panel says which file was refused and why.
            EXPECT_TRUE(lut->getProperties()[0]->getValue().toString().isEmpty());
            EXPECT_EQ(path->text(), QStringLiteral("No File Chosen"));
            EXPECT_TRUE(path->styleSheet().isEmpty());
            // The message uses the bare file name and the reason in lower case, as in "Gone.cube
            // was not loaded: the file does not exist." The path row keeps its neutral text, as
            // the effect took nothing.
            EXPECT_TRUE(
                shownReason(QFileInfo(c.path).fileName() + QStringLiteral(" was not loaded: ") + c.reason))
                << "the panel does not say why the file was refused";
            EXPECT_EQ(checks->load(), 1);
            // A look read from disk that names the file: the panel names it in red and says why.
            lut->getProperties()[0]->setValue(c.path);
            // setValue goes around the panel and its check, so the refused path is now in the
            // effect. Showing the effect starts the check, and the path is marked but not removed.
            editor->setEffect(lut);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !path->styleSheet().isEmpty(); }, 60000));
            EXPECT_EQ(path->text(), c.path);
            QString sentence = c.reason;
            // The reasons start in lower case because the panel puts them after a colon. In the
            // tip they begin a sentence, so "it is not" becomes "It is not". This branch runs only
            // for a reason that is not empty, so there is a first letter.
            sentence[0] = sentence[0].toUpper();
            EXPECT_EQ(path->toolTip(), why.arg(c.path, sentence));
            // The panel itself says why, not only the tip, wrapped inside the panel's width.
            QLabel* const shownWhy = shownReason(QStringLiteral("Not used: ") + c.reason);
            EXPECT_TRUE(shownWhy) << "the panel does not say why";
            // EXPECT_TRUE reports a missing label but lets the test go on, so the pointer is
            // tested again before use.
            if (shownWhy) {
                // The minimum width is the hard case for a long reason. The window has to be shown
                // and its events run before the layout gives the label its real place and size.
                m_window.resize(GridLayoutMinWidth::MinimumWidth, 400);
                m_window.show();
                QCoreApplication::processEvents();
                EXPECT_TRUE(shownWhy->wordWrap());
                // Maps the label's corner into the editor's coordinates and keeps its full size,
                // so contains fails if even one edge sticks out.
                QRect const inPanel(shownWhy->mapTo(editor, QPoint(0, 0)), shownWhy->size());
                EXPECT_TRUE(editor->rect().contains(inPanel))
                    << inPanel.x() << "," << inPanel.y() << " " << inPanel.width() << "x" << inPanel.height();
                EXPECT_TRUE(textFits(shownWhy));
                // The focused Load button keeps its caption readable beside the reason.
                for (QPushButton* button : editor->findChildren<QPushButton*>())
                    if (button->text() == QLatin1String("Load")) {
                        button->setFocus();
                        QCoreApplication::processEvents();
                        EXPECT_TRUE(textFits(button));
                    }
                // The next case starts with a hidden window again, like the first one.
                m_window.hide();
            }
        }
        m_window.setCentralWidget(new QWidget);
    }
}

TEST_F(DynamicEffectsWidgetTest, APresetIsOneUndoStepAndItsUndoRestoresTheControls)
{
    ZarnImageEffectPtr const grain = filmLook();
    m_editor->setEffect(grain);
    m_window.show();
    ASSERT_TRUE(m_editor->presetManager());
    std::unique_ptr<QWidget> button(m_editor->getTitleBarWidget());
    ASSERT_TRUE(button);
    button.release(); // the manager owns it

    ZarnImageEffectPtr const other = filmLook();
    // The preset's content comes from a second effect, so the edited one is untouched until the
    // preset is applied.
    other->getProperties()[0]->setValue(0.25f);
    // Read before the preset is applied, as the undo has to return to this value.
    float const before = grain->getProperties()[0]->getValue().toFloat();
    QSignalSpy batch(m_editor, &EffectsWidget::batchUpdateRequested);
    // Emitting the signal stands in for a pick from the manager's presets and hands over the name
    // and the stored settings.
    emit m_editor->presetManager()->applyPresetRequested(QStringLiteral("Fine"), other->getSessionData());
    // A preset carries the settings of the whole effect, yet it has to be undone in one step and
    // not property by property.
    ASSERT_EQ(undo().count(), 1);
    EXPECT_EQ(undo().command(0)->text(), QStringLiteral("Apply Preset Fine"));
    TovaCorrectionControl* control = controls<TovaCorrectionControl>()[0];
    EXPECT_FLOAT_EQ(control->value(), 0.25f);
    undo().undo();
    EXPECT_FLOAT_EQ(grain->getProperties()[0]->getValue().toFloat(), before);
    EXPECT_FLOAT_EQ(control->value(), before);
    EXPECT_GE(batch.count(), 1);
}

TEST_F(DynamicEffectsWidgetTest, ASecondEffectOfTheKindKeepsTheRowsAndShowsItsValues)
{
    ZarnImageEffectPtr const first = filmLook();
    ZarnImageEffectPtr const second = filmLook();
    second->getProperties()[0]->setValue(0.75f);
    m_editor->setEffect(first);
    int const rows = controls<TovaCorrectionControl>().size();
    m_editor->setEffect(second);
    // Equal counts show that no second set of rows was added beside the first.
    EXPECT_EQ(controls<TovaCorrectionControl>().size(), rows);
    TovaCorrectionControl* control = controls<TovaCorrectionControl>()[0];
    EXPECT_FLOAT_EQ(control->value(), 0.75f);
    m_window.show();
    // The kept rows have to be tied to the second effect now. A row still tied to the first would
    // show 0.6 but write it into the wrong effect.
    typeInto(control->getSpinBox(), QStringLiteral("0.6"));
    EXPECT_FLOAT_EQ(second->getProperties()[0]->getValue().toFloat(), 0.6f);
    // The first effect was never changed, so it is compared with a new one and no default value is
    // written into the test.
    EXPECT_FLOAT_EQ(first->getProperties()[0]->getValue().toFloat(),
                    filmLook()->getProperties()[0]->getValue().toFloat());
}

} // namespace

// A LUT check that finds no memory, asked for by a choice through Load or by showing the effect, is said
// once and takes nothing; asked again, the file is checked and taken.
TEST_F(DynamicEffectsWidgetTest, ALutCheckThatFindsNoMemoryTakesNothingAndIsSaid)
{
    QTemporaryDir folder;
    QString const chosen = folder.filePath(QStringLiteral("Warm.cube"));
    QFile file(chosen);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n");
    file.close();
    // One way to have a file checked, with the effect's file before and after it. Both ways take
    // the same arguments, so one loop runs them, and each ignores what it does not need.
    struct Road
    {
        char const* what;
        // The effect's file before the check; the one it holds once the retry answered.
        QString before;
        QString after;
        std::function<void(DynamicEffectsWidget&, ZarnImageEffectPtr const&, QPushButton&)> ask;
    };
    auto const load = [](DynamicEffectsWidget&, ZarnImageEffectPtr const&, QPushButton& button) {
        QTest::mouseClick(&button, Qt::LeftButton);
    };
    auto const show = [](DynamicEffectsWidget& editor, ZarnImageEffectPtr const& lut, QPushButton&) {
        editor.setEffect(lut);
    };
    // Through Load the value goes from empty to the chosen path. When the effect is shown, it
    // holds that path from start to end, so only the number of checks can tell that the retry took
    // place.
    Road const roads[] = {
        {"a file chosen through Load", QString(), chosen, load},
        {"the effect's file shown", chosen, chosen, show},
    };
    for (Road const& road : roads) {
        SCOPED_TRACE(road.what);
        auto* const editor = new DynamicEffectsWidget(&m_window);
        m_window.setCentralWidget(editor);
        ZarnImageEffectPtr const lut = effect("com.zarn.effect.lut3d");
        lut->getProperties()[0]->setValue(road.before);
        editor->setEffect(lut);
        // Showing the effect can already start a check of its file. It is left to finish with the
        // real function before the wrapper goes in, so it is neither failed nor counted.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        auto* const handler = editor->findChild<DynamicEffectsWidgetPrivate::FileChooserHandler*>();
        ASSERT_TRUE(handler);
        QPushButton* button = nullptr;
        for (QPushButton* each : editor->findChildren<QPushButton*>())
            if (each->text() == QLatin1String("Load"))
                button = each;
        ASSERT_TRUE(button);
        handler->chooseFile = [&chosen](QWidget*) { return chosen; };
        // Read on a pool thread while this one changes it, hence atomic, and shared so that it
        // outlives the round if the handler does.
        auto const failing = std::make_shared<std::atomic<bool>>(true);
        auto const checked = std::make_shared<std::atomic<int>>(0);
        handler->whyUnusable = [check = handler->whyUnusable, failing, checked](QString const& path) {
            // The exception leaves the check on the pool thread, as a real shortage would. It is
            // thrown before the count goes up, so only checks that reach the real function are
            // counted.
            if (*failing)
                throw std::bad_alloc();
            ++*checked;
            return check(path);
        };
        // The file was written since it was last read, so showing it checks it again.
        QFile::remove(chosen);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The extra line break at the end gives the file another size than before, while the table
        // stays the same.
        file.write("LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n\n");
        file.close();
        {
            pellix::test::ModalScript script;
            script.answer(QStringLiteral("Not Enough Memory"), QStringLiteral("OK"));
            road.ask(*editor, lut, *button);
            // The check answers later than the request, so the box appears while this wait runs
            // the event loop and the script closes it there.
            ASSERT_TRUE(QTest::qWaitFor([&] { return script.done(); }, 60000));
            // Lets whatever is still under way finish before the boxes are counted, so that a
            // second message would be seen too.
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
            ASSERT_EQ(script.seen().size(), 1u);
            EXPECT_EQ(script.seen().front().text,
                      QStringLiteral("Not enough memory to check Warm.cube.\nNothing was changed."));
        }
        // A failed check leaves the file alone: still none after Load, still the chosen one after
        // showing.
        EXPECT_EQ(lut->getProperties()[0]->getValue().toString(), road.before);
        *failing = false;
        // The file has not changed since the failed attempt, but it still has to be checked. A
        // shortage of memory must not be remembered as an answer about the file.
        road.ask(*editor, lut, *button);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return lut->getProperties()[0]->getValue().toString() == road.after; }, 60000));
        // When the effect is shown, the wait above ends at once because the value is already
        // right. The check may still be running then, so it is waited for before it is counted.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        EXPECT_EQ(checked->load(), 1);
        // The earlier shortage must not leave a reason standing in the panel once the file has
        // been read.
        for (QLabel* label : editor->findChildren<QLabel*>())
            EXPECT_FALSE(label->isVisibleTo(editor) && label->text().startsWith("Not used"));
    }
}
