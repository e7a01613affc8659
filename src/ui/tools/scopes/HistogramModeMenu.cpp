/*
 * Fills a menu from a fixed table of display modes. The mode travels in the action's data as an
 * unsigned number, so a handler of the menu's triggered signal can convert it back without looking
 * at the translated text.
 */
#include "ui/tools/scopes/HistogramModeMenu.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

void addHistogramModeActions(QMenu& menu, HistogramMode current, bool withLuma)
{
    struct Entry
    {
        char const* text;
        HistogramMode value;
    };
    static Entry const entries[] = {{"Overlay", ModeOverlay}, {"RGB", ModeParade}, {"Red", ModeR},
                                    {"Green", ModeG},         {"Blue", ModeB},     {"Luma", ModeLuma}};
    for (Entry const& entry : entries) {
        if (entry.value == ModeLuma && !withLuma)
            continue;
        QAction* action = menu.addAction(QCoreApplication::translate("Scopes", entry.text));
        action->setCheckable(true);
        action->setData(unsigned(entry.value));
        action->setChecked(entry.value == current);
    }
}
