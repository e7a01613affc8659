// One QApplication for the whole program; the scenes and widgets need it.
#include <QApplication>

#include <gtest/gtest.h>

namespace {

class StillsApplication : public ::testing::Environment
{
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "test_ui_stills";
        static char* argv[] = {name, nullptr};
        m_app = new QApplication(argc, argv);
    }
    void TearDown() override
    {
        delete m_app;
        m_app = nullptr;
    }

private:
    QApplication* m_app = nullptr;
};

::testing::Environment* const stillsApplication = ::testing::AddGlobalTestEnvironment(new StillsApplication);

} // namespace
