// The Clip Relinker answered as a user does: it searches the given folders, then OK (or Cancel). For the
// relinker shown modally by a project's opening or an import, through ModalScript.
#pragma once

#include "support/ButtonBoxAnswer.h"
#include "support/ModalScript.h"
#include "ui/tools/relink/ClipRelinkingModel.h"
#include "ui/tools/relink/ClipRelinkingTool.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace pellix::test {

inline ModalScript::Step relinkerAnswer(QStringList const& folders, bool ok = true, int* shown = nullptr)
{
    return [folders, ok, shown](QWidget* widget) {
        auto* const dialog = qobject_cast<ClipRelinkingTool*>(widget);
        if (!dialog)
            return false;
        if (shown)
            ++*shown;
        dialog->model()->relinkFrom(folders);
        answerButtonBox(dialog, ok);
        return true;
    };
}

// The relinker the project's opening shows for `items`, answered by searching `folder`, then OK.
inline void relinkThroughTheRelinker(ZarnProject::RelinkItemList const& items, QString const& folder)
{
    ClipRelinkingTool tool;
    ModalScript script;
    script.then(relinkerAnswer(QStringList{folder}));
    tool.onProjectLoadFileMap(items);
    EXPECT_TRUE(script.done());
}

} // namespace pellix::test
