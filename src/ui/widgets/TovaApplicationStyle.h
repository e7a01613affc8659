#pragma once

class QApplication;
class QFont;
class QPalette;

// The application's dark look: the style sheet of ZarnResourcesLoadStylesheet, the palette under it, which
// paints what the sheet does not reach (disabled icons, window frames, the base style's own parts), and
// one font, so that texts take the same room whatever the desktop's settings.
class TovaApplicationStyle
{
public:
    // The style sheet's base colours as a palette.
    static QPalette palette();
    // The font of every text the style sheet does not give another.
    static QFont font();
    // Sets the palette, the font and the style sheet on the application.
    static void apply(QApplication& app);
    // Applies the style once per application object, unless a program did already: panels, menus and
    // dialogs of the widget library call it, so one built alone (by a test or a helper) looks as in the
    // programs.
    static void ensureApplied();
};
