#pragma once

#include <QStringList>

#include <boost/shared_ptr.hpp>

class QUndoGroup;

namespace TOVA {
class Clip;
} // namespace TOVA

// The main window's answer to the sidecar autosave when sidecar files it would write were changed by
// another program after this window read them, asked as "Project Changed on Disk" asks for the project
// file: true overwrites them with this window's clips, false (also Escape or a closed box) keeps them.
bool overwriteSidecarsChangedOnDisk(QStringList const& sidecars);

// The window's part once a clip took in a sidecar file another program wrote: the undo steps that edit the
// clip, made before the answer, are let go from every stack of the group (Ctrl+Z would write their old
// values over the kept file); a step of several clips goes whole.
void letGoStepsOfClipThatTookItsSidecarIn(QUndoGroup* group, boost::shared_ptr<TOVA::Clip> const& clip);

// The first ten of the lines (sidecar files, or "FILE: REASON"), one a line with the platform's separators,
// and how many more there are: enough to recognise them by, where a card's worth would not fit a box.
QString listedSidecars(QStringList const& lines);

// Tells that kept sidecar files do not read ("FILE: REASON" each): they stay as they are, and their clips
// keep what they held here.
void sayKeptSidecarsDoNotRead(QStringList const& unread);
