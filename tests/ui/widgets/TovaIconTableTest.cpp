#include "WidgetTestSupport.h"

#include "ui/widgets/TovaIconTable.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QFile>
#include <QSet>
#include <QStyleOptionButton>

namespace {

// Pixels a picture actually covers.
int coveredPixels(QImage const& image)
{
    QImage const argb = image.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            count += qAlpha(argb.pixel(x, y)) > 128;
    return count;
}

QImage iconImage(QIcon const& icon, int side, QIcon::State state = QIcon::Off)
{
    return icon.pixmap(QSize(side, side), QIcon::Normal, state).toImage();
}

// Pixels of the accent colour the style sheet marks checked and set controls with.
int accentPixels(QImage const& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == QColor(234, 168, 49);
    return count;
}

TEST_F(WidgetsTest, EveryRowOfTheIconTableDrawsAPicture)
{
    ASSERT_FALSE(TovaIconTable::rows().empty());
    QSet<QString> names;
    for (TovaIconTable::Row const& row : TovaIconTable::rows()) {
        SCOPED_TRACE(row.objectName);
        EXPECT_FALSE(names.contains(row.objectName)) << "two rows for one control";
        names << row.objectName;
        EXPECT_EQ(TovaIconTable::find(row.objectName), &row);
        EXPECT_TRUE(QFile::exists(TovaIconTable::resourcePath(row.icon))) << row.icon;
        QIcon const icon = TovaIconTable::icon(row);
        ASSERT_FALSE(icon.isNull());
        // At the buttons' 16 pixels and at what 1.25 and 1.5 device pixels per point ask of it.
        for (int side : {16, 20, 24}) {
            QImage const image = iconImage(icon, side);
            EXPECT_EQ(image.size(), QSize(side, side));
            EXPECT_GT(coveredPixels(image), side) << side;
        }
        if (row.checkedIcon[0] != '\0') {
            EXPECT_TRUE(QFile::exists(TovaIconTable::resourcePath(row.checkedIcon))) << row.checkedIcon;
            EXPECT_GT(differingPixels(iconImage(icon, 16, QIcon::On), iconImage(icon, 16), 16), 16);
        }
        if (row.mirrored) {
            TovaIconTable::Row plain = row;
            plain.mirrored = false;
            QImage const unmirrored = iconImage(TovaIconTable::icon(plain), 16);
            EXPECT_EQ(differingPixels(iconImage(icon, 16), unmirrored.mirrored(true, false), 0), 0);
            EXPECT_GT(differingPixels(iconImage(icon, 16), unmirrored, 16), 16);
        }
    }
    EXPECT_EQ(TovaIconTable::find("noSuchControl"), nullptr);
    EXPECT_EQ(TovaIconTable::find(QString()), nullptr);
}

TEST_F(WidgetsTest, AButtonTakesItsPictureWhenItIsNamed)
{
    QWidget window;
    auto* play = TovaWidgetFactory::newPushButton(&window);
    play->setCheckable(true);
    EXPECT_TRUE(play->icon().isNull());
    play->setObjectName("pushButton_playFwd");
    EXPECT_FALSE(play->icon().isNull());
    EXPECT_TRUE(play->property("tableIcon").toBool());

    auto* other = new TovaPushButton(&window);
    other->setObjectName("noSuchControl");
    EXPECT_TRUE(other->icon().isNull());
    EXPECT_FALSE(other->property("tableIcon").isValid());

    // Named after it was shown: the style sheet's rules for table pictures reach it all the same.
    auto* late = new TovaPushButton(&window);
    late->setFixedSize(30, 26);
    play->setFixedSize(30, 26);
    play->move(0, 0);
    late->move(40, 0);
    window.resize(80, 30);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    late->setObjectName("pushButton_loop");
    for (QPushButton* button : {play, late}) {
        SCOPED_TRACE(button->objectName().toStdString());
        QStyleOptionButton option;
        option.initFrom(button);
        option.rect = button->rect();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        QRect const room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        EXPECT_GE(room.width(), button->iconSize().width());
        EXPECT_GE(room.height(), button->iconSize().height());
    }

    // Checked, the play button shows the pause picture and the accent border.
    QImage const off = play->grab().toImage();
    play->setChecked(true);
    QImage const on = play->grab().toImage();
    EXPECT_GT(differingPixels(on, off, 24), 20);
    EXPECT_EQ(accentPixels(off), 0);
    // Most of the border (its rounded corners are blended).
    EXPECT_GT(accentPixels(on), play->width() + play->height());
    // A set control that is not checkable (in point, GPU decoding on) is marked by being flat.
    late->setFlat(true);
    EXPECT_GT(accentPixels(late->grab().toImage()), late->width() + late->height());
}

} // namespace
