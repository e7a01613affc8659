/*
 * Lays out the controls in one row and wires them to the strip. The buttons and menu entries call
 * the strip's slots directly, while the slider goes through onSliderMoved() and this widget's
 * zoomRequested signal.
 */
#include "ui/stills/StillFilmstripToolbar.h"

#include "ui/stills/StillFilmstripView.h"
#include "ui/widgets/TovaMenu.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaSlider.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QHBoxLayout>

StillFilmstripToolbar::StillFilmstripToolbar(StillFilmstripView* strip, QWidget* parent) : QWidget(parent)
{
    m_slider = TovaWidgetFactory::newShortSlider(this);
    // The value ends up as the icon height in the strip's zoom(), so these bounds limit the
    // thumbnail size.
    m_slider->setRange(30, 100);
    connect(m_slider, &QSlider::valueChanged, this, &StillFilmstripToolbar::onSliderMoved);
    m_slider->setValue(100);
    connect(this, &StillFilmstripToolbar::zoomRequested, strip, &StillFilmstripView::zoom);

    QPushButton* const snapshot = TovaWidgetFactory::newPushButton(this);
    snapshot->setFixedSize(20, 20);
    // Without focus of its own, a click here doesn't take the keyboard from the strip, whose keys
    // rate, rename and delete.
    snapshot->setFocusPolicy(Qt::NoFocus);
    snapshot->setObjectName(QStringLiteral("pushButton_camera"));
    snapshot->setToolTip(QStringLiteral("Export selected stills using snapshot settings"));
    connect(snapshot, &QPushButton::clicked, strip, &StillFilmstripView::exportSnapshotSelected);

    TovaMenu* const send = TovaWidgetFactory::newMenu(this);
    connect(send->addAction(QStringLiteral("To PS")), &QAction::triggered, strip,
            &StillFilmstripView::sendToPhotoshop);
    connect(send->addAction(QStringLiteral("To Lr")), &QAction::triggered, strip,
            &StillFilmstripView::sendToLightroom);
    QPushButton* const sendButton = TovaWidgetFactory::newPushButton(QStringLiteral("Send"), this);
    sendButton->setFocusPolicy(Qt::NoFocus);
    sendButton->setMenu(send);
    sendButton->setFixedSize(60, 20);
    sendButton->setToolTip(QStringLiteral("Send selected stills to another app"));

    auto* const box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addStretch();
    box->addWidget(sendButton);
    box->addSpacing(5);
    box->addWidget(snapshot);
    box->addSpacing(5);
    box->addWidget(m_slider);
    box->addSpacing(10);

    // The slider got its value before the strip was connected, so that change didn't reach the
    // strip; this sends the starting zoom.
    emit zoomRequested(100);
}

void StillFilmstripToolbar::onSliderMoved(int value)
{
    emit zoomRequested(value);
}
