/*
 * Gives the application object a dark palette, a 12-pixel font and a style sheet, then marks it
 * with a dynamic property. ensureApplied() does nothing when it finds that mark, while a direct
 * apply() sets everything again.
 */
#include "ui/widgets/TovaApplicationStyle.h"

#include "core/ZarnResources.h"
#include "ui/widgets/TovaIconTable.h"

#include <QApplication>
#include <QFont>
#include <QPalette>

namespace {

// Held on the application object and not in a static, so another application object in the same
// process starts unmarked.
char const* const AppliedProperty = "tovaApplicationStyle";

} // namespace

QPalette TovaApplicationStyle::palette()
{
    QColor const window(38, 38, 38);
    QColor const text(200, 200, 200);
    QColor const disabledText(110, 110, 110);
    QPalette palette(window);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, QColor(24, 24, 24));
    palette.setColor(QPalette::AlternateBase, QColor(32, 32, 32));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(58, 58, 58));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, QColor(234, 168, 49));
    palette.setColor(QPalette::Light, QColor(80, 80, 80));
    palette.setColor(QPalette::Midlight, QColor(67, 67, 67));
    palette.setColor(QPalette::Mid, QColor(45, 45, 45));
    palette.setColor(QPalette::Dark, QColor(20, 20, 20));
    palette.setColor(QPalette::Shadow, QColor(0, 0, 0));
    // Dark enough that the orange selected text reads at 4.5:1 and more, light enough to show the selection.
    palette.setColor(QPalette::Highlight, QColor(64, 64, 64));
    palette.setColor(QPalette::HighlightedText, QColor(234, 168, 49));
    palette.setColor(QPalette::ToolTipBase, QColor(20, 20, 20));
    palette.setColor(QPalette::ToolTipText, QColor(210, 210, 210));
    palette.setColor(QPalette::Link, QColor(234, 168, 49));
    palette.setColor(QPalette::PlaceholderText, disabledText);
    // Comes after the calls above: setColor() without a group writes the role for all groups, so
    // it would undo these disabled colours.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    return palette;
}

QFont TovaApplicationStyle::font()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    // Pixels, since a point size follows the screen's DPI: 9 points are 12 pixels at 96 DPI but 18
    // at 144.
    font.setPixelSize(12);
    return font;
}

void TovaApplicationStyle::apply(QApplication& app)
{
    ZarnResourcesInit();
    TovaIconTable::registerResource();
    QApplication::setPalette(palette());
    QApplication::setFont(font());
    app.setStyleSheet(ZarnResourcesLoadStylesheet());
    app.setProperty(AppliedProperty, true);
}

void TovaApplicationStyle::ensureApplied()
{
    // Null without an application object and also under a plain QCoreApplication; an unset
    // property reads as false.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app && !app->property(AppliedProperty).toBool())
        apply(*app);
}
