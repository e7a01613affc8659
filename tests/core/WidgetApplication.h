#pragma once

#include <QApplication>
#include <gtest/gtest.h>

#include <memory>
#include <string>

// The test program's one application object. Tests make none of their own, so none depends on which case
// ran first. It is destroyed by a test environment after the last test: at exit Qt's own globals would
// already be gone and its clean-up would crash.
namespace testapplication {

inline std::unique_ptr<QCoreApplication>& holder()
{
    static std::unique_ptr<QCoreApplication> app;
    return app;
}

class Environment : public ::testing::Environment
{
public:
    void TearDown() override { holder().reset(); }
};

inline ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new Environment);

// Made on first use as an App; null when the program's application is of another kind.
template <class App> App* shared(char const* programName)
{
    static int argc = 1;
    static std::string name;
    static char* argv[] = {nullptr, nullptr};
    std::unique_ptr<QCoreApplication>& app = holder();
    if (!app) {
        name = programName;
        argv[0] = name.data();
        argc = 1;
        app.reset(new App(argc, argv));
    }
    return qobject_cast<App*>(app.get());
}

} // namespace testapplication

inline QApplication* widgetApplication()
{
    return testapplication::shared<QApplication>("test_core");
}
