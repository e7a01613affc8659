#pragma once

class QPushButton;
class QString;
class QWidget;

// A default push button of 90 by 28 pixels, without parent.
QPushButton* createButton(QString const& caption);
// Escape rejects, Return and Enter accept the dialog (window-wide shortcuts).
void createOkCancelShortcuts(QWidget* dialog);
