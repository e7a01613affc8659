// What the image testing suites share: one application, a home of the test's own and a captured log.
#pragma once

#include "core/Logger.h"
#include "core/WidgetApplication.h"
#include "support/TempDir.h"
#include "support/CapturingLogSink.h"

#include <QApplication>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

inline QApplication* testingApplication()
{
    return testapplication::shared<QApplication>("test_ui_grading_testing");
}

class ImageTestingTest : public ::testing::Test
{
protected:
    ImageTestingTest() { testingApplication(); }

    void SetUp() override
    {
        m_home.redirectHome();
        log = boost::make_shared<pellix::test::CapturingSink>();
        Logger::Instance().setLogLevel(11);
        Logger::Instance().addSink(log);
    }
    void TearDown() override { Logger::Instance().removeAllSinks(); }

    pellix::test::TempDir m_home;
    boost::shared_ptr<pellix::test::CapturingSink> log;
};
