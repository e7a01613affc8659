#pragma once

#include <QApplication>
#include <memory>

// The process's widget application, made on first use and kept to the end; null when some other test
// already made an application that is not a widget one.
inline QApplication* widgetApplication()
{
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "test_core";
        static char* argv[] = {name, nullptr};
        static std::unique_ptr<QApplication> app(new QApplication(argc, argv));
    }
    return qobject_cast<QApplication*>(QCoreApplication::instance());
}
