/*
 * Turns a menu dump in JSON into a flat list of text rows and builds the list of rows that dump
 * should give. The walk is depth first: an item's row comes first, then the rows of its submenu,
 * whose path is extended by the item's text. The expected table is written in that same order and
 * row format, so the position of a row matters as much as its wording. A change to the separators,
 * the flag names or their order on one side needs the same change on the other.
 */
#pragma once
// The menu bar's whole tree as lines, and the table it is built from, for the menu suite and for the
// program's smoke test, which reads the tree from the running program's dump.

#include "prefs/ZarnVersion.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QKeySequence>
#include <QStringList>

namespace menutree {

// One line per item: the menu path, the text, the shortcut and the states that differ from a plain item.
inline void flatten(QJsonArray const& items, QString const& path, QStringList& lines)
{
    // An entry that is not a JSON object reads as an empty object and still gives a row, with
    // empty fields.
    for (auto const& value : items) {
        QJsonObject const item = value.toObject();
        // A separator's row has only the path and the dash, and its other keys are not read.
        if (item.value(QStringLiteral("separator")).toBool()) {
            lines << path + QStringLiteral(" | —");
            continue;
        }
        // The flags are joined in the order of the checks below, so a checked-off and disabled
        // item reads "unchecked disabled", never the reverse.
        QStringList flags;
        if (item.value(QStringLiteral("application")).toBool())
            flags << QStringLiteral("app");
        // This key has its own flag and leaves the shortcut column alone: "&Delete Slug(s) |  |
        // fake=Backspace".
        if (item.contains(QStringLiteral("fake_shortcut")))
            flags << QStringLiteral("fake=") + item.value(QStringLiteral("fake_shortcut")).toString();
        // The key's presence matters as well as its value: without it the row says nothing about a
        // check state, while false gives "unchecked".
        if (item.contains(QStringLiteral("checked")))
            flags << (item.value(QStringLiteral("checked")).toBool() ? QStringLiteral("checked")
                                                                     : QStringLiteral("unchecked"));
        // Testing for the key and not for a nonzero value keeps "data=0", which the first Memory
        // entries carry.
        if (item.contains(QStringLiteral("data")))
            flags << QStringLiteral("data=%1").arg(item.value(QStringLiteral("data")).toInt());
        // Only the presence of "enabled" or "visible" is tested, not the value, so the dump must
        // write these keys just for disabled or hidden items.
        if (item.contains(QStringLiteral("enabled")))
            flags << QStringLiteral("disabled");
        if (item.contains(QStringLiteral("visible")))
            flags << QStringLiteral("hidden");
        QString const text = item.value(QStringLiteral("text")).toString();
        // The four texts go in with one arg call, so a percent sign in a menu text is not taken
        // for a placeholder. With no flags the row still ends in " | ", as the table's rows do.
        lines << QStringLiteral("%1 | %2 | %3 | %4")
                     .arg(path, text, item.value(QStringLiteral("shortcut")).toString(), flags.join(' '));
        // Under "&File", the text "Export (shallow)" makes the path "&File > Export (shallow)"; at
        // the top level the path is empty and the text stands alone.
        if (item.contains(QStringLiteral("menu")))
            flatten(item.value(QStringLiteral("menu")).toArray(), path.isEmpty() ? text : path + " > " + text,
                    lines);
    }
}

// Undo and Redo show the platform theme's standard keys, which only an application of the process can
// read: the caller gives them (empty: no key is compared).
inline QStringList expectedTree(QString const& undo, QString const& redo)
{
    // Rows of the bar's own menus start with " | " because their path is empty.
    QStringList tree = {
        " | &File |  | ",
        "&File | &New Project | Ctrl+Shift+N | ",
        "&File | Open &Clip... |  | ",
        "&File | Open Folder... |  | ",
        "&File | &Open Project... | Ctrl+O | ",
        "&File | Open &Recent Project |  | ",
        "&File | —",
        "&File | &Save Project | Ctrl+S | ",
        "&File | Save Project &As... |  | ",
        "&File | Restore Project... |  | ",
        "&File | —",
        "&File | &Close Project | Ctrl+Shift+C | ",
        "&File | —",
        "&File | Save Current Look for Halcyne... |  | ",
        "&File | Save Current Look for Solvane/Merrowin... |  | ",
        "&File | —",
        "&File | QLM2 LUT Creator |  | ",
        "&File | —",
        "&File | Import... | Ctrl+I | ",
        "&File | Export (shallow) |  | ",
        "&File > Export (shallow) | EDL (CMX 3600) |  | ",
        "&File > Export (shallow) | FCP XML |  | ",
        "&File > Export (shallow) | FCP-X XML |  | ",
        "&File > Export (shallow) | Send FCP XML to Pr |  | ",
        "&File | &Export... | Ctrl+E | ",
        // Ctrl+E goes over to the stills item in the stills workspace.
        "&File | &Export Stills... |  | ",
        "&File | —",
        "&File | &Quit | Ctrl+Q | ",
        " | &Edit |  | ",
        "&Edit | Undo | " + undo + " | disabled",
        "&Edit | Redo | " + redo + " | disabled",
        "&Edit | —",
        "&Edit | &Copy Look |  | ",
    };
    // The number shown counts from 1 and the data from 0: k = 1 gives "Memory &1 | Alt+1 | app
    // data=0", k = 6 ends in "data=5".
    for (int k = 1; k <= 6; ++k)
        tree << QStringLiteral("&Edit > &Copy Look | Memory &%1 | Alt+%1 | app data=%2").arg(k).arg(k - 1);
    tree << "&Edit | &Paste Look |  | ";
    for (int k = 1; k <= 6; ++k)
        tree << QStringLiteral("&Edit > &Paste Look | Memory &%1 | Ctrl+%1 | app data=%2").arg(k).arg(k - 1);
    // A separator that ends a menu keeps its row too, as under "&View" and "&Window".
    tree << QStringList{
        "&Edit | —",
        "&Edit | Preferences... | Ctrl+, | ",
        " | &View |  | ",
        "&View | &Fullscreen Video | Ctrl+F | app unchecked",
        "&View | &Toggle Full Screen Mode | Ctrl+Shift+F | ",
        // The test displays have one screen.
        "&View | Video on Second &Monitor | Ctrl+Right | unchecked disabled",
        "&View | —",
        " | &Project |  | ",
        "&Project | New &Bin | Ctrl+B | ",
        "&Project | New &Sequence | Ctrl+N | ",
        " | &Timeline |  | ",
        "&Timeline | &Delete Slug(s) |  | fake=Backspace",
        " | &Workspace |  | ",
        "&Workspace | Motion Workspace |  | checked",
        "&Workspace | Stills Workspace |  | unchecked",
        "&Workspace | Transcode Workspace |  | unchecked",
        " | &Window |  | ",
        "&Window | Reset panels in current mode |  | ",
        "&Window | Reset panels in all modes across all workspaces |  | ",
        "&Window | —",
        "&Window | Scopes (cycle) |  | ",
        "&Window | Status |  | ",
        "&Window | Viewer |  | checked",
        "&Window | Console |  | unchecked",
        "&Window | —",
        " | &Help |  | ",
        "&Help | Quick Help |  | fake=H",
        "&Help | —",
        "&Help | PELLIX Manual |  | ",
        "&Help | —",
    };
    // The update row depends on the feed type; the separator before it stays in both cases.
    if (ZarnVersion::getFeedType() != 0)
        tree << "&Help | Check for updates... |  | ";
    tree << QStringList{
        "&Help | Show Log File... |  | ",
        "&Help | Save Report... |  | ",
        "&Help | Save System Information... |  | ",
    };
    return tree;
}

} // namespace menutree
