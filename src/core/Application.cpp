/*
 * Gets the running application object by a checked cast of Qt's own instance.
 */
#include "core/Application.h"

#include <QCoreApplication>

Application::~Application() = default;

Application* Application::get()
{
    return dynamic_cast<Application*>(QCoreApplication::instance());
}
