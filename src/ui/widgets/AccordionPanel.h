#pragma once

#include "ui/widgets/FoldingPanel.h"

class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class FoldingPanelResizeWidget;
class TovaCollapseButton;

// A folding panel stacked top to bottom under a horizontal title bar; nested panels are indented by the
// left margin.
class AccordionPanel : public FoldingPanel
{
    Q_OBJECT
public:
    explicit AccordionPanel(QWidget* parent = nullptr);

    void setLeftMargin(int margin) { m_leftMargin = margin; }
    FoldingPanelResizeWidget* createResizeWidget();

    void setFixedInferiorOf(QWidget* widget, int size) override;
    void setMaximumInferiorOf(QWidget* widget, int size) override;
    void moveWidgetTo(QWidget* widget, int superiorPosition, int inferiorPosition) override;
    int inferiorMarginSize() const override { return m_leftMargin; }
    int inferiorOf(QWidget const* widget) const override;
    int superiorOf(QWidget const* widget) const override;
    void setInferiorOf(QWidget* widget, int size) override;
    void setSuperiorOf(QWidget* widget, int size) override;

private:
    int m_leftMargin = 15;
};

// An accordion panel of one side area of the main window; the side lets a layout load restore one side.
class AccordionSidePanel : public AccordionPanel
{
    Q_OBJECT
public:
    enum PanelSide
    {
        Left = 0,
        Right = 1,
        Bottom = 2,
        AnySide = 3,
    };

    explicit AccordionSidePanel(QWidget* parent = nullptr) : AccordionPanel(parent) {}

    PanelSide side = AnySide;
};

// The horizontal title bar: collapse button, title and a corner row, 20 pixels high.
class AccordionTitleBar : public FoldingTitleBar
{
    Q_OBJECT
public:
    explicit AccordionTitleBar(QWidget* parent = nullptr);

    void setTitleText(QString const& text) override;
    void addWidgetToCorner(QWidget* widget) override;
    void addSpacingToCorner(int size) override;
    void insertWidget(int index, QWidget* widget) override;
    void insertSpacing(int index, int size) override;
    void setCollapseButtonVisible(bool visible) override;
    void setCollapseButtonDarker() override;
    void setSuperior(int size) override;
    int getSuperior() const override { return m_height; }
    void setInferiorMargin(int margin) override;
    void updateLayout();
    QString titleText() const;
    TovaCollapseButton* collapseButton() const { return m_button; }

signals:
    void toggled(bool checked);

public slots:
    void onCollapsed(bool collapsed);
    void setChecked(bool checked);

private:
    QLabel* m_label;
    QHBoxLayout* m_corner;
    QVBoxLayout* m_column;
    TovaCollapseButton* m_button;
    int m_height = 20;
};
