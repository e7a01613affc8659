/*
 * Holds the effect being edited and supplies the defaults that effect editors inherit: naming the
 * widget after its effect, deciding whether it starts collapsed, and looking up the viewer's clip.
 */
#include "ui/effects/EffectsWidget.h"

#include "effects/ZarnImageUnsupportedEffect.h"
#include "ui/widgets/ViewerClipSource.h"

EffectsWidget::EffectsWidget(QWidget* parent) : QWidget(parent) {}

void EffectsWidget::setEffect(boost::shared_ptr<ZarnImageEffect> const& effect)
{
    m_effect = effect;
    if (!effect)
        return;
    setObjectName(effect->getClassID().toQString());
    setWindowTitle(effect->getName().toQString());
}

bool EffectsWidget::shouldBeCollapsedByDefault() const
{
    if (!m_effect)
        return false;
    // Tested before isImplemented(), whose answer therefore does not matter for an unsupported
    // effect.
    if (dynamic_cast<ZarnImageUnsupportedEffect const*>(m_effect.get()))
        return true;
    return !m_effect->isImplemented();
}

boost::shared_ptr<TOVA::Clip> EffectsWidget::getActiveClip(QWidget const* widget)
{
    ViewerClipSource const* source = widget ? ViewerClipSource::find(widget->parentWidget()) : nullptr;
    return source ? source->getViewerCurrentClip() : boost::shared_ptr<TOVA::Clip>();
}

void EffectsWidget::onDecodeModeChanged(int) {}
