#include "WidgetTestSupport.h"

#include "ui/widgets/ReadOnlyFieldKeys.h"
#include "ui/widgets/TovaDoubleSpinBox.h"
#include "ui/widgets/TovaSpinBox.h"

#include <QAction>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <functional>

namespace {

// A panel that acts on single keys, as the viewer's ratings do: it counts the presses that reach it.
class KeyedPanel : public QWidget
{
public:
    int keys = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        ++keys;
        event->accept();
    }
};

TEST_F(WidgetsTest, SpinBoxReportsOneDeltaForABurstOfChanges)
{
    TovaSpinBox box(nullptr, true, false);
    box.setRange(0, 100);
    box.setSpinValue(10);
    QSignalSpy delta(&box, QOverload<int, int>::of(&TovaSpinBox::valueDelta));
    QSignalSpy bare(&box, QOverload<>::of(&TovaSpinBox::valueDelta));
    box.setValue(12);
    box.setValue(15);
    box.setValue(17);
    ASSERT_TRUE(delta.wait(60000));
    ASSERT_EQ(delta.count(), 1);
    EXPECT_EQ(delta.at(0).at(0).toInt(), 10);
    EXPECT_EQ(delta.at(0).at(1).toInt(), 17);
    EXPECT_EQ(bare.count(), 1);

    // Values set from code make the base and report nothing.
    box.setSpinValue(40);
    EXPECT_FALSE(delta.wait(900));

    // Changes smaller than the step give nothing and keep the base.
    box.setSingleStep(5);
    box.setValue(43);
    EXPECT_FALSE(delta.wait(900));
    box.setValue(46);
    ASSERT_TRUE(delta.wait(60000));
    EXPECT_EQ(delta.last().at(0).toInt(), 40);
    EXPECT_EQ(delta.last().at(1).toInt(), 46);
}

TEST_F(WidgetsTest, SpinBoxUpKeyStepsAndCommits)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* box = new TovaSpinBox(nullptr, true, false);
    layout->addWidget(box);
    box->setRange(0, 100);
    box->setSpinValue(5);
    // A window shortcut on a key that the box also takes: typing must go into the box.
    auto* shortcut = new QAction(&window);
    shortcut->setShortcut(QKeySequence(Qt::Key_3));
    shortcut->setShortcutContext(Qt::WindowShortcut);
    window.addAction(shortcut);
    QSignalSpy fired(shortcut, &QAction::triggered);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    box->setFocus();
    ASSERT_TRUE(box->hasFocus());

    QSignalSpy finished(box, &QAbstractSpinBox::editingFinished);
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(box->value(), 6);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 60000);

    box->selectAll();
    QTest::keyClick(box, Qt::Key_3);
    EXPECT_EQ(fired.count(), 0);
    EXPECT_EQ(box->text(), "3");
}

TEST_F(WidgetsTest, SpinBoxWheelMovedCarriesTheValueAfterTheStep)
{
    TovaSpinBox box(nullptr, false, true);
    box.setRange(0, 100);
    box.setSpinValue(20);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    EXPECT_EQ(box.buttonSymbols(), QAbstractSpinBox::UpDownArrows);
    QSignalSpy wheel(&box, &TovaSpinBox::wheelMoved);
    sendWheel(&box, wheelUp());
    ASSERT_EQ(wheel.count(), 1);
    EXPECT_EQ(wheel.at(0).at(0).toInt(), 21);
    EXPECT_EQ(box.value(), 21);
}

TEST_F(WidgetsTest, TextBoxIsAButtonlessRightAlignedBox)
{
    TovaTextBox box;
    EXPECT_EQ(box.buttonSymbols(), QAbstractSpinBox::NoButtons);
    EXPECT_TRUE(box.alignment() & Qt::AlignRight);
    EXPECT_STREQ(box.metaObject()->className(), "TovaTextBox");
}

} // namespace

namespace {

// A box in a window with Save and Undo actions: a Ctrl shortcut takes the typed value, and its delta,
// before its action runs; an Alt key no shortcut takes never types; Ctrl+Z is the box's while it holds
// typed text, the window's once it holds none.
TEST_F(WidgetsTest, SpinBoxCommitsTypedTextBeforeAShortcutAndLeavesUndoToTheWindowOnceCommitted)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* box = new TovaSpinBox(nullptr, true, false);
    layout->addWidget(box);
    box->setRange(0, 100);
    box->setSpinValue(5);
    auto const addAction = [&](QKeySequence const& keys) {
        auto* action = new QAction(&window);
        action->setShortcut(keys);
        window.addAction(action);
        return action;
    };
    QAction* const save = addAction(QKeySequence(QStringLiteral("Ctrl+S")));
    QAction* const undo = addAction(QKeySequence::Undo);
    QSignalSpy delta(box, QOverload<int, int>::of(&TovaSpinBox::valueDelta));
    int valueAtSave = -1;
    int deltasAtSave = -1;
    QObject::connect(save, &QAction::triggered, [&] {
        valueAtSave = box->value();
        deltasAtSave = delta.count();
    });
    QSignalSpy undone(undo, &QAction::triggered);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    box->setFocus();
    ASSERT_TRUE(box->hasFocus());

    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("42"));
    ASSERT_EQ(box->value(), 5);
    QTest::keyClick(box, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(valueAtSave, 42);
    EXPECT_EQ(deltasAtSave, 1);
    ASSERT_EQ(delta.count(), 1);
    EXPECT_EQ(delta.at(0).at(0).toInt(), 5);
    EXPECT_EQ(delta.at(0).at(1).toInt(), 42);

    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClick(box, Qt::Key_7, Qt::AltModifier);
    EXPECT_EQ(box->text(), QStringLiteral("42"));

    // Committed: nothing of the box's own to undo.
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undone.count(), 1);
    QTest::keyClick(box, Qt::Key_Backspace);
    ASSERT_EQ(box->text(), QStringLiteral("4"));
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undone.count(), 1);
    EXPECT_EQ(box->text(), QStringLiteral("42"));
    EXPECT_EQ(delta.count(), 1);
}

// Each kind of field, read-only: what it would type stays in it and never reaches the panel around it, a Ctrl
// key still reaches the window's action; editable again, it types.
TEST_F(WidgetsTest, AReadOnlyFieldKeepsTheKeysItWouldTypeFromThePanelAroundIt)
{
    struct Field
    {
        char const* name;
        std::function<QWidget*()> make;
        std::function<void(QWidget*, bool)> setReadOnly;
        std::function<QString(QWidget*)> text;
    };
    auto const edit = [](QWidget* w) { return static_cast<QLineEdit*>(w); };
    auto const box = [](QWidget* w) { return static_cast<QAbstractSpinBox*>(w); };
    Field const fields[] = {
        {"a text field",
         [] {
             auto* field = new QLineEdit;
             ReadOnlyFieldKeys::install(field);
             return field;
         },
         [edit](QWidget* w, bool on) { edit(w)->setReadOnly(on); },
         [edit](QWidget* w) { return edit(w)->text(); }},
        {"an integer box", [] { return new TovaSpinBox(nullptr, true, false); },
         [box](QWidget* w, bool on) { box(w)->setReadOnly(on); },
         [box](QWidget* w) { return box(w)->text(); }},
        {"a real box", [] { return new TovaDoubleSpinBox(nullptr, true, true); },
         [box](QWidget* w, bool on) { box(w)->setReadOnly(on); },
         [box](QWidget* w) { return box(w)->text(); }},
    };
    for (Field const& f : fields) {
        SCOPED_TRACE(f.name);
        KeyedPanel panel;
        auto* layout = new QVBoxLayout(&panel);
        QWidget* const field = f.make();
        layout->addWidget(field);
        auto* save = new QAction(&panel);
        save->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
        panel.addAction(save);
        QSignalSpy saved(save, &QAction::triggered);
        panel.show();
        panel.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
        field->setFocus();
        ASSERT_TRUE(field->hasFocus());

        f.setReadOnly(field, true);
        QString const shown = f.text(field);
        QTest::keyClicks(field, QStringLiteral("12 a"));
        QTest::keyClick(field, Qt::Key_3, Qt::KeypadModifier);
        EXPECT_EQ(panel.keys, 0) << "a key typed into the read-only field reached the panel";
        EXPECT_EQ(f.text(field), shown);
        QTest::keyClick(field, Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(saved.count(), 1);

        // Ctrl's own press went on to the panel, as any key no field or shortcut takes does.
        panel.keys = 0;
        f.setReadOnly(field, false);
        QMetaObject::invokeMethod(field, "selectAll");
        QTest::keyClicks(field, QStringLiteral("7"));
        EXPECT_EQ(f.text(field), QStringLiteral("7"));
        EXPECT_EQ(panel.keys, 0);
    }
}

// What the field holding the keyboard was typed is committed, as leaving it does, once per edit; a field
// without typed text reports nothing.
TEST_F(WidgetsTest, TheFocusedFieldsTypedTextIsCommittedOnce)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* box = new TovaSpinBox(nullptr, true, false);
    auto* edit = new QLineEdit;
    layout->addWidget(box);
    layout->addWidget(edit);
    box->setRange(0, 100);
    box->setSpinValue(5);
    QSignalSpy delta(box, QOverload<int, int>::of(&TovaSpinBox::valueDelta));
    QSignalSpy finished(edit, &QLineEdit::editingFinished);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    box->setFocus();
    SpinBoxEventFilter::commitFocusedField();
    EXPECT_EQ(delta.count(), 0);
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("42"));
    ASSERT_EQ(box->value(), 5);
    SpinBoxEventFilter::commitFocusedField();
    EXPECT_EQ(box->value(), 42);
    ASSERT_EQ(delta.count(), 1);
    EXPECT_EQ(delta.at(0).at(1).toInt(), 42);
    EXPECT_TRUE(box->hasFocus()) << "the commit took the keyboard from the field";

    edit->setFocus();
    SpinBoxEventFilter::commitFocusedField();
    EXPECT_EQ(finished.count(), 0);
    QTest::keyClicks(edit, QStringLiteral("name"));
    SpinBoxEventFilter::commitFocusedField();
    SpinBoxEventFilter::commitFocusedField();
    EXPECT_EQ(finished.count(), 1);
}

} // namespace
