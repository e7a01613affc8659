#pragma once
// Opening a project file in the assembled window as the user's File > Open does, for the cases that damage
// or change a project between processes.

#include "MainWindowFixture.h"

#include "support/FileOpenSink.h"
#include "support/ModalScript.h"
#include "ui/bins/BinBrowserWidget.h"
#include "ui/browser/BrowserViewAggregate.h"
#include "ui/project/ZarnTovaProject.h"
#include "ui/project/ZarnTovaProjectManager.h"

#include <gtest/gtest.h>

namespace mainwindowtest {

// Opens the project file; the box its load shows is answered with OK and its text kept in `warning`, and
// without one to keep a box fails the case. The project is the active one after.
inline void openProjectInWindow(WiredWindow& w, QString const& file, QString* warning)
{
    pellix::test::ModalScript script;
    if (warning)
        script.then([warning](QWidget* dialog) {
            if (dialog->windowTitle() != QStringLiteral("Warning Loading Project"))
                return false;
            *warning = pellix::test::dialogText(dialog);
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            return true;
        });
    w->getProjectManager()->load(file);
    ASSERT_TRUE(pellix::test::processUntil([&] { return script.done(); }, 60000));
    ZarnTovaProjectPtr const project = w->getBrowserView()->getBinBrowserWidget()->getActiveProject();
    ASSERT_TRUE(project && project->getPath() == file);
}

} // namespace mainwindowtest
