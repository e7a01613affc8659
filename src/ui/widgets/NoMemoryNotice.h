#pragma once
// What the window says when an edit the user asked for found no memory (std::bad_alloc) and was taken back
// whole: the log and a box name the edit, and that nothing was changed.

class QString;

void tellNoMemory(QString const& what);
