#pragma once

#include "core/WidgetApplication.h"
#include "ui/app/PlxApplication.h"

// The program's one application object is the main application's own kind, so every suite runs under
// what the suite of the application object tests.
inline PlxApplication* plxApplication()
{
    return testapplication::shared<PlxApplication>("PellixPro");
}
