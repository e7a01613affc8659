/*
 * Sends mouse, wheel and context-menu events to the push buttons and the reset rows and checks the
 * signals, sizes and pictures that result. The tests of the plain button share a fixture that
 * shows one button and records its click signals; the others build their own widgets. Grabbed
 * pictures are compared with references made in the test, with some pixels allowed to differ. The
 * last test catches Qt's messages through a global handler, which it must take out again before
 * its list goes.
 */
#include "WidgetTestSupport.h"

#include "ui/widgets/PixmapCache.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaResetButtons.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <memory>

namespace {

// The button is declared ahead of the spies because they connect to it in their initialisers.
// GoogleTest makes a new fixture for each test, so the counts start at 0 every time.
class TovaPushButtonTest : public WidgetsTest
{
protected:
    void SetUp() override
    {
        WidgetsTest::SetUp();
        button.resize(80, 24);
        button.show();
        // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test clicks a
        // button that never came up.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    }

    TovaPushButton button{"Press"};
    QSignalSpy clicked{&button, &QAbstractButton::clicked};
    QSignalSpy mouseClicked{&button, &TovaPushButton::mouseClicked};
    QSignalSpy altClicked{&button, &TovaPushButton::altClicked};
};

TEST_F(TovaPushButtonTest, AltClickIsReportedApartFromAPlainClick)
{
    QTest::mouseClick(&button, Qt::LeftButton, Qt::AltModifier);
    // QAbstractButton's clicked comes with both kinds of click and goes 1, 2; the other two
    // signals share them out, altClicked taking the first and mouseClicked the second.
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(altClicked.count(), 1);
    EXPECT_EQ(mouseClicked.count(), 0);

    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 2);
    EXPECT_EQ(altClicked.count(), 1);
    EXPECT_EQ(mouseClicked.count(), 1);
}

TEST_F(TovaPushButtonTest, ModifierSignalsCarryTheModifiersInsteadOfThePlainSignals)
{
    QSignalSpy pressed(&button, &TovaPushButton::mousePressed);
    QSignalSpy released(&button, &TovaPushButton::mouseReleased);
    // Copies kept outside the slots, as the signals hand their modifiers over by reference.
    Qt::KeyboardModifiers pressMods;
    Qt::KeyboardModifiers releaseMods;
    QObject::connect(&button, &TovaPushButton::mousePressedMods,
                     [&](Qt::KeyboardModifiers& mods) { pressMods = mods; });
    QObject::connect(&button, &TovaPushButton::mouseReleasedMods,
                     [&](Qt::KeyboardModifiers& mods) { releaseMods = mods; });

    QTest::mouseClick(&button, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(released.count(), 1);
    // Still the default value: before modifiers are enabled, a Shift click goes out through the
    // plain signals and the modifier signal brings no Shift.
    EXPECT_EQ(pressMods, Qt::KeyboardModifiers());

    button.enableMouseClickModifiers(true);
    QTest::mouseClick(&button, Qt::LeftButton, Qt::ShiftModifier);
    // The counts stay at 1 because the second click went out through the modifier signals in place
    // of the plain ones.
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(released.count(), 1);
    EXPECT_EQ(pressMods, Qt::ShiftModifier);
    EXPECT_EQ(releaseMods, Qt::ShiftModifier);
}

TEST_F(TovaPushButtonTest, ContextMenuGetsItsDataBeforeItPopsUp)
{
    QMenu menu;
    menu.addAction("One");
    button.setContextMenu(&menu);
    button.setContextMenuData(42);
    QVariant seen;
    // Queued before the event is sent, since the value is checked right after sendEvent(): this
    // has to run in the event loop of the open menu, and closing the menu there lets the call
    // return.
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY_WITH_TIMEOUT(menu.isVisible(), 60000);
        seen = menu.property("context_menu_data");
        menu.close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, button.rect().center(),
                            button.mapToGlobal(button.rect().center()));
    QApplication::sendEvent(&button, &event);
    EXPECT_EQ(seen.toInt(), 42);
}

TEST_F(WidgetsTest, DisabledButtonLeavesTheWheelToTheScrollArea)
{
    auto* button = new TovaPushButton("Off");
    ScrollHost host(button);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.area));
    // Enabled, the button takes the wheel like any push button; disabled it is left unhandled.
    QWheelEvent wheel(QPointF(5, 5), QPointF(button->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    button->setEnabled(false);
    // event() is protected in the widget classes but public in QObject, hence the cast; being
    // virtual, it still runs the button's own handler. False tells Qt to offer the wheel to the
    // parent.
    EXPECT_FALSE(static_cast<QObject*>(button)->event(&wheel));
    EXPECT_FALSE(sendWheel(button, QPoint(0, -120)));
}

TEST_F(WidgetsTest, VerticalOrientationButtonSwapsItsSizeHint)
{
    TovaOrientationButton button("Vertical caption");
    QSize const horizontal = button.sizeHint();
    button.setOrientation(Qt::Vertical);
    // Width and height change places: a hint of 90 x 24 has to become 24 x 90. The minimum hint is
    // held against that of a plain button with the same caption.
    EXPECT_EQ(button.sizeHint(), horizontal.transposed());
    EXPECT_EQ(button.minimumSizeHint(), TovaPushButton("Vertical caption").minimumSizeHint().transposed());
    EXPECT_EQ(button.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);

    // Turned by a quarter, the caption's picture is the horizontal one rotated by 90 degrees.
    TovaOrientationButton flat("Abc");
    // Flat leaves the caption to compare; a button frame shaded from one side would not match
    // itself once turned.
    flat.setFlat(true);
    flat.resize(flat.sizeHint());
    QImage const upright = flat.grab().toImage();
    flat.setOrientation(Qt::Vertical);
    // Sized again for the new orientation; at the old size the picture would not have the
    // dimensions of the rotated reference.
    flat.resize(flat.sizeHint());
    QImage const turned = flat.grab().toImage();
    QImage const reference = upright.transformed(QTransform().rotate(90));
    // The caption is drawn at whole pixels either way; glyph hinting may move a few edge pixels.
    EXPECT_LE(differingPixels(turned, reference, 40), upright.width() * upright.height() / 20);
}

TEST_F(WidgetsTest, SmallButtonsHaveTheirSizesAndStates)
{
    TovaFlatButton fixed(QSize(20, 10));
    EXPECT_EQ(fixed.minimumSize(), QSize(20, 10));
    EXPECT_EQ(fixed.maximumSize(), QSize(20, 10));
    // A negative size sets no limits, which leaves Qt's defaults for minimum and maximum.
    TovaFlatButton loose(QSize(-1, -1));
    EXPECT_EQ(loose.minimumSize(), QSize(0, 0));
    EXPECT_EQ(loose.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));

    TovaCollapseButton collapse;
    EXPECT_EQ(collapse.size(), QSize(16, 16));
    EXPECT_EQ(collapse.focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(collapse.isChecked());
    TovaCollapseButtonVertical vertical;
    EXPECT_TRUE(vertical.isCheckable());
    EXPECT_TRUE(vertical.isChecked());
    // The name comes from the meta-object, so it is right only while the class has its own
    // Q_OBJECT; without it the base class's name would come back.
    EXPECT_STREQ(TovaEyeDropperButton().metaObject()->className(), "TovaEyeDropperButton");
}

TEST_F(WidgetsTest, StatusButtonShowsItsLightAndTurnsNeutralWhenPressed)
{
    QWidget window;
    // Gives the background a known colour, which the reference picture below is filled with.
    window.setStyleSheet("QWidget { background-color: rgb(38, 38, 38); }");
    auto* button = new TovaStatusButton(&window);
    window.resize(60, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(button->size(), QSize(24, 18));

    button->setStatusIconRed();
    QCoreApplication::processEvents();
    // Setting a light also changes the height, from 18 to 20, so the reference has to be made from
    // the size after this point.
    EXPECT_EQ(button->height(), 20);
    EXPECT_TRUE(button->styleSheet().contains("status_button_red"));
    EXPECT_TRUE(button->styleSheet().contains("TovaStatusButton::menu-indicator{image:none;}"));

    QImage const grabbed = button->grab().toImage();
    QImage reference(button->size(), QImage::Format_ARGB32_Premultiplied);
    reference.fill(QColor(38, 38, 38));
    QPixmap const light = PixmapCache::get(":/images/buttons/status_button_red", QString());
    ASSERT_FALSE(light.isNull());
    QPainter painter(&reference);
    // Integer halves put an odd spare pixel on the right or at the bottom: a light 11 wide in a
    // width of 24 starts at 6 and leaves 7 behind it.
    painter.drawPixmap((reference.width() - light.width()) / 2, (reference.height() - light.height()) / 2,
                       light);
    painter.end();
    // The picture is centred without scaling; allow a one-pixel shift of its edge.
    EXPECT_LE(differingPixels(grabbed, reference, 8), 2 * light.width());

    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_TRUE(button->styleSheet().contains("status_button_neutral"));
    QTest::mouseRelease(button, Qt::LeftButton);
}

TEST_F(WidgetsTest, VisibilityButtonAndActionFollowTheirTarget)
{
    QWidget window;
    auto* target = new QWidget(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* button = new TovaVisibilityButton(target, &window);
    auto* action = new QAction(&window);
    new TovaVisibilityAction(action, target);
    // The window is shown before this because a child of a hidden window does not count as
    // visible. From here the change comes in turn from the target, the button and the action, and
    // the others have to follow.
    EXPECT_TRUE(button->isChecked());
    EXPECT_TRUE(action->isChecked());

    target->hide();
    EXPECT_FALSE(button->isChecked());
    EXPECT_FALSE(action->isChecked());

    button->click();
    EXPECT_TRUE(target->isVisible());
    EXPECT_TRUE(button->isChecked());
    EXPECT_TRUE(action->isChecked());

    action->trigger();
    EXPECT_FALSE(target->isVisible());
    EXPECT_FALSE(button->isChecked());
}

// The rows are wired with SLOT() strings, which Qt looks up by name at run time. That needs
// Q_OBJECT and these exact slot names, and the generated moc file has to be included below the
// class, in this source file.
class ResetReceiver : public QObject
{
    Q_OBJECT
public:
    int meta = 0;
    int defaults = 0;

public slots:
    void onMeta() { ++meta; }
    void onDefault() { ++defaults; }
};

// Spacers and nested layouts give a null widget and are passed over, so positions in the result
// count widgets alone.
QList<QWidget*> rowWidgets(QLayout* row)
{
    QList<QWidget*> widgets;
    for (int i = 0; i < row->count(); ++i) {
        if (QWidget* widget = row->itemAt(i)->widget()) {
            widgets << widget;
        }
    }
    return widgets;
}

TEST_F(WidgetsTest, ResetRowsHoldAndWireTheirButtons)
{
    ResetReceiver receiver;
    QWidget host;
    auto* both = TovaResetButtons::createTitleBarLayout(&receiver, SLOT(onMeta()), SLOT(onDefault()));
    // A layout does not own the widgets in it; setting it on the host makes them the host's
    // children, to be deleted with it.
    host.setLayout(both);
    QList<QWidget*> widgets = rowWidgets(both);
    ASSERT_EQ(widgets.size(), 3);
    auto* label = qobject_cast<QLabel*>(widgets[0]);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Reset:");
    EXPECT_EQ(label->objectName(), "resetLabel");
    EXPECT_EQ(label->size(), QSize(34, 10));
    EXPECT_EQ(widgets[1]->objectName(), "resetToMetaButton");
    EXPECT_EQ(widgets[1]->toolTip(), "Reset to metadata values");
    EXPECT_EQ(widgets[2]->objectName(), "resetToDefaultButton");
    EXPECT_EQ(widgets[2]->toolTip(), "Reset to default values");
    EXPECT_EQ(widgets[2]->focusPolicy(), Qt::NoFocus);
    static_cast<QAbstractButton*>(widgets[1])->click();
    static_cast<QAbstractButton*>(widgets[2])->click();
    EXPECT_EQ(receiver.meta, 1);
    EXPECT_EQ(receiver.defaults, 1);

    QHBoxLayout* defaultOnly = TovaResetButtons::createTitleBarLayout(&receiver, nullptr, SLOT(onDefault()));
    // A null slot leaves its button out: the label and one button remain.
    EXPECT_EQ(rowWidgets(defaultOnly).size(), 2);
    delete defaultOnly;

    QHBoxLayout* separator = TovaResetButtons::createSeparatorLayout(&receiver, "", SLOT(onDefault()), 120);
    QWidget separatorHost;
    separatorHost.setLayout(separator);
    widgets = rowWidgets(separator);
    ASSERT_EQ(widgets.size(), 3);
    auto* line = qobject_cast<QFrame*>(widgets[0]);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->frameShape(), QFrame::HLine);
    EXPECT_EQ(line->width(), 120);
    static_cast<QAbstractButton*>(widgets[1])->click();
    // Still 1 from the title bar row: this row has a first button, but clicking it does not run
    // onMeta().
    EXPECT_EQ(receiver.meta, 1);
    static_cast<QAbstractButton*>(widgets[2])->click();
    EXPECT_EQ(receiver.defaults, 2);
}

} // namespace

#include "TovaPushButtonTest.moc"

namespace {

// A Qt message handler is a plain function and can't capture, so the list reaches it through this
// pointer. Null means that messages are dropped.
QStringList* styleWarnings = nullptr;

void collectStyleWarnings(QtMsgType, QMessageLogContext const&, QString const& message)
{
    if (styleWarnings)
        *styleWarnings << message;
}

TEST_F(WidgetsTest, TheSectionLineIsGreyWithoutAStyleSheetWarning)
{
    std::unique_ptr<QFrame> line(TovaResetButtons::newHLine(80));
    QStringList warnings;
    styleWarnings = &warnings;
    // Installed before the line is shown, since showing polishes the widget and that is when Qt
    // applies style sheets.
    QtMessageHandler const previous = qInstallMessageHandler(collectStyleWarnings);
    line->show();
    QCoreApplication::processEvents();
    qInstallMessageHandler(previous);
    // Cleared after the previous handler is back, so that nothing keeps pointing at the local
    // list.
    styleWarnings = nullptr;
    EXPECT_TRUE(warnings.filter("QCssParser").isEmpty()) << warnings.join("\n").toStdString();
    EXPECT_EQ(line->palette().color(QPalette::WindowText), QColor(67, 67, 67));
}

} // namespace
