// One QApplication for the whole program; the scenes and widgets need it, and the strip's edits go onto a
// real undo group through it.
#include "support/UndoGroupApplication.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

class StillsApp : public QApplication, public UndoGroupApplication
{
public:
    StillsApp(int& argc, char** argv) : QApplication(argc, argv) {}
};

class StillsApplication : public ::testing::Environment
{
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "test_ui_stills";
        static char* argv[] = {name, nullptr};
        m_app = new StillsApp(argc, argv);
    }
    void TearDown() override
    {
        delete m_app;
        m_app = nullptr;
    }

private:
    StillsApp* m_app = nullptr;
};

::testing::Environment* const stillsApplication = ::testing::AddGlobalTestEnvironment(new StillsApplication);

} // namespace
