#pragma once

#include <algorithm>

#include "ui/widgets/FoldingPanel.h"

#include <QFont>
#include <QPixmap>
#include <QScrollArea>

class QVBoxLayout;
class TovaCollapseButtonVertical;

// A folding panel stacked left to right beside a vertical title bar.
class DrawerPanel : public FoldingPanel
{
    Q_OBJECT
public:
    explicit DrawerPanel(QWidget* parent = nullptr);
    // The caller parents the given title bar.
    DrawerPanel(FoldingTitleBar* titleBar, QWidget* parent);

    void setFixedInferiorOf(QWidget* widget, int size) override;
    void setMaximumInferiorOf(QWidget* widget, int size) override;
    void moveWidgetTo(QWidget* widget, int superiorPosition, int inferiorPosition) override;
    int inferiorMarginSize() const override { return 0; }
    int inferiorOf(QWidget const* widget) const override;
    int superiorOf(QWidget const* widget) const override;
    void setInferiorOf(QWidget* widget, int size) override;
    void setSuperiorOf(QWidget* widget, int size) override;
    int minimumInferiorOf(QWidget const* widget) const override
    {
        return std::max(0, widget->minimumSizeHint().height());
    }
};

// The drawer's title, drawn rotated so that it reads from bottom to top.
class DrawerTitleBarLabel : public QWidget
{
    Q_OBJECT
public:
    explicit DrawerTitleBarLabel(QWidget* parent = nullptr);
    void setText(QString const& text);
    QString text() const { return m_text; }
    // "ITC Stone Sans Semibold", 12 pixels.
    static QFont titleFont();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QPixmap m_picture;
};

// The vertical title bar, 20 pixels wide.
class DrawerTitleBar : public FoldingTitleBar
{
    Q_OBJECT
public:
    explicit DrawerTitleBar(QWidget* parent = nullptr);

    FOLDING_TITLE_BAR_CONTENT_MEMBERS(FOLDING_TITLE_BAR_OVERRIDE)
    void setSuperior(int size) override;
    int getSuperior() const override { return m_width; }
    void setInferiorMargin(int margin) override;
    void updateLayout();
    DrawerTitleBarLabel* label() const { return m_label; }
    QVBoxLayout* column() const { return m_column; }

public slots:
    void onCollapsed(bool collapsed);

private:
    DrawerTitleBarLabel* m_label;
    QVBoxLayout* m_column;
    TovaCollapseButtonVertical* m_button;
    int m_width = 20;
};

// A scrolling row of drawers.
class DrawerScrollPane : public QScrollArea
{
    Q_OBJECT
public:
    explicit DrawerScrollPane(QWidget* parent = nullptr);
    void addWidget(QWidget* widget);
    // The row's height: the pane's less the horizontal scroll bar and 5 pixels.
    void fitPanel();
    DrawerPanel* panel() const { return m_panel; }

private:
    DrawerPanel* m_panel;
};

// A drawer panel as a floating frameless window.
class DrawerWindow : public DrawerPanel
{
    Q_OBJECT
public:
    explicit DrawerWindow(QWidget* parent = nullptr);
    // Fixes the height to the fraction of the default screen's available height.
    void setPercentOfScreen(double fraction);
    // At the left edge of the available area, centred vertically.
    void centerOnScreen();

signals:
    void windowHidden();

protected:
    void closeEvent(QCloseEvent* event) override;
};
