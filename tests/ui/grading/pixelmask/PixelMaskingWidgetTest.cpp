/*
 * Drives the masking panel as a user and a viewer would, and tests its check box delegate on plain
 * table views. A fake scene emits the viewer's signals and records what the panel sends back, so
 * the exchange runs both ways without a real viewer. The panel asks to switch masking on, the
 * scene reports the conditions, and the panel either lists the unmet ones in a dialog or tells the
 * scene to go ahead. Picks sent by the scene become rows of the panel's model and steps on the
 * fixture's undo stack.
 */
#include "PixelMaskTestSupport.h"

#include "ui/grading/pixelmask/PixelMaskingTableModel.h"
#include "ui/grading/pixelmask/PixelMaskingTableView.h"
#include "ui/grading/pixelmask/PixelMaskingWidget.h"
#include "ui/widgets/CheckBoxDelegate.h"

#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QStyleFactory>
#include <QTest>

namespace {

using PixelMaskingPanel = PixelMaskTest;

// The search covers nested children and needs the exact caption. It returns null when no button
// has it, and most callers use the result unchecked, so a renamed button crashes the test instead
// of failing it neatly.
QPushButton* button(QWidget& widget, QString const& text)
{
    for (QPushButton* b : widget.findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// The value label beside a caption in the same row.
QLabel* labelAfter(QWidget& widget, QString const& caption)
{
    for (QLabel* label : widget.findChildren<QLabel*>()) {
        if (label->text() != caption)
            continue;
        for (QLayout* layout : widget.findChildren<QLayout*>()) {
            // indexOf gives -1 for a layout that does not hold the label directly, and a label in
            // last place has no neighbour. In both cases the search goes on to the next layout.
            int const at = layout->indexOf(label);
            // The result is null when the neighbour is a spacer, a nested layout or a widget other
            // than a label.
            if (at >= 0 && at + 1 < layout->count())
                return qobject_cast<QLabel*>(layout->itemAt(at + 1)->widget());
        }
    }
    return nullptr;
}

// Stands in for the viewer's scene widget, with the signatures the panel connects to by name.
class FakeScene : public QObject
{
    Q_OBJECT
public:
    // Every answer from the panel in order of arrival, so a test can check the last one or the
    // whole exchange.
    QList<bool> enabled;
    int redraws = 0;
signals:
    void checkEnablePixelMasking(bool enabled);
    void pixelMaskingPositionUpdated(const QPointF& position);
    void setPixelMaskingCheckboxEnabled(bool enable);
    // The first flag says whether masking is wanted; the nine after it are the conditions for it.
    void checkedEnablePixelMasking2(bool, bool, bool, bool, bool, bool, bool, bool, bool, bool);
    void addPixelMask(const QPointF& position);
    void turnOffPixelMaskEditing();
public slots:
    void onPixelMaskingEnabled(bool on) { enabled << on; }
    void redrawCurrentFrame() { ++redraws; }
};

TEST_F(PixelMaskingPanel, ARequestListsTheUnmetConditionsInOneNotification)
{
    PixelMaskingWidget widget;
    FakeScene scene;
    widget.connectTo(nullptr, &scene);
    QPushButton* editing = button(widget, "Enable Editing");
    ASSERT_NE(editing, nullptr);

    struct Case
    {
        // Position 0 here is the signal's second argument. The cases tie position 0 to the clip
        // line, 5 to the crop line and 7 to the flip line.
        std::array<bool, 9> flags; // all but pmEnabled, in table order
        QStringList lines;
    };
    QString const noClip = "\n* No K7Q clip in viewer.";
    QString const crop = "\n* Crop must be set to \"No Crop\" in the Framing control panel.";
    QString const flip = "\n* Horizontal and Vertical image flip must be disabled.";
    // The second case clears positions 5 and 7 and so expects the crop line followed by the flip
    // line. The lines must come in this order, since they are joined and compared as one string.
    Case const cases[] = {
        {{false, true, true, true, true, true, true, true, true}, {noClip}},
        {{true, true, true, true, true, false, true, false, true}, {crop, flip}},
        {{false, true, true, true, true, false, true, true, true}, {noClip, crop}},
    };
    for (Case const& c : cases) {
        // Each refused request unchecks the button, so it has to be checked again for every case.
        editing->setChecked(true);
        scene.enabled.clear();
        // The answerer must exist before the signal is emitted: the dialog opens inside the emit
        // and would otherwise wait there for good.
        DialogAnswerer ok(true);
        auto const& f = c.flags;
        emit scene.checkedEnablePixelMasking2(true, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8]);
        // Exactly one dialog, however many conditions fail. The assertion also protects the at(0)
        // below.
        ASSERT_EQ(ok.titles, QStringList{"Notification"});
        QString const expected =
            "Please correct the following issues before entering Pixel Masking mode: \n" + c.lines.join("");
        EXPECT_TRUE(ok.shown.at(0).contains(expected)) << ok.shown.at(0).toStdString();
        EXPECT_FALSE(editing->isChecked());
        ASSERT_FALSE(scene.enabled.isEmpty());
        EXPECT_FALSE(scene.enabled.last());
    }

    scene.enabled.clear();
    DialogAnswerer none(true);
    // With every condition met there is no dialog, and the scene gets a single true.
    emit scene.checkedEnablePixelMasking2(true, true, true, true, true, true, true, true, true, true);
    EXPECT_TRUE(none.titles.isEmpty());
    EXPECT_EQ(scene.enabled, QList<bool>{true});
}

TEST_F(PixelMaskingPanel, PositionsShowSixSignificantDigitsAndSwitchingOffClearsThem)
{
    PixelMaskingWidget widget;
    FakeScene scene;
    widget.connectTo(nullptr, &scene);
    QLabel* position = labelAfter(widget, "Pixel Location:");
    ASSERT_NE(position, nullptr);
    emit scene.pixelMaskingPositionUpdated(QPointF(1024, 10.5));
    EXPECT_EQ(position->text(), "1024 10.5");
    // Seven digits are one more than the label keeps, so 1234567 is rounded and shown in exponent
    // form.
    emit scene.pixelMaskingPositionUpdated(QPointF(1234567, 0));
    EXPECT_EQ(position->text(), "1.23457e+06 0");

    QPushButton* editing = button(widget, "Enable Editing");
    QSignalSpy toggles(&scene, &FakeScene::checkEnablePixelMasking);
    editing->setChecked(true);
    EXPECT_EQ(toggles.count(), 1);
    // The first flag is false, so this is the switch-off path, although all the conditions hold.
    emit scene.checkedEnablePixelMasking2(false, true, true, true, true, true, true, true, true, true);
    EXPECT_TRUE(position->text().isEmpty());
    EXPECT_GE(scene.redraws, 1);

    // Withdrawing permission also unchecks the button, so editing cannot stay on behind a disabled
    // control.
    emit scene.setPixelMaskingCheckboxEnabled(false);
    EXPECT_FALSE(editing->isChecked());
    EXPECT_FALSE(editing->isEnabled());
    emit scene.setPixelMaskingCheckboxEnabled(true);
    EXPECT_TRUE(editing->isEnabled());
    // Checked again so that the turn-off signal has something to undo.
    editing->setChecked(true);
    emit scene.turnOffPixelMaskEditing();
    EXPECT_FALSE(editing->isChecked());
}

TEST_F(PixelMaskingPanel, PicksSelectionRemovalAndTheClipTexts)
{
    PixelMaskingWidget widget;
    FakeScene scene;
    widget.connectTo(nullptr, &scene);
    widget.resize(300, 400);
    // The panel is shown so that its layout is in place; the clicks and cell positions below
    // depend on real geometry.
    widget.show();
    auto clip = rawClip("PIN77");
    widget.setClipViewer(clip);
    EXPECT_EQ(labelAfter(widget, "Camera Pin:")->text(), "PIN77");
    EXPECT_EQ(labelAfter(widget, "Clip Resolution:")->text(), "64x32");
    QPushButton* recall = button(widget, "Recall List");
    QPushButton* remove = button(widget, "-");
    // Nothing has been stored for this camera PIN yet, so there is no list to recall.
    EXPECT_FALSE(recall->isEnabled());

    emit scene.addPixelMask(QPointF(4, 4));
    emit scene.addPixelMask(QPointF(8, 8));
    EXPECT_EQ(widget.model()->rowCount(), 2);
    // Two rows exist but none is selected, and the remove button follows the selection, not the
    // row count.
    EXPECT_FALSE(remove->isEnabled());
    widget.view()->selectRow(0);
    EXPECT_TRUE(remove->isEnabled());
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(widget.model()->rowCount(), 1);
    // The selection must not slide on to the row that moved up, or a second click would delete a
    // mask nobody chose.
    EXPECT_FALSE(widget.view()->selectionModel()->hasSelection());
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_EQ(widget.view()->columnWidth(0), 35);
    EXPECT_EQ(widget.view()->columnWidth(1), 70);

    QTest::mouseClick(button(widget, "Store List"), Qt::LeftButton);
    EXPECT_TRUE(recall->isEnabled());

    // A click on a row's box toggles it through one undo step.
    QRect const cell = widget.view()->visualRect(widget.model()->index(0, 1));
    // visualRect works in viewport coordinates, so the click goes to the viewport and not to the
    // view. The row left over is the mask picked at (8, 8).
    QTest::mouseClick(widget.view()->viewport(), Qt::LeftButton, {},
                      CheckBoxDelegate::CheckBoxRect(cell).center());
    EXPECT_FALSE(clip->getPixelMasks().first()->enabled);
    EXPECT_EQ(stack().text(stack().count() - 1), "Update Pixel Mask");

    // A clip without a PIN: one space, and no recall.
    widget.setClipViewer(rawClip(""));
    EXPECT_EQ(labelAfter(widget, "Camera Pin:")->text(), " ");
    // Recall is off again although a list was stored a moment ago; that list belongs to the clip
    // with PIN77.
    EXPECT_FALSE(recall->isEnabled());
}

TEST(CheckBoxDelegate, OnlyAReleaseOnTheBoxToggles)
{
    pixelMaskApplication();
    QStandardItemModel model(2, 2);
    model.setData(model.index(0, 1), true);
    model.setData(model.index(1, 1), false);
    QTableView view;
    view.setEditTriggers(QAbstractItemView::NoEditTriggers); // as the mask table: its model edits nothing
    CheckBoxDelegate delegate;
    view.setItemDelegateForColumn(1, &delegate);
    view.setModel(&model);
    view.resize(300, 200);
    view.show();
    QSignalSpy toggled(&delegate, &CheckBoxDelegate::CheckboxCheckedSig);

    QRect const cell = view.visualRect(model.index(1, 1));
    QPoint const box = CheckBoxDelegate::CheckBoxRect(cell).center();
    // One pixel in from the corner is still inside the cell but off the box, so this shows that
    // the box and not the cell is the target.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 1, cell.top() + 1));
    EXPECT_EQ(toggled.count(), 0) << "outside the box";
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, box);
    EXPECT_EQ(toggled.count(), 0) << "the right button";
    // A double click as the window system delivers it: press, release, double click, release.
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, box);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, box);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, box, view.viewport()->mapToGlobal(box), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    // The first release has already toggled the box. The double click and the release after it
    // must add nothing, or the box would flip straight back.
    QApplication::sendEvent(view.viewport(), &dbl);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, box);
    ASSERT_EQ(toggled.count(), 1) << "a double click toggles once";
    EXPECT_EQ(toggled.at(0).at(0).toInt(), 1);
    // The signal carries the wanted state, the opposite of the false stored in the model.
    EXPECT_EQ(toggled.at(0).at(1).toBool(), true);
    EXPECT_FALSE(model.data(model.index(1, 1)).toBool()) << "the delegate writes nothing";

    // The space key acts on the current cell, so the index and the focus are set first. Row 0
    // holds true, and the signal therefore asks for false.
    view.setCurrentIndex(model.index(0, 1));
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_Space);
    ASSERT_EQ(toggled.count(), 2);
    EXPECT_EQ(toggled.at(1).at(1).toBool(), false);
}

// Counts the check boxes it draws.
class CountingStyle : public QProxyStyle
{
public:
    // The base style is named outright so that drawing does not depend on the platform's default.
    // QProxyStyle takes ownership of it.
    CountingStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    void drawControl(ControlElement element, QStyleOption const* option, QPainter* painter,
                     QWidget const* widget) const override
    {
        if (element == CE_CheckBox)
            ++checkBoxes;
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    // Mutable because drawControl is const and still has to count.
    mutable int checkBoxes = 0;
};

TEST(CheckBoxDelegate, PaintsWithTheViewsStyleOverTheHighlight)
{
    pixelMaskApplication();
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), true);
    QTableView view;
    CountingStyle style;
    view.setStyle(&style);
    CheckBoxDelegate delegate;
    view.setItemDelegate(&delegate);
    view.setModel(&model);

    QStyleOptionViewItem option;
    // The option is filled by hand and paint is called directly, so the view never has to be
    // shown.
    option.initFrom(&view);
    option.widget = &view;
    option.rect = QRect(0, 0, 60, 30);
    option.state |= QStyle::State_Selected | QStyle::State_Active;
    // The colour is set for the Active group, which matches the State_Active flag above, and it is
    // easy to tell from the black the image starts with.
    option.palette.setColor(QPalette::Active, QPalette::Highlight, QColor(0, 200, 0));
    QImage image(60, 30, QImage::Format_ARGB32);
    image.fill(Qt::black);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // pixels are read.
        QPainter painter(&image);
        delegate.paint(&painter, option, model.index(0, 0));
    }
    EXPECT_EQ(style.checkBoxes, 1) << "the view's style draws the box";
    // Pixel (1, 1) lies in the corner, clear of the box, and so shows the cell's background.
    EXPECT_EQ(image.pixelColor(1, 1), QColor(0, 200, 0)) << "a selected cell is filled with the highlight";

    // Only the selected flag is cleared and the image is blackened again, so any green left would
    // come from this second paint.
    option.state &= ~QStyle::State_Selected;
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        delegate.paint(&painter, option, model.index(0, 0));
    }
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::black)) << "an unselected cell keeps its background";
    // The counter runs on over both paints: one box each, with or without a selection.
    EXPECT_EQ(style.checkBoxes, 2);
}

} // namespace

#include "PixelMaskingWidgetTest.moc"
