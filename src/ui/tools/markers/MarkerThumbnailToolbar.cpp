#include "ui/tools/markers/MarkerThumbnailToolbar.h"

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
    m_slider->setValue(100);
    if (zoomTarget)
        connect(this, SIGNAL(zoomRequested(int)), zoomTarget, SLOT(zoom(int)));

    auto button = [this](QString const& text, QSize size, char const* objectName) {
        TovaPushButton* b =
            text.isEmpty() ? TovaWidgetFactory::newPushButton(this) : TovaWidgetFactory::newPushButton(text, this);
        b->setFixedSize(size);
        b->setFocusPolicy(Qt::NoFocus);
        if (objectName)
            b->setObjectName(QString::fromLatin1(objectName));
        return b;
    };
    TovaPushButton* exportButton = button(QString(), QSize(20, 20), "pushButton_camera");
    exportButton->setToolTip(tr("Export selected markers using snapshot settings"));
    TovaPushButton* stills = button(QString(), QSize(20, 20), "pushButton_still_snapshot");
    stills->setToolTip(tr("Make stills from selected markers"));
    stills->setEnabled(false);
    TovaPushButton* add = button(QStringLiteral("+"), QSize(20, 20), nullptr);
    TovaPushButton* remove = button(QStringLiteral("-"), QSize(20, 20), nullptr);
    TovaPushButton* edit = button(tr("Edit..."), QSize(50, 20), nullptr);
    m_reset = button(QStringLiteral("K7Q"), QSize(40, 20), "reset_k7q_markers");
    m_reset->setToolTip(tr("No Markers in K7Q"));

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
        m_tool->enableButtons();
    }

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch(1);
    for (QWidget* w : {static_cast<QWidget*>(add), static_cast<QWidget*>(remove), static_cast<QWidget*>(edit),
                       static_cast<QWidget*>(m_reset), static_cast<QWidget*>(exportButton),
                       static_cast<QWidget*>(stills)})
        layout->addWidget(w);
    layout->addSpacing(15);
    layout->addWidget(m_slider);
    layout->addSpacing(10);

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
