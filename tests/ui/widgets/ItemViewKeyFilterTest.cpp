#include "WidgetTestSupport.h"

#include "ui/widgets/ItemViewKeyFilter.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTextEdit>
#include <QTreeView>

namespace {

// A window with window-wide single-key shortcuts around a panel and its tree, as the main window's
// application actions stand around the file browser.
class ItemViewKeyFilterTest : public WidgetsTest
{
protected:
    void SetUp() override
    {
        WidgetsTest::SetUp();
        auto* const layout = new QVBoxLayout(&window);
        layout->addWidget(panel);
        auto* const inner = new QVBoxLayout(panel);
        inner->addWidget(tree);
        inner->addWidget(edit);
        inner->addWidget(button);
        tree->setModel(&model);
        tree->setCurrentIndex(model.index(0, 0));
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QWidget window;
    QWidget* const panel = new QWidget;
    QTreeView* const tree = new QTreeView;
    QLineEdit* const edit = new QLineEdit;
    QPushButton* const button = new QPushButton(QStringLiteral("OK"));
    QStringListModel model{QStringList{"alpha", "home", "omega"}};
    ItemViewKeyFilter filter;
};

// Each key pressed with the tree focused, with the shortcut on the window, the tree or its panel; and the
// window's letter on a focused button, where it acts.
TEST_F(ItemViewKeyFilterTest, AFocusedTreeKeepsItsKeysAndTheWindowsOthersStillFire)
{
    struct Case
    {
        char const* key;
        Qt::ShortcutContext context;
        char owner; // 'W' the window, 'T' the tree, 'P' the panel around it
        bool fires;
    };
    Case const cases[] = {
        // The window's single keys yield to the tree: letters (its type-ahead), Space, arrows, Delete.
        {"H", Qt::WindowShortcut, 'W', false},
        {"Shift+H", Qt::WindowShortcut, 'W', false},
        {"]", Qt::WindowShortcut, 'W', false},
        {"Space", Qt::WindowShortcut, 'W', false},
        {"Down", Qt::WindowShortcut, 'W', false},
        {"Del", Qt::WindowShortcut, 'W', false},
        // Keys with Ctrl or Alt, function keys, and Return, Escape and Tab stay the window's.
        {"Ctrl+H", Qt::WindowShortcut, 'W', true},
        {"Alt+O", Qt::WindowShortcut, 'W', true},
        {"F5", Qt::WindowShortcut, 'W', true},
        {"Return", Qt::WindowShortcut, 'W', true},
        {"Esc", Qt::WindowShortcut, 'W', true},
        {"Tab", Qt::WindowShortcut, 'W', true},
        // The tree's own shortcuts, and its panel's for its children, are the tree's keys.
        {"X", Qt::WidgetShortcut, 'T', true},
        {"Y", Qt::WidgetWithChildrenShortcut, 'P', true},
        {"Del", Qt::WidgetWithChildrenShortcut, 'P', true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " on " + c.owner);
        QWidget* const owner = c.owner == 'W'   ? &window
                               : c.owner == 'T' ? static_cast<QWidget*>(tree)
                                                : panel;
        auto* const action = new QAction(QString::fromLatin1(c.key), owner);
        action->setShortcut(QKeySequence(QString::fromLatin1(c.key)));
        action->setShortcutContext(c.context);
        owner->addAction(action);
        QSignalSpy fired(action, &QAction::triggered);
        QApplication::setActiveWindow(&window);
        tree->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), tree);
        QTest::keySequence(tree, action->shortcut());
        EXPECT_EQ(fired.count(), c.fires ? 1 : 0);
        delete action;
    }

    auto* const help = new QAction(QStringLiteral("Quick Help"), &window);
    help->setShortcut(QKeySequence(QStringLiteral("H")));
    window.addAction(help);
    QSignalSpy fired(help, &QAction::triggered);
    edit->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(edit, Qt::Key_H);
    EXPECT_EQ(fired.count(), 0) << "a text field keeps its letters too";
    EXPECT_EQ(edit->text(), QStringLiteral("h"));
    button->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), button);
    QTest::keyClick(button, Qt::Key_H);
    EXPECT_EQ(fired.count(), 1) << "a button holds no letters: the window's shortcut acts";
}

// A field that takes the focus keeps its letters whether it can be edited or not: a read-only path field
// ("No File Chosen") typed at must not open the window's marker editor for each "m".
TEST_F(ItemViewKeyFilterTest, AFocusedReadOnlyFieldKeepsItsLettersFromTheWindow)
{
    auto* const marker = new QAction(QStringLiteral("Edit Marker"), &window);
    marker->setShortcut(QKeySequence(QStringLiteral("M")));
    window.addAction(marker);
    QSignalSpy fired(marker, &QAction::triggered);

    auto* const path = new QLineEdit(QStringLiteral("No File Chosen"));
    path->setReadOnly(true);
    auto* const log = new QTextEdit;
    log->setReadOnly(true);
    auto* const notes = new QPlainTextEdit;
    notes->setReadOnly(true);
    auto* const shown = new QTextEdit; // shows text only: takes no keys, so it is no field
    shown->setTextInteractionFlags(Qt::NoTextInteraction);
    for (QWidget* field : std::initializer_list<QWidget*>{path, log, notes, shown})
        panel->layout()->addWidget(field);
    QCoreApplication::processEvents(); // the layout shows what it was given

    struct Case
    {
        QWidget* field;
        char const* name;
        int fires;
    };
    Case const cases[] = {{path, "read-only line edit", 0},
                          {edit, "line edit", 0},
                          {log, "read-only text edit", 0},
                          {notes, "read-only plain text edit", 0},
                          {shown, "text shown with no interaction", 1}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        fired.clear();
        c.field->setFocusPolicy(Qt::StrongFocus);
        c.field->setFocus(Qt::MouseFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), c.field);
        QTest::keyClicks(c.field, QStringLiteral("m/tmp/mm"));
        EXPECT_EQ(fired.count(), c.fires ? 4 : 0); // four m's
    }
    EXPECT_EQ(path->text(), QStringLiteral("No File Chosen")) << "a read-only field stays as it was";

    // Ctrl and Alt keys stay the window's on a read-only field too.
    auto* const save = new QAction(QStringLiteral("Save"), &window);
    save->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    window.addAction(save);
    QSignalSpy saved(save, &QAction::triggered);
    path->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(path, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saved.count(), 1);
}

} // namespace
