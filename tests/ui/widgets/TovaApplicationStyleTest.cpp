#include "TextFitCheck.h"
#include "WidgetTestSupport.h"

#include "ui/widgets/TovaApplicationStyle.h"
#include "ui/widgets/TovaDialog.h"
#include "ui/widgets/TovaMenu.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

QColor middlePixel(QWidget& widget)
{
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
    EXPECT_EQ(menu.grab().toImage().pixelColor(menu.width() - 4, menu.height() - 4), QColor(32, 32, 32));

    // A plain window holding a library control gets the look as well.
    QWidget plain;
    auto* layout = new QVBoxLayout(&plain);
    layout->addWidget(new QLabel("Label"));
    layout->addWidget(TovaWidgetFactory::newPushButton("Button"));
    plain.resize(100, 80);
    EXPECT_EQ(plain.grab().toImage().pixelColor(1, 1), QColor(38, 38, 38));
}

TEST_F(WidgetsTest, AProgramsOwnStyleSheetIsNotReplacedByAPanelBuiltLater)
{
    TovaApplicationStyle::apply(*widgetsApp());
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
        if (button.text().size() > 0) {
            EXPECT_TRUE(textFits(&button));
        }
    }
    // Room is kept for an icon beside the text.
    TovaPushButton withIcon(QIcon(":/images/buttons/reset_meta"), "Show Log File...");
    TovaWidgetFactory::setFixedSizeFittingText(&withIcon, {100, 25});
    EXPECT_TRUE(textFits(&withIcon));
}

} // namespace
