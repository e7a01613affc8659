// The main window stands on the top floor: it may include every module.
#include "ui/mainwindow/TovaMainWindow.h"
#include "ui/prefs/ZarnTovaPreferencesDialogLauncher.h"
#include "export/writers/MovieExporter.h"
#include "clip/Clip.h"
#include "core/Logger.h"
