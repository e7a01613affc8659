#pragma once

#include <QList>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QHBoxLayout;
class QMenu;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

// The tabs of the open sequences: a column of tab-like buttons, scrolling when it is taller than the panel,
// beside a stack of pages, with optional close buttons and one context menu shared by all tabs.
class TimelineTabWidget : public QWidget
{
    Q_OBJECT
public:
    explicit TimelineTabWidget(QWidget* parent = nullptr);

    int addTab(QWidget* page, QString const& text);
    void removeTab(int index);
    void setTabText(int index, QString const& text);
    void setTabsClosable(bool closable) { m_closable = closable; }
    void setTabContextMenu(QMenu* menu) { m_menu = menu; }
    int count() const;
    int currentIndex() const;
    QWidget* widget(int index) const;
    QList<QAbstractButton*> const& tabButtons() const { return m_buttons; }

signals:
    void currentChanged(int index);
    void tabCloseRequested(int index);

public slots:
    void setCurrentIndex(int index);
    void onButtonClicked(QAbstractButton* button);
    void onCloseClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout();
    void fitColumnWidth();
    void checkCurrentButton();

    QList<QAbstractButton*> m_buttons;
    QVBoxLayout* m_buttonLayout;
    QVBoxLayout* m_buttonColumn;
    QButtonGroup* m_group;
    QStackedWidget* m_stack;
    QScrollArea* m_scroll;
    QHBoxLayout* m_layout;
    bool m_closable = false;
    QMenu* m_menu = nullptr;
};
