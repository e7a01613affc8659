/*
 * Checks that one application-wide look reaches the library's own widgets and plain Qt ones, and
 * that fixed-size buttons still show their whole text. Colours are checked in two ways: by
 * grabbing a widget and reading a pixel, and by reading a view's palette and computing a contrast
 * ratio. The style sheet belongs to the application object that the tests share, so a test that
 * replaces it has to put it back. The sizing test works from a table of texts and sizes and
 * measures the resulting buttons.
 */
#include "TextFitCheck.h"
#include "WidgetTestSupport.h"

#include "ui/widgets/TovaApplicationStyle.h"
#include "ui/widgets/TovaDialog.h"
#include "ui/widgets/TovaMenu.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QColor middlePixel(QWidget& widget)
{
    // The centre is taken from the image's own size, so it stays the centre when the screen scale
    // gives the image more pixels than the widget has units.
    QImage const image = widget.grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

TEST_F(WidgetsTest, WindowsDialogsAndMenusWearTheApplicationStyle)
{
    TovaDialog dialog;
    dialog.resize(120, 80);
    EXPECT_FALSE(qApp->styleSheet().isEmpty());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(38, 38, 38));
    EXPECT_EQ(QApplication::font().pixelSize(), 12);
    EXPECT_EQ(middlePixel(dialog), QColor(38, 38, 38));

    TovaMenu menu;
    menu.addAction("An entry long enough to fill the middle");
    menu.addAction("Another");
    menu.addAction("A third");
    menu.ensurePolished();
    menu.resize(menu.sizeHint());
    // Four pixels in from the bottom right corner there is no entry text, so this reads the menu's
    // background, which is darker than the window's 38.
    EXPECT_EQ(menu.grab().toImage().pixelColor(menu.width() - 4, menu.height() - 4), QColor(32, 32, 32));

    // A plain window holding a library control gets the look as well.
    QWidget plain;
    // The layout hands the label and the button to the window as children, so they are deleted
    // with it.
    auto* layout = new QVBoxLayout(&plain);
    layout->addWidget(new QLabel("Label"));
    layout->addWidget(TovaWidgetFactory::newPushButton("Button"));
    plain.resize(100, 80);
    EXPECT_EQ(plain.grab().toImage().pixelColor(1, 1), QColor(38, 38, 38));
}

// The contrast ratio of two colours by their relative luminance, as the accessibility guidelines define it.
double contrast(QColor const& a, QColor const& b)
{
    auto const luminance = [](QColor const& c) {
        auto const linear = [](double v) {
            // Undoes the gamma curve, which is a straight line near black. A channel of 38 is
            // 0.149 and becomes about 0.019.
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    double const la = luminance(a), lb = luminance(b);
    // Taking the larger luminance first makes the order of the arguments irrelevant. Equal colours
    // give 1, and black with white gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Selected names in the views of bins, the bin tree, the file browser, the preferences' page list and the
// batch rows read at 4.5:1 against the selection, which still shows against the views' own background.
TEST_F(WidgetsTest, SelectedTextReadsAgainstTheSelection)
{
    TovaApplicationStyle::ensureApplied();
    QListView list;
    QListWidget pages;
    QTreeView tree;
    QTableView table;
    for (QAbstractItemView* view : std::initializer_list<QAbstractItemView*>{&list, &pages, &tree, &table}) {
        SCOPED_TRACE(view->metaObject()->className());
        // The views are never shown, so they are polished by hand; before that their palettes need
        // not hold the style sheet's colours.
        view->ensurePolished();
        // A view keeps its selection when its window loses focus, so the inactive colours must
        // read as well.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            QPalette const palette = view->palette();
            QColor const selection = palette.color(group, QPalette::Highlight);
            QColor const text = palette.color(group, QPalette::HighlightedText);
            // The contrast calculation ignores alpha, so its ratio means something for opaque
            // colours only.
            ASSERT_EQ(selection.alpha(), 255);
            ASSERT_EQ(text.alpha(), 255);
            EXPECT_GE(contrast(text, selection), 4.5)
                << text.name().toStdString() << " on " << selection.name().toStdString();
            EXPECT_GE(contrast(selection, palette.color(group, QPalette::Base)), 1.3);
            EXPECT_GE(contrast(selection, palette.color(group, QPalette::AlternateBase)), 1.3);
        }
    }
}

TEST_F(WidgetsTest, AProgramsOwnStyleSheetIsNotReplacedByAPanelBuiltLater)
{
    TovaApplicationStyle::apply(*widgetsApp());
    // Kept for the last line, since later tests in the same process use the same application
    // object.
    QString const builtIn = qApp->styleSheet();
    QString const custom = "QWidget { background-color: rgb(1, 2, 3); }";
    qApp->setStyleSheet(custom);
    TovaPushButton button("late");
    TovaDialog dialog;
    EXPECT_EQ(qApp->styleSheet(), custom);
    qApp->setStyleSheet(builtIn);
}

struct FitCase
{
    char const* text;
    QSize given;
    bool grows;
};

TEST_F(WidgetsTest, FixedSizesGrowWhereTheTextNeedsMoreRoom)
{
    TovaApplicationStyle::ensureApplied();
    FitCase const cases[] = {
        {"OK", {90, 28}, false},
        {"Cancel", {90, 28}, false},
        {"Show Log File...", {100, 25}, true},
        {"Clear", {50, 25}, true},
        {"&Mnemonic", {200, 28}, false},
        {"L", {18, 18}, true},
        {"A text much longer than the button it is put on", {90, 28}, true},
        {"", {30, 26}, false},
    };
    for (FitCase const& c : cases) {
        SCOPED_TRACE(c.text);
        TovaPushButton button(c.text);
        TovaWidgetFactory::setFixedSizeFittingText(&button, c.given);
        if (c.grows)
            EXPECT_GT(button.width(), c.given.width());
        else
            EXPECT_EQ(button.size(), c.given);
        EXPECT_GE(button.width(), c.given.width());
        EXPECT_GE(button.height(), c.given.height());
        EXPECT_EQ(button.minimumSize(), button.maximumSize());
        // An empty text has nothing to fit, and that button is expected to keep its 30 by 26.
        if (button.text().size() > 0) {
            EXPECT_TRUE(textFits(&button));
        }
    }
    // Room is kept for an icon beside the text.
    TovaPushButton withIcon(QIcon(":/images/buttons/reset_meta"), "Show Log File...");
    // Same text and size as the third case in the table, so the icon is the only thing that
    // differs.
    TovaWidgetFactory::setFixedSizeFittingText(&withIcon, {100, 25});
    EXPECT_TRUE(textFits(&withIcon));
}

} // namespace
