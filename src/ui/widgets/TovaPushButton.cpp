/*
 * Builds the system's push buttons on one base whose constructors all run init(), so derived
 * buttons share its wiring. A mouse release stores its modifiers first; the toolkit then emits
 * clicked from inside its own release handler, and onClicked() turns that into altClicked or
 * mouseClicked. Derived buttons add turned painting, fixed sizes, a status picture set by style
 * sheet, or a check mark tied to a target widget. The visibility classes watch their target
 * through an event filter, so the mark also follows changes made elsewhere.
 */
#include "ui/widgets/TovaPushButton.h"

#include "ui/widgets/TovaApplicationStyle.h"
#include "ui/widgets/TovaIconTable.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>

TovaPushButton::TovaPushButton(QWidget* parent) : QPushButton(parent)
{
    init();
}

TovaPushButton::TovaPushButton(QString const& text, QWidget* parent) : QPushButton(text, parent)
{
    init();
}

TovaPushButton::TovaPushButton(QIcon const& icon, QString const& text, QWidget* parent)
    : QPushButton(icon, text, parent)
{
    init();
}

void TovaPushButton::init()
{
    TovaApplicationStyle::ensureApplied();
    // Layouts then align the button by its full widget rectangle, not by the smaller one a style
    // may report.
    setAttribute(Qt::WA_LayoutUsesWidgetRect);
    // The picture comes with the name: panels name their controls after building them.
    connect(this, &QObject::objectNameChanged, this, [this] { TovaIconTable::apply(this); });
    connect(this, &QAbstractButton::clicked, this, &TovaPushButton::onClicked);
}

void TovaPushButton::setContextMenu(QMenu* menu)
{
    m_contextMenu = menu;
}

void TovaPushButton::setContextMenuData(QVariant const& data)
{
    m_contextMenuData = data;
}

void TovaPushButton::enableMouseClickModifiers(bool enable)
{
    m_modifierSignals = enable;
}

bool TovaPushButton::event(QEvent* event)
{
    // A disabled button leaves the wheel to its parent, so an enclosing scroll area keeps scrolling.
    if (event->type() == QEvent::Wheel && !isEnabled()) {
        return false;
    }
    // Tested at show because owners set the fixed size after construction.
    if (event->type() == QEvent::Show)
        markFixedCaption();
    return QPushButton::event(event);
}

void TovaPushButton::markFixedCaption()
{
    // A button given a fixed size has no room to grow around its caption: the style's wide padding would
    // cut it, so the caption gets the whole face (the style sheet's fixedCaption rule).
    bool const fixed = minimumWidth() == maximumWidth() || minimumHeight() == maximumHeight();
    if (!fixed || text().isEmpty() || property("fixedCaption").toBool())
        return;
    setProperty("fixedCaption", true);
    // A style sheet rule that tests a property is not evaluated again when the property changes;
    // unpolishing and polishing makes the style look at it anew.
    style()->unpolish(this);
    style()->polish(this);
}

void TovaPushButton::mousePressEvent(QMouseEvent* event)
{
    // Exactly one of the two signals goes out, and before the base class handles the press, so
    // listeners run while the button is not yet down. The modifiers travel by reference to a local
    // copy; the event itself stays as it was.
    if (m_modifierSignals) {
        Qt::KeyboardModifiers modifiers = event->modifiers();
        emit mousePressedMods(modifiers);
    } else {
        emit mousePressed();
    }
    QPushButton::mousePressEvent(event);
}

void TovaPushButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Must come before the base call, which emits clicked and so runs onClicked() before it
    // returns. The released signals below therefore follow altClicked or mouseClicked.
    m_lastMouseModifiers = event->modifiers();
    QPushButton::mouseReleaseEvent(event);
    if (m_modifierSignals) {
        Qt::KeyboardModifiers modifiers = m_lastMouseModifiers;
        emit mouseReleasedMods(modifiers);
    } else {
        emit mouseReleased();
    }
}

void TovaPushButton::onClicked()
{
    if (m_lastMouseModifiers & Qt::AltModifier) {
        emit altClicked();
    } else {
        emit mouseClicked();
    }
}

void TovaPushButton::contextMenuEvent(QContextMenuEvent* event)
{
    // Accepted even without a menu, so the request does not travel on to the parent widget.
    event->accept();
    if (!m_contextMenu) {
        return;
    }
    // Set just before each opening, so a menu shared by several buttons carries the data of the
    // one that opened it. exec() returns once the menu has closed.
    m_contextMenu->setProperty("context_menu_data", m_contextMenuData);
    m_contextMenu->exec(QCursor::pos());
}

bool TovaPushButton::hitButton(QPoint const& pos) const
{
    // Goes past QPushButton's own test, which may follow the style's bevel: the whole widget
    // rectangle takes clicks.
    return QAbstractButton::hitButton(pos);
}

TovaOrientationButton::TovaOrientationButton(QWidget* parent) : TovaPushButton(parent) {}

TovaOrientationButton::TovaOrientationButton(QString const& text, QWidget* parent)
    : TovaPushButton(text, parent)
{
}

TovaOrientationButton::TovaOrientationButton(QIcon const& icon, QString const& text, QWidget* parent)
    : TovaPushButton(icon, text, parent)
{
}

void TovaOrientationButton::setOrientation(Qt::Orientation orientation)
{
    m_orientation = orientation;
    // The button may grow along its caption and keeps its hint across it, so the two policies swap
    // with the orientation.
    if (orientation == Qt::Horizontal) {
        setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    } else {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
    }
    updateGeometry();
    update();
}

void TovaOrientationButton::setMirrored(bool mirrored)
{
    m_mirrored = mirrored;
    update();
}

QSize TovaOrientationButton::sizeHint() const
{
    QSize const hint = TovaPushButton::sizeHint();
    return m_orientation == Qt::Vertical ? hint.transposed() : hint;
}

QSize TovaOrientationButton::minimumSizeHint() const
{
    // The push button's minimum hint is its size hint, taken here without the turn of ours.
    QSize const hint = QPushButton::sizeHint();
    // The inherited minimumSizeHint() would call our sizeHint() and get a turned size: 80 x 24
    // becomes 24 x 80 there, and a second turn would undo it.
    return m_orientation == Qt::Vertical ? hint.transposed() : hint;
}

void TovaOrientationButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    // The painter applies the translation to a point first and the rotation after it. In a
    // vertical button of 24 x 80, the caption's origin (0, 0) moves to (0, -24) and turns to (24,
    // 0), the top right corner, so the text reads downwards. Mirrored, it moves to (-80, 0) and
    // turns to (0, 80), the bottom left corner, and the text reads upwards.
    if (m_orientation == Qt::Vertical) {
        if (m_mirrored) {
            painter.rotate(-90);
            painter.translate(-height(), 0);
        } else {
            painter.rotate(90);
            painter.translate(0, -width());
        }
    } else if (m_mirrored) {
        painter.rotate(180);
        painter.translate(-width(), -height());
    }

    QStyleOptionButton option;
    option.initFrom(this);
    if (m_orientation == Qt::Vertical) {
        // The style draws in the turned axes, so the 24 x 80 widget is described to it as 80 x 24.
        option.rect.setSize(option.rect.size().transposed());
    }
    option.features = QStyleOptionButton::None;
    if (isFlat()) {
        option.features |= QStyleOptionButton::Flat;
    }
    if (menu()) {
        option.features |= QStyleOptionButton::HasMenu;
    }
    if (autoDefault() || isDefault()) {
        option.features |= QStyleOptionButton::AutoDefaultButton;
    }
    if (isDefault()) {
        option.features |= QStyleOptionButton::DefaultButton;
    }
    // An open menu keeps the button looking pressed after the mouse has let go.
    bool const menuOpen = menu() && menu()->isVisible();
    if (isDown() || menuOpen) {
        option.state |= QStyle::State_Sunken;
    }
    if (isChecked()) {
        option.state |= QStyle::State_On;
    }
    if (!isFlat() && !isDown()) {
        option.state |= QStyle::State_Raised;
    }
    option.text = text();
    option.icon = icon();
    option.iconSize = iconSize();
    painter.drawControl(QStyle::CE_PushButton, option);
}

TovaFlatButton::TovaFlatButton(QSize const& size, QWidget* parent) : TovaPushButton(parent)
{
    if (size.width() >= 0 && size.height() >= 0) {
        setMinimumSize(size);
        setMaximumSize(size);
    }
}

TovaCollapseButton::TovaCollapseButton(QSize const& size, QWidget* parent) : TovaPushButton(parent)
{
    setMinimumSize(size);
    setMaximumSize(size);
}

TovaCollapseButton::TovaCollapseButton(QWidget* parent) : TovaPushButton(parent)
{
    setFixedSize(16, 16);
    setFocusPolicy(Qt::NoFocus);
    setCheckable(true);
    setChecked(true);
}

TovaCollapseButtonVertical::TovaCollapseButtonVertical(QWidget* parent) : TovaPushButton(parent)
{
    setCheckable(true);
    setChecked(true);
}

TovaEyeDropperButton::TovaEyeDropperButton(QWidget* parent) : TovaPushButton(parent) {}

namespace {

QString statusSheet(int minWidth, int maxWidth, int minHeight, int maxHeight, char const* image)
{
    // Each arg() fills the lowest marker left, so the calls must keep the order of %1 to %5. The
    // selector is the class name, and a new sheet replaces the former one whole, which is why each
    // status states every rule.
    return QStringLiteral("TovaStatusButton{min-width: %1; max-width: %2; min-height: %3; max-height: %4; "
                          "background-image: url(:/images/buttons/%5); "
                          "background-repeat: no-repeat; background-position: center; "
                          "border-style: solid; border-width: 0px; border-color: rgba(50,50,50,175); "
                          "border-radius:40px;} "
                          "TovaStatusButton::menu-indicator{image:none;}")
        .arg(minWidth)
        .arg(maxWidth)
        .arg(minHeight)
        .arg(maxHeight)
        .arg(QLatin1String(image));
}

} // namespace

TovaStatusButton::TovaStatusButton(QWidget* parent) : TovaPushButton(parent)
{
    setStatusIconNeutral();
    // The toolkit emits released before clicked, so a status set in a slot on clicked stays, while
    // one set on pressed is cleared at release.
    connect(this, &QAbstractButton::pressed, this, &TovaStatusButton::setStatusIconNeutral);
    connect(this, &QAbstractButton::released, this, &TovaStatusButton::setStatusIconNeutral);
}

void TovaStatusButton::setStatusIconNeutral()
{
    setStyleSheet(statusSheet(24, 24, 18, 18, "status_button_neutral"));
}

void TovaStatusButton::setStatusIconYellow()
{
    setStyleSheet(statusSheet(20, 24, 20, 20, "status_button_yellow"));
}

void TovaStatusButton::setStatusIconRed()
{
    setStyleSheet(statusSheet(20, 24, 20, 20, "status_button_red"));
}

TovaVisibilityButton::TovaVisibilityButton(QWidget* target, QWidget* parent)
    : TovaPushButton(parent), m_target(target)
{
    setFocusPolicy(Qt::NoFocus);
    setCheckable(true);
    // False as long as the target's window is not shown yet; the event filter sets the mark when
    // the target appears.
    setChecked(target->isVisible());
    target->installEventFilter(this);
    connect(this, &QAbstractButton::clicked, this, &TovaVisibilityButton::toggleVisibility);
}

void TovaVisibilityButton::toggleVisibility()
{
    // isHidden() reads the target's own flag, whatever its ancestors do.
    m_target->setVisible(m_target->isHidden());
}

bool TovaVisibilityButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_target) {
        if (event->type() == QEvent::Show) {
            // setChecked() does not emit clicked, so following the target never calls
            // toggleVisibility() again.
            setChecked(true);
        } else if (event->type() == QEvent::Hide) {
            setChecked(false);
        }
    }
    return TovaPushButton::eventFilter(watched, event);
}

TovaVisibilityAction::TovaVisibilityAction(QAction* action, QWidget* target)
    : QObject(action), m_action(action), m_target(target)
{
    action->setCheckable(true);
    action->setChecked(target->isVisible());
    // triggered carries the new checked state, which goes straight into setVisible(). The filter's
    // setChecked() emits toggled but not triggered, so no loop arises.
    connect(action, &QAction::triggered, target, &QWidget::setVisible);
    target->installEventFilter(this);
}

bool TovaVisibilityAction::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_target) {
        if (event->type() == QEvent::Show) {
            m_action->setChecked(true);
        } else if (event->type() == QEvent::Hide) {
            m_action->setChecked(false);
        }
    }
    return QObject::eventFilter(watched, event);
}
