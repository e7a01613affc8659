#pragma once

#include <QPushButton>
#include <QVariant>

class QAction;
class QMenu;

// The push button of the whole system: reports Alt-clicks apart, pops up an optional context menu and
// lets the wheel through to a scrolling parent while disabled.
class TovaPushButton : public QPushButton
{
    Q_OBJECT
public:
    explicit TovaPushButton(QWidget* parent = nullptr);
    TovaPushButton(QString const& text, QWidget* parent = nullptr);
    TovaPushButton(QIcon const& icon, QString const& text, QWidget* parent = nullptr);

    void setContextMenu(QMenu* menu);
    void setContextMenuData(QVariant const& data);
    void enableMouseClickModifiers(bool enable);

signals:
    void mouseClicked();
    void altClicked();
    void mousePressed();
    void mousePressedMods(Qt::KeyboardModifiers& modifiers);
    void mouseReleased();
    void mouseReleasedMods(Qt::KeyboardModifiers& modifiers);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool hitButton(QPoint const& pos) const override;

private slots:
    void onClicked();

private:
    void init();
    void markFixedCaption();

    Qt::KeyboardModifiers m_lastMouseModifiers = Qt::NoModifier;
    QMenu* m_contextMenu = nullptr;
    QVariant m_contextMenuData;
    bool m_modifierSignals = false;
};

// A push button drawn turned by a quarter (vertical) or mirrored.
class TovaOrientationButton : public TovaPushButton
{
public:
    explicit TovaOrientationButton(QWidget* parent = nullptr);
    TovaOrientationButton(QString const& text, QWidget* parent = nullptr);
    TovaOrientationButton(QIcon const& icon, QString const& text, QWidget* parent = nullptr);

    Qt::Orientation orientation() const { return m_orientation; }
    void setOrientation(Qt::Orientation orientation);
    bool mirrored() const { return m_mirrored; }
    void setMirrored(bool mirrored);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::Orientation m_orientation = Qt::Horizontal;
    bool m_mirrored = false;
};

class TovaFlatButton : public TovaPushButton
{
    Q_OBJECT
public:
    // An invalid size (a negative side) fixes nothing.
    explicit TovaFlatButton(QSize const& size, QWidget* parent = nullptr);
};

class TovaCollapseButton : public TovaPushButton
{
    Q_OBJECT
public:
    TovaCollapseButton(QSize const& size, QWidget* parent);
    // 16 x 16, no focus, checkable and checked.
    explicit TovaCollapseButton(QWidget* parent = nullptr);
};

class TovaCollapseButtonVertical : public TovaPushButton
{
    Q_OBJECT
public:
    explicit TovaCollapseButtonVertical(QWidget* parent = nullptr);
};

// Styled by the application style sheet through its class name.
class TovaEyeDropperButton : public TovaPushButton
{
    Q_OBJECT
public:
    explicit TovaEyeDropperButton(QWidget* parent = nullptr);
};

// A status light: neutral, yellow or red; pressing it returns it to neutral.
class TovaStatusButton : public TovaPushButton
{
    Q_OBJECT
public:
    explicit TovaStatusButton(QWidget* parent = nullptr);

public slots:
    void setStatusIconNeutral();
    void setStatusIconYellow();
    void setStatusIconRed();
};

// A checkable button that shows and hides a target widget and follows its visibility. The target must
// outlive the button.
class TovaVisibilityButton : public TovaPushButton
{
    Q_OBJECT
public:
    TovaVisibilityButton(QWidget* target, QWidget* parent = nullptr);

public slots:
    void toggleVisibility();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_target;
};

// Binds a checkable action to a target widget's visibility; a child of the action.
class TovaVisibilityAction : public QObject
{
public:
    TovaVisibilityAction(QAction* action, QWidget* target);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* m_action;
    QWidget* m_target;
};
