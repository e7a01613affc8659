/*
 * Makes the fold button and the title bar that drive a row collapser: their toggled signal calls
 * its collapse slot.
 */
#include "ui/grading/imagegrading/ImageGradingHeaders.h"

#include "ui/widgets/AccordionPanel.h"
#include "ui/widgets/GridLayoutRowCollapser.h"
#include "ui/widgets/TovaPushButton.h"

namespace ImageGradingHeaders {

TovaCollapseButton* newCollapseButton(GridLayoutRowCollapser* collapser)
{
    // Made without a parent; the caller's layout takes ownership when the button is added.
    auto* const button = new TovaCollapseButton(nullptr);
    button->setChecked(false);
    button->setObjectName(QStringLiteral("collapseButtonDarker"));
    QObject::connect(button, SIGNAL(toggled(bool)), collapser, SLOT(collapse(bool)));
    return button;
}

AccordionTitleBar* newTitleBar(GridLayoutRowCollapser* collapser, QString const& title, QWidget* corner)
{
    auto* const bar = new AccordionTitleBar(nullptr);
    bar->setTitleText(title);
    bar->setCollapseButtonDarker();
    bar->setChecked(false);
    QObject::connect(bar, SIGNAL(toggled(bool)), collapser, SLOT(collapse(bool)));
    // The corner may be null, for a section without extra buttons.
    if (corner)
        bar->addWidgetToCorner(corner);
    bar->setInferiorMargin(25);
    return bar;
}

} // namespace ImageGradingHeaders
