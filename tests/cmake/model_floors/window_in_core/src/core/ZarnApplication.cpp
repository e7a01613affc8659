#include "core/ZarnApplication.h"
#include "../ui/mainwindow/TovaMainWindow.h"
