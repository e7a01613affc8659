/*
 * Creates the marker buttons under one parent through a local helper that fixes the size and sets
 * an object name or tooltip only where one is given. The struct just holds the pointers and
 * deletes none of them.
 */
#include "ui/tools/markers/MarkerButtons.h"

#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QCoreApplication>

namespace {

TovaPushButton* button(QWidget* parent, QString const& text, QSize size, char const* objectName = nullptr,
                       QString const& tip = QString())
{
    TovaPushButton* b =
        text.isEmpty() ? TovaWidgetFactory::newPushButton(parent) : TovaWidgetFactory::newPushButton(text, parent);
    b->setFixedSize(size);
    if (objectName)
        b->setObjectName(QString::fromLatin1(objectName));
    if (!tip.isEmpty())
        b->setToolTip(tip);
    return b;
}

// The struct is no QObject and has no tr of its own, so the translation context is named here.
QString tr(char const* text)
{
    return QCoreApplication::translate("MarkerButtons", text);
}

} // namespace

// Members are initialised in the struct's declaration order, and Qt's default tab order follows
// creation, so reordering the fields moves the tab stops.
MarkerButtons::MarkerButtons(QWidget* parent)
    : add(button(parent, QStringLiteral("+"), QSize(20, 20))),
      remove(button(parent, QStringLiteral("-"), QSize(20, 20))), edit(button(parent, tr("Edit..."), QSize(50, 20))),
      exportSnapshots(button(parent, {}, QSize(20, 20), "pushButton_camera",
                             tr("Export selected markers using snapshot settings"))),
      makeStills(button(parent, {}, QSize(20, 20), "pushButton_still_snapshot", tr("Make stills from selected markers"))),
      reset(button(parent, QStringLiteral("K7Q"), QSize(40, 20), "reset_k7q_markers", tr("No Markers in K7Q")))
{
}
