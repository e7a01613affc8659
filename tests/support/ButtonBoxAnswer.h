// A dialog answered by the OK (or Cancel) button of its button box, as a user clicks it; a dialog without
// one fails the case and is rejected, so that the script goes on.
#pragma once

#include "ui/widgets/TovaWidgetFactory.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDialogButtonBox>

#include <gtest/gtest.h>

namespace pellix::test {

inline void answerButtonBox(QDialog* dialog, bool ok = true)
{
    QDialogButtonBox* const box = dialog->findChild<QDialogButtonBox*>();
    QAbstractButton* const button = !box ? nullptr
                                    : ok ? TovaWidgetFactory::getOkButton(box)
                                         : TovaWidgetFactory::getCancelButton(box);
    EXPECT_NE(button, nullptr);
    if (button)
        button->click();
    else
        dialog->reject();
}

} // namespace pellix::test
