/*
 * Builds the marker buttons and the zoom slider and wires them outward. Clicks go to the marker
 * tool, whose signals in turn enable or disable the buttons; slider values pass through
 * onSliderMoved to zoomRequested and on to the zoom target. Connections have to stand before the
 * first states and the first zoom value are sent, which fixes the order in the constructor.
 */
#include "ui/tools/markers/MarkerThumbnailToolbar.h"

#include "ui/tools/markers/MarkerButtons.h"
#include "ui/tools/markers/MarkerWidget.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaSlider.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QHBoxLayout>

MarkerThumbnailToolbar::MarkerThumbnailToolbar(QWidget* zoomTarget, MarkerWidget* tool, QWidget* parent)
    : QWidget(parent), m_tool(tool), m_slider(TovaWidgetFactory::newShortSlider(this))
{
    m_slider->setRange(30, 100);
    connect(m_slider, &QSlider::valueChanged, this, &MarkerThumbnailToolbar::onSliderMoved);
    // The zoom target is not connected yet, so this value does not reach it; the emit at the end
    // of the constructor does.
    m_slider->setValue(100);
    // The target is a plain QWidget, so its zoom slot is looked up by name at run time: renaming
    // the slot still compiles, but breaks the zoom.
    if (zoomTarget)
        connect(this, SIGNAL(zoomRequested(int)), zoomTarget, SLOT(zoom(int)));

    MarkerButtons const buttons(this);
    // Without a focus policy, a click on a button leaves the keyboard focus where it was.
    for (TovaPushButton* b : {buttons.add, buttons.remove, buttons.edit, buttons.exportSnapshots, buttons.makeStills,
                              buttons.reset})
        b->setFocusPolicy(Qt::NoFocus);
    TovaPushButton* const add = buttons.add;
    TovaPushButton* const remove = buttons.remove;
    TovaPushButton* const edit = buttons.edit;
    TovaPushButton* const exportButton = buttons.exportSnapshots;
    TovaPushButton* const stills = buttons.makeStills;
    // Stays disabled until the tool enables it, and for good when there is no tool.
    stills->setEnabled(false);
    m_reset = buttons.reset;

    if (m_tool) {
        connect(exportButton, &QPushButton::clicked, m_tool, &MarkerWidget::exportSnapshotMarkersThumbnail);
        connect(m_tool, &MarkerWidget::enableExportButtonThumbnail, exportButton, &QWidget::setEnabled);
        connect(stills, &QPushButton::clicked, m_tool, &MarkerWidget::stillSnapshotMarkersThumbnail);
        connect(m_tool, &MarkerWidget::enableSnapshotButtonThumbnail, stills, &QWidget::setEnabled);
        connect(add, &QPushButton::clicked, m_tool, &MarkerWidget::addMarkerInPlayerSlot);
        connect(m_tool, &MarkerWidget::enableAddButtonThumbnail, add, &QWidget::setEnabled);
        connect(remove, &QPushButton::clicked, m_tool, &MarkerWidget::removeSelectedMarkersThumbnail);
        connect(m_tool, &MarkerWidget::enableRemoveButtonThumbnail, remove, &QWidget::setEnabled);
        connect(edit, &QPushButton::clicked, m_tool, &MarkerWidget::editSelectedMarkersThumbnail);
        connect(m_tool, &MarkerWidget::enableEditButtonThumbnail, edit, &QWidget::setEnabled);
        connect(m_reset, &QPushButton::clicked, m_tool, &MarkerWidget::resetK7QMarkers);
        connect(m_tool, &MarkerWidget::enableResetK7QMarkersButton, m_reset, &QWidget::setEnabled);
        connect(m_tool, &MarkerWidget::setMarkerButtonToolTip, this, &MarkerThumbnailToolbar::setMarkerButtonToolTip);
        // Comes after the connects, since an enable signal sent earlier would miss these buttons.
        m_tool->enableButtons();
    }

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The leading stretch takes the spare width and pushes buttons and slider to the right.
    layout->addStretch(1);
    for (QWidget* w : {static_cast<QWidget*>(add), static_cast<QWidget*>(remove), static_cast<QWidget*>(edit),
                       static_cast<QWidget*>(m_reset), static_cast<QWidget*>(exportButton),
                       static_cast<QWidget*>(stills)})
        layout->addWidget(w);
    layout->addSpacing(15);
    layout->addWidget(m_slider);
    layout->addSpacing(10);

    // Only the target connected above can hear this, as the caller has had no chance to connect.
    // With a MarkerThumbnailView it sets icons of 200 by 100.
    emit zoomRequested(100);
}

void MarkerThumbnailToolbar::onSliderMoved(int value)
{
    emit zoomRequested(value);
}

void MarkerThumbnailToolbar::setMarkerButtonToolTip(QString const& text)
{
    m_reset->setToolTip(text);
}
