/*
 * Builds rows of reset buttons as parentless QHBoxLayouts for the caller to install. The overloads
 * that take slots but no buttons make the buttons and pass them to the overload that does the
 * work. That one gives each button its tip, focus policy and connection, then fills the row. No
 * state is kept between calls, and a row's widgets gain a parent only when the row is set on a
 * widget or joins a layout that has one.
 */
#include "ui/widgets/TovaResetButtons.h"

#include "ui/widgets/TovaPushButton.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

namespace {

QString const MetaTip = QStringLiteral("Reset to metadata values");
QString const DefaultTip = QStringLiteral("Reset to default values");

QLabel* newResetLabel()
{
    auto* label = new QLabel(QStringLiteral("Reset:"));
    label->setObjectName(QStringLiteral("resetLabel"));
    label->setFixedSize(34, 10);
    return label;
}

QHBoxLayout* newRow()
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    return row;
}

// The connection is string-based, so Qt looks the slot up at run time: a misspelt name compiles
// and merely fails to connect, with a warning. As the signal is given as clicked(), without its
// checked flag, the slot must be callable with no arguments.
void prepare(TovaPushButton* button, QString const& tip, QObject* receiver, char const* slot, bool connectIt)
{
    button->setToolTip(tip);
    button->setFocusPolicy(Qt::NoFocus);
    if (connectIt) {
        QObject::connect(button, SIGNAL(clicked()), receiver, slot);
    }
}

// Null is tested first, because reading a character through it would be undefined. Null and ""
// give false; SLOT(reset()), which expands to "1reset()", gives true.
bool hasSlot(char const* slot)
{
    return slot && *slot;
}

} // namespace

// Both kinds of button are plain TovaPushButtons, so the object name is what findChild() or a
// style sheet can tell them apart by.
TovaPushButton* TovaResetButtons::newResetTypeButton(QString const& objectName)
{
    auto* button = new TovaPushButton;
    button->setObjectName(objectName);
    return button;
}

TovaPushButton* TovaResetButtons::newMetaResetButton()
{
    return newResetTypeButton(QStringLiteral("resetToMetaButton"));
}

TovaPushButton* TovaResetButtons::newDefaultResetButton()
{
    return newResetTypeButton(QStringLiteral("resetToDefaultButton"));
}

QFrame* TovaResetButtons::newHLine(int width)
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: rgba(67,67,67,255);"));
    line->setFixedWidth(width);
    return line;
}

QHBoxLayout* TovaResetButtons::createTitleBarLayout(QObject* receiver, char const* metaSlot,
                                                    char const* defaultSlot)
{
    return createTitleBarLayout(receiver, newMetaResetButton(), metaSlot, newDefaultResetButton(),
                                defaultSlot);
}

// Takes over both buttons. metaButton must be non-null even when metaSlot is null, because
// prepare() writes to it before the slot decides its fate; in that case it is deleted here and the
// caller must not use it afterwards.
QHBoxLayout* TovaResetButtons::createTitleBarLayout(QObject* receiver, TovaPushButton* metaButton,
                                                    char const* metaSlot, TovaPushButton* defaultButton,
                                                    char const* defaultSlot)
{
    prepare(metaButton, MetaTip, receiver, metaSlot, metaSlot != nullptr);
    prepare(defaultButton, DefaultTip, receiver, defaultSlot, true);
    QHBoxLayout* row = newRow();
    row->addWidget(newResetLabel());
    row->addSpacing(5);
    if (metaSlot) {
        row->addWidget(metaButton);
    } else {
        // Not placed in the row, so nothing else owns it.
        delete metaButton;
    }
    row->addWidget(defaultButton);
    row->addSpacing(5);
    return row;
}

QHBoxLayout* TovaResetButtons::createTitleBarResetLayout(QObject* receiver, char const* defaultSlot)
{
    return createTitleBarResetLayout(receiver, newDefaultResetButton(), defaultSlot);
}

// Gives the same row as createTitleBarLayout() with a null metaSlot, without making a metadata
// button only to delete it.
QHBoxLayout* TovaResetButtons::createTitleBarResetLayout(QObject* receiver, TovaPushButton* defaultButton,
                                                         char const* defaultSlot)
{
    prepare(defaultButton, DefaultTip, receiver, defaultSlot, true);
    QHBoxLayout* row = newRow();
    row->addWidget(newResetLabel());
    row->addSpacing(5);
    row->addWidget(defaultButton);
    row->addSpacing(5);
    return row;
}

QHBoxLayout* TovaResetButtons::createSeparatorLayout(QObject* receiver, char const* metaSlot,
                                                     char const* defaultSlot, int width)
{
    return createSeparatorLayout(receiver, newMetaResetButton(), metaSlot, newDefaultResetButton(),
                                 defaultSlot, width);
}

QHBoxLayout* TovaResetButtons::createSeparatorLayout(QObject* receiver, TovaPushButton* metaButton,
                                                     char const* metaSlot, TovaPushButton* defaultButton,
                                                     char const* defaultSlot, int width)
{
    prepare(metaButton, MetaTip, receiver, metaSlot, hasSlot(metaSlot));
    prepare(defaultButton, DefaultTip, receiver, defaultSlot, hasSlot(defaultSlot));
    QHBoxLayout* row = newRow();
    // The width is that of the line alone; the buttons take their own room beside it.
    row->addWidget(newHLine(width));
    row->addWidget(metaButton);
    row->addWidget(defaultButton);
    return row;
}

QHBoxLayout* TovaResetButtons::createSeparatorLayout(int width)
{
    QHBoxLayout* row = newRow();
    row->addWidget(newHLine(width));
    return row;
}

void TovaResetButtons::setEnabled(bool) {}
