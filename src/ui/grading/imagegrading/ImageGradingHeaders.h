#pragma once

class AccordionTitleBar;
class GridLayoutRowCollapser;
class QString;
class QWidget;
class TovaCollapseButton;

// The section heads of the image grading panel: darker collapse buttons and title bars that fold a row
// collapser.
namespace ImageGradingHeaders {

TovaCollapseButton* newCollapseButton(GridLayoutRowCollapser* collapser);
AccordionTitleBar* newTitleBar(GridLayoutRowCollapser* collapser, QString const& title, QWidget* corner);

} // namespace ImageGradingHeaders
