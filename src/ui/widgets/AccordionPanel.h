#pragma once

#include <algorithm>

#include "ui/widgets/FoldingPanel.h"

#include <QBoxLayout>
#include <QScrollArea>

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
    // The widget in a wrapper that keeps at least the minimum width (374 for 0) at the left of its space.
    static QWidget* getFixedWidthWidget(QWidget* widget, int minimumWidth);

    void setFixedInferiorOf(QWidget* widget, int size) override;
    void setMaximumInferiorOf(QWidget* widget, int size) override;
    void moveWidgetTo(QWidget* widget, int superiorPosition, int inferiorPosition) override;
    int inferiorMarginSize() const override { return m_leftMargin; }
    int inferiorOf(QWidget const* widget) const override;
    int superiorOf(QWidget const* widget) const override;
    void setInferiorOf(QWidget* widget, int size) override;
    void setSuperiorOf(QWidget* widget, int size) override;
    int minimumInferiorOf(QWidget const* widget) const override
    {
        return std::max(0, widget->minimumSizeHint().width());
    }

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

    FOLDING_TITLE_BAR_CONTENT_MEMBERS(FOLDING_TITLE_BAR_OVERRIDE)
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

// A scrolling column of accordion panels, exactly as high as its content.
class AccordionScrollPane : public QScrollArea
{
    Q_OBJECT
public:
    explicit AccordionScrollPane(QWidget* parent = nullptr);

    void addWidget(QWidget* widget, bool relayout = true);
    void addWidgets(QList<QWidget*> const& widgets, bool relayout = true);
    // The widget is shown even when the column already held it.
    void insertWidget(int index, QWidget* widget, bool relayout = true);
    // The widgets are hidden even when the column did not hold them.
    void removeWidget(QWidget* widget, bool relayout = true);
    void removeWidgets(QList<QWidget*> const& widgets, bool relayout = true);
    void removeAllWidgets(bool relayout = true);
    void sortWidgetsByProperty(QString const& property);
    QList<QWidget*> getWidgets() const;
    void setIndentation(int indentation);
    // Whether the pane scrolls across when its panels' controls need more width than it has (else they are
    // cut at its edge).
    void setScrollsAcross(bool on);
    void fitPanel();
    AccordionPanel* panel() const { return m_panel; }

signals:
    void scrollPaneResized();

public slots:
    void setPanelFixedHeight(int height);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    AccordionPanel* m_panel;
    bool m_scrollsAcross = false;
};

// An accordion panel as a floating frameless window, dragged by its 25-pixel title bar.
class AccordionWindow : public AccordionPanel
{
    Q_OBJECT
public:
    explicit AccordionWindow(QWidget* parent = nullptr);
    void addCloseButton();

signals:
    void windowHidden();

protected:
    void closeEvent(QCloseEvent* event) override;
};

// A titled box that does not fold.
class AccordionTab : public QWidget
{
    Q_OBJECT
public:
    AccordionTab(QString const& title, QWidget* content, QWidget* parent = nullptr);
    void setTitleText(QString const& title);
    AccordionTitleBar* titleBar() const { return m_titleBar; }

private:
    AccordionTitleBar* m_titleBar;
};

// A column that asks for at least its minimum width hint (374 when 0).
class RightPanelVLayout : public QVBoxLayout
{
public:
    explicit RightPanelVLayout(int minimumWidthHint = 0) : m_minimumWidthHint(minimumWidthHint) {}
    void setMinimumWidthHint(int width) { m_minimumWidthHint = width; }
    QSize sizeHint() const override;

private:
    int m_minimumWidthHint;
};
