#pragma once

#include <QIcon>
#include <QString>

#include <span>

class QAbstractButton;

// The pictures of the controls, by object name, from the table in TovaIconTable.txt; the icons are
// compiled in, so the program looks the same whatever icon theme the desktop has. A checkable control
// may show another icon while checked.
class TovaIconTable
{
public:
    struct Row
    {
        char const* objectName;
        char const* icon;
        char const* checkedIcon; // empty: the same icon
        bool mirrored;
    };

    static std::span<Row const> rows();
    // Makes the compiled-in pictures readable, also for the style sheet's rules that name them.
    static void registerResource();
    // The row of the object name, or null.
    static Row const* find(QString const& objectName);
    // Where the compiled-in picture of an icon name lies.
    static QString resourcePath(char const* icon);
    // The picture of the row; null when its file is missing or Qt cannot read SVG.
    static QIcon icon(Row const& row);
    // The control's picture when the table has a row for its object name; nothing changes otherwise. The
    // control is marked with the property "tableIcon", which the style sheet selects on.
    static void apply(QAbstractButton* button);
};
