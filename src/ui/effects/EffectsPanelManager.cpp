/*
 * Builds an editor and a folding panel for each standard effect kind, then points those editors at
 * the effects of whichever look is bound. createEffectWidgets must run before bindEffectWidgets,
 * which looks editors and panels up by class id and creates none. Editors report their edits
 * through this object's signals, and decodeModeChanged travels the other way, from here to the
 * editors. Panels are reused from look to look.
 */
#include "ui/effects/EffectsPanelManager.h"

#include "effects/PreloadedEffects.h"
#include "effects/ZarnImageEffectStack.h"
#include "look/ClipLookSettings.h"
#include "ui/effects/EffectsWidget.h"
#include "ui/effects/EffectsWidgetFactory.h"
#include "ui/effects/LevelsEffectWidget.h"
#include "ui/widgets/AccordionPanel.h"
#include "ui/widgets/FoldingResizeHandle.h"

EffectsPanelManager::EffectsPanelManager(AccordionPanel* accordion, QObject* parent)
    : QObject(parent), m_accordion(accordion)
{
    // The manager listens to its own signal, so whoever emits decodeModeChanged also updates
    // m_decodeMode for editors made later.
    connect(this, &EffectsPanelManager::decodeModeChanged, this, &EffectsPanelManager::onDecodeModeChanged);
}

void EffectsPanelManager::createEffectWidgets()
{
    // The temporary stack supplies one pass over the standard effects, and its order is the order
    // in which the panels are added. Effects without an editor are skipped.
    ZarnImageEffectStack stack;
    PreloadedEffects::addTo(stack, false);
    for (boost::shared_ptr<ZarnImageEffect> const& effect : stack.getEffects())
        if (EffectsWidget* editor = createEffectWidget(effect))
            addEffect(editor);
}

EffectsWidget* EffectsPanelManager::createEffectWidget(boost::shared_ptr<ZarnImageEffect> const& effect)
{
    EffectsWidget* editor = EffectsWidgetFactory::createEffectsWidget(effect, nullptr);
    if (!editor)
        return nullptr;
    // Unique: the factory hands the same editor out again.
    connect(editor, &EffectsWidget::editingStarted, this, &EffectsPanelManager::editingStarted,
            Qt::UniqueConnection);
    connect(editor, &EffectsWidget::editingFinished, this, &EffectsPanelManager::editingFinished,
            Qt::UniqueConnection);
    connect(editor, &EffectsWidget::scheduleDecodeRequested, this,
            &EffectsPanelManager::scheduleDecodeRequested, Qt::UniqueConnection);
    connect(editor, &EffectsWidget::batchUpdateRequested, this, &EffectsPanelManager::batchUpdateRequested,
            Qt::UniqueConnection);
    connect(this, &EffectsPanelManager::decodeModeChanged, editor, &EffectsWidget::onDecodeModeChanged,
            Qt::UniqueConnection);
    // Comes after the connection above, so that a new editor learns the current mode at once. If
    // the mode was set to 2 earlier, the editor receives 2 now instead of waiting for the next
    // change. Editors already connected receive it again.
    emit decodeModeChanged(m_decodeMode);
    if (effect->getEffectId() == ZarnImageEffect::Levels)
        if (auto* levels = qobject_cast<LevelsEffectWidget*>(editor))
            connect(this, &EffectsPanelManager::updateLevels, levels, &LevelsEffectWidget::updateLevels,
                    Qt::UniqueConnection);
    return editor;
}

void EffectsPanelManager::addEffect(EffectsWidget* editor)
{
    // The panel holds the resizable wrapper when there is one, while the maps and connections keep
    // using the editor itself.
    QWidget* content = editor;
    if (editor->isResizable()) {
        content = AccordionResizeHandle::createResizableWidgetFrom(editor);
        // The wrapper takes over the editor's minimum height, so that it cannot be made smaller
        // than its content allows.
        content->setMinimumHeight(editor->minimumHeight());
    }
    connect(editor, &EffectsWidget::effectChanged, this, &EffectsPanelManager::effectsChanged,
            Qt::UniqueConnection);

    auto* panel = new AccordionPanel;
    panel->setWindowTitle(tr("Image") + QStringLiteral(" : ") + tr("Effect") + QStringLiteral(" : ") +
                          editor->windowTitle());
    panel->setTitleBarCollapsedButtonDarker();
    if (QWidget* titleBarWidget = editor->getTitleBarWidget())
        panel->addTitleBarWidget(titleBarWidget);
    panel->setWidgetAlignment(Qt::AlignLeft);
    panel->setWidgetMargin(5);
    panel->addWidget(content);
    if (editor->shouldBeCollapsedByDefault())
        panel->setCollapsedWithoutAnimation(true);

    // The key comes from the editor's present effect, so an editor must have one before it is
    // added. Inserting a class id again replaces the earlier entry in both maps.
    QString const classId = editor->getEffect()->getClassID().toQString();
    m_editors.insert(classId, editor);
    m_panels.insert(classId, panel);
    m_accordion->addWidget(panel);
    panel->show();
}

void EffectsPanelManager::bindEffectWidgets(boost::shared_ptr<ClipLookSettings> const& look, bool allowAll)
{
    // Without a look or a stack nothing is rebound: the editors keep the effects they had.
    if (!look || !look->getEffectStack())
        return;
    bool const letThrough = allowAll || !look->effectsKeepToQlm2();
    // Only kinds found in this stack are touched. If two effects share a class id, they share an
    // editor too, and the later one in the stack ends up bound to it.
    for (boost::shared_ptr<ZarnImageEffect> const& effect : look->getEffectStack()->getEffects()) {
        QString const classId = effect->getClassID().toQString();
        // QMap::value gives a null pointer for an unknown key, so a kind without an editor is
        // passed over below.
        EffectsWidget* editor = m_editors.value(classId);
        AccordionPanel* panel = m_panels.value(classId);
        if (!editor)
            continue;
        // The editor is bound before availability is checked, so even an unavailable panel refers
        // to this look's effect and not to that of the look before.
        editor->setEffect(effect);
        if (!panel)
            continue;
        // With a look that keeps to Qlm2 and allowAll off, letThrough is false and the effect's
        // own answer decides. In the other cases letThrough is true and the panel is made
        // available.
        if (letThrough || effect->isAvailableInQlm2()) {
            panel->show();
            panel->setPanelAvailable(true);
            if (!panel->isActive())
                panel->setActive(true);
        } else {
            // Shown as not available and left as it is: the render leaves it out of such a look, and an
            // edit elsewhere never changes it.
            panel->setPanelAvailable(false);
        }
    }
}

EffectsWidget* EffectsPanelManager::getEffect(ShortString const& classId) const
{
    return m_editors.value(classId.toQString());
}
