#pragma once
// What the window says when an edit the user asked for found no memory (std::bad_alloc) and was taken back
// whole: the log and a box name the edit, and that nothing was changed. Throws nothing: a box that finds
// no memory itself is left out.

class QString;

void tellNoMemory(QString const& what);
