#include "ui/prefs/ZarnTovaPreferencesDialogLauncher.h"
#include "ui/mainwindow/TovaMainWindow.h"
