/*
 * Shows one clip's poster frame in a read-only field and turns the Set and Clear clicks into
 * commands. The clicks never write the field: setPosterFrame sends a command for the held clip,
 * and the text is refreshed only from onClipChanged and from the clip's posterFrameChanged signal.
 * Changes made elsewhere therefore reach the field by the same path.
 */
#include "ui/tools/markers/MarkerControlWidget.h"

#include "clip/Clip.h"
#include "core/BoostConnectionList.h"
#include "ui/tools/markers/MarkerCommands.h"
#include "ui/widgets/ReadOnlyFieldKeys.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"
#include "ui/widgets/TovaFrameSource.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>
#include <QVBoxLayout>

#include <boost/make_shared.hpp>

MarkerControlWidget::MarkerControlWidget(QWidget* parent)
    : QWidget(parent), m_field(new QLineEdit(this)), m_clipConnections(boost::make_shared<BoostConnectionList>())
{
    m_field->setReadOnly(true);
    ReadOnlyFieldKeys::install(m_field);
    m_field->setText(QStringLiteral("0"));
    m_field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    TovaPushButton* set = TovaWidgetFactory::newPushButton(tr("Set"), this);
    set->setFixedSize(30, 20);
    connect(set, &QPushButton::clicked, this, &MarkerControlWidget::onSetPosterFrame);
    TovaPushButton* clear = TovaWidgetFactory::newPushButton(tr("Clear"), this);
    clear->setFixedSize(40, 20);
    connect(clear, &QPushButton::clicked, this, &MarkerControlWidget::onClearPosterFrame);

    auto* row = new QHBoxLayout;
    row->addWidget(TovaWidgetFactory::newLabel(tr("Poster frame:"), this));
    row->addWidget(m_field);
    row->addWidget(set);
    row->addWidget(clear);
    row->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
}

MarkerControlWidget::~MarkerControlWidget()
{
    // The clip is shared and may outlive the widget, so its signal is cut off here.
    m_clipConnections->removeAll();
}

void MarkerControlWidget::onClipChanged(Clipptr_t const& clip)
{
    // Null is compared too: going from a clip to none passes on, none to none stops here.
    if (clip == m_clip)
        return;
    m_clip = clip;
    m_clipConnections->removeAll();
    if (!m_clip) {
        m_field->setText(QStringLiteral("0"));
        return;
    }
    // Checked twice, because invokeMethod queues the call when the signal comes from another
    // thread, and the widget may be gone when it runs.
    QPointer<MarkerControlWidget> self(this);
    m_clipConnections->add(m_clip->posterFrameChanged.connect([self] {
        if (MarkerControlWidget* target = self.data())
            QMetaObject::invokeMethod(target, [self] {
                if (self)
                    self->onPosterFrameChanged();
            });
    }));
    // The signal tells only later changes, so the present value is read once here.
    onPosterFrameChanged();
}

void MarkerControlWidget::onPosterFrameChanged()
{
    if (m_clip)
        m_field->setText(QString::number(m_clip->getPosterFrame()));
}

void MarkerControlWidget::onSetPosterFrame()
{
    if (!m_clip)
        return;
    // With no source connected, Set writes frame 0, just as Clear does.
    setPosterFrame(m_source ? long(m_source->getClipFrameNumber()) : 0);
}

void MarkerControlWidget::setPosterFrame(long frame)
{
    if (m_clip)
        MarkerCommands::executeCommand(MarkerCommands::makeSetPosterFrameCommand(m_clip, frame, nullptr));
}

void MarkerControlWidget::onClearPosterFrame()
{
    setPosterFrame(0);
}
