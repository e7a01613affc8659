/*
 * Declares a menu and two tree widgets that set their style in their constructors, so callers only
 * build them; init() sets a menu's style again.
 */
#pragma once

#include <QMenu>
#include <QTreeView>
#include <QTreeWidget>

// Menus and trees drawn with the shared platform style.
class TovaMenu : public QMenu
{
    Q_OBJECT
public:
    explicit TovaMenu(QWidget* parent = nullptr);
    TovaMenu(QString const& title, QWidget* parent = nullptr);
    void init();
};

class TovaTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit TovaTreeView(QWidget* parent = nullptr);
};

class TovaTreeWidget : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TovaTreeWidget(QWidget* parent = nullptr);
};
