#pragma once

#include <QStringList>

// The main window's answer to the sidecar autosave when sidecar files it would write were changed by
// another program after this window read them, asked as "Project Changed on Disk" asks for the project
// file: true overwrites them with this window's clips, false (also Escape or a closed box) keeps them.
bool overwriteSidecarsChangedOnDisk(QStringList const& sidecars);
