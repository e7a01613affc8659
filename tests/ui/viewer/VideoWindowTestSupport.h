#pragma once
// What the viewer panel's suites share: the shared timeline context, stopped before the statics go, as the
// programs do when they quit.

#include "timeline/SharedTimelineContext.h"

#include <gtest/gtest.h>

class SharedContextShutdown : public ::testing::Environment
{
public:
    void TearDown() override { TimelineContext::shared()->shutdown(); }
};

inline ::testing::Environment* const sharedContextShutdown =
    ::testing::AddGlobalTestEnvironment(new SharedContextShutdown);
