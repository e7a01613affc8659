// The Contrast control the clip settings panel shows for the clip's colour version, as the key cases find
// it: the colour-correction one or, its section unfolded by its title bar, the image-grading one.
#pragma once

#include "MainWindowFixture.h"

#include "ui/grading/colour/ColorCorrectionWidget.h"
#include "ui/grading/imagegrading/ContrastWidget.h"
#include "ui/grading/imagegrading/ImageGradingWidget.h"
#include "ui/widgets/GridLayoutRowCollapser.h"
#include "ui/widgets/TovaCorrectionControl.h"
#include "ui/widgets/TovaDoubleSpinBox.h"

#include <QList>
#include <QTest>

#include <gtest/gtest.h>

namespace mainwindowtest {

inline TovaCorrectionControl* shownContrastControl(WiredWindow& w)
{
    QList<TovaCorrectionControl*> controls;
    if (auto* const colour = w->findChild<ColorCorrectionWidget*>())
        controls << colour->control(ColorCorrectionWidget::Contrast);
    if (auto* const image = w->findChild<ImageGradingWidget*>()) {
        controls << image->contrast()->control();
        // Its section, "Curves & Contrast", unfolded as the user does by its title bar.
        image->collapser(3)->collapse(false);
    }
    TovaCorrectionControl* shown = nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            for (TovaCorrectionControl* control : controls)
                if (control->getSpinBox()->isVisible())
                    shown = control;
            return shown != nullptr;
        },
        20000))
        << "no Contrast field is shown";
    return shown;
}

} // namespace mainwindowtest
