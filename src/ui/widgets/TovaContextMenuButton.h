#pragma once

class QMenu;
class QWidget;
class TovaPushButton;

// The small button with the system emblem that pops up a menu.
class TovaContextMenuButton
{
public:
    static TovaPushButton* create(QMenu* menu, QWidget* parent = nullptr);
};
