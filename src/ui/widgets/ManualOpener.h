#pragma once

class QString;
class QWidget;

// Opens the manual, the first regular file of `folder` (in directory order) whose suffix is "pdf" and whose
// name holds "PELLIX", with the desktop's handler. When there is none, or the handler refuses it, a box
// says so: the menu item must never do nothing without a word.
void openManualFrom(QString const& folder, QWidget* parent);
