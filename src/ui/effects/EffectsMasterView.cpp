/*
 * Puts the library, stack and settings panes side by side and wires them together. An effect
 * chosen in the library is appended to the stack, and the stack's selection drives the settings
 * pane, which works on the stack's own model. connectTo links the editor to the rest of the
 * program: look changes come in through setLook, and edits leave as signals from the settings pane
 * to the colour correction.
 */
#include "ui/effects/EffectsMasterView.h"

#include "grading/ColorCorrection.h"
#include "look/ClipLookSettings.h"
#include "ui/effects/EffectSettingsView.h"
#include "ui/effects/EffectsLibraryView.h"
#include "ui/effects/EffectsStackView.h"
#include "ui/widgets/AccordionPanel.h"
#include "ui/widgets/TovaFakeSplitterHandle.h"

#include <QHBoxLayout>

// The settings view takes the stack view's model, so m_stack has to be initialised before
// m_settings. Members are initialised in the order the class declares them, so that order must be
// kept as well.
EffectsMasterView::EffectsMasterView(QWidget* parent)
    : QWidget(parent), m_library(new EffectsLibraryView), m_stack(new EffectsStackView),
      m_settings(new EffectSettingsView(m_stack->getModel(), this))
{
    connect(m_library, &EffectsLibraryView::effectSelected, m_stack, &EffectsStackView::appendEffect);
    connect(m_stack, &EffectsStackView::selectionChanged, m_settings,
            &EffectSettingsView::onSelectionChanged);
    m_library->setFixedWidth(190);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(new AccordionTab(tr("Library"), m_library));
    layout->addWidget(new TovaFakeSplitterHandle(Qt::Vertical));
    layout->addWidget(new AccordionTab(tr("Stack"), m_stack));
    layout->addWidget(new TovaFakeSplitterHandle(Qt::Vertical));
    layout->addWidget(new AccordionTab(tr("Settings"), m_settings));
}

// Either argument may be null, and its connections are then left out. The connections are not
// unique: a second call with the same objects would deliver each signal twice.
void EffectsMasterView::connectTo(ColorCorrection* colorCorrection, QObject* viewer)
{
    if (colorCorrection) {
        // Connecting does not load a look by itself; the stack pane follows from the next
        // currentLookChanged, or from a direct call to setLook.
        connect(colorCorrection, &ColorCorrection::currentLookChanged, this, &EffectsMasterView::setLook);
        connect(m_settings, &EffectSettingsView::editingStarted, colorCorrection,
                &ColorCorrection::colorCorrectionStarted);
        connect(m_settings, &EffectSettingsView::editingFinished, colorCorrection,
                &ColorCorrection::colorCorrectionFinished);
        connect(m_settings, &EffectSettingsView::scheduleDecodeRequested, colorCorrection,
                &ColorCorrection::changed);
        connect(m_settings, &EffectSettingsView::batchUpdateRequested, colorCorrection,
                &ColorCorrection::performBatchUpdate);
        // The colour correction keeps this slot private: the panels reach it by name.
        connect(m_settings, SIGNAL(effectsChanged()), colorCorrection, SLOT(onEffectsChanged()));
    }
    // The viewer is a plain QObject here, so its signal is matched by name at run time. It is
    // joined straight to the settings pane's signal of the same signature, which passes the mode
    // on.
    if (viewer)
        connect(viewer, SIGNAL(decodeModeChanged(int)), m_settings, SIGNAL(decodeModeChanged(int)));
}

void EffectsMasterView::setLook(boost::shared_ptr<ClipLookSettings> const& look)
{
    // A null look gives the stack pane a null stack, so the previous look's effects do not stay on
    // show.
    m_stack->setStack(look ? look->getEffectStack() : ZarnImageEffectStackPtr());
}
