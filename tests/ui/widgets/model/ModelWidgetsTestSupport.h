// What the model widget suites share: the main application's own object (with its undo group and the
// compiled-in pictures) and generated K7Q clips behind lazy clip nodes.
#pragma once

#include "support/K7QFixture.h"

#include "clip/AutoSaveVmkManager.h"
#include "clip/kinds/LazyClip.h"
#include "core/WidgetApplication.h"
#include "core/ZarnResources.h"
#include "ui/app/PlxApplication.h"
#include "decode/sdk/Sdk.h"

#include <QString>

#include <boost/shared_ptr.hpp>

#include <cstdlib>
#include <string>

inline PlxApplication* modelWidgetsApp()
{
    PlxApplication* app = testapplication::shared<PlxApplication>("test_ui_widgets_model");
    static bool const ready = [] {
        ZarnResourcesInit();
        AutoSaveVmkManager::Init();
        return true;
    }();
    (void)ready;
    return app;
}

inline bool k7qSdkReady()
{
    static int const status = [] {
        char const* folder = std::getenv("K7QSDKPATH");
        return K7QSDK::InitializeSdk(folder ? folder : "", K7QSDK::ApplicationOptions);
    }();
    return status == 0;
}

// A two-frame clip with its own clip number (so its own name), in a folder of its own below `root`.
inline QString makeNumberedClip(std::string const& root, unsigned number)
{
    k7q::ClipSpec spec = pellix::test::tinySpec();
    spec.clip = number;
    return QString::fromStdString(
        pellix::test::makeK7QClip(root + "/clip" + std::to_string(number), spec, 2));
}

inline boost::shared_ptr<TOVA::LazyClip> lazyClip(QString const& path)
{
    return boost::shared_ptr<TOVA::LazyClip>(new TOVA::LazyClip(path, 0));
}
