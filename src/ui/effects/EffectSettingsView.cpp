/*
 * Mirrors a stack model as a column of accordion panels by listening to its reset, insert, remove
 * and data signals. Inserted rows get an editor from the factory, which is wired to this view and
 * then wrapped in a panel at the row's position; removed rows are matched to panels by position
 * alone. Signals from the editors are passed on to the view's own listeners, and changes to the
 * rows are announced with batchUpdateRequested() followed by effectsChanged().
 */
#include "ui/effects/EffectSettingsView.h"

#include "core/Logger.h"
#include "ui/effects/EffectsStackModel.h"
#include "ui/effects/EffectsWidget.h"
#include "ui/effects/EffectsWidgetFactory.h"
#include "ui/widgets/AccordionPanel.h"
#include "ui/widgets/FoldingResizeHandle.h"

#include <QSet>
#include <QVBoxLayout>

#include <vector>

EffectSettingsView::EffectSettingsView(EffectsStackModel* model, QWidget* parent)
    : QWidget(parent), m_pane(new AccordionScrollPane(this)), m_model(model)
{
    setFixedWidth(375);
    m_pane->setFixedWidth(375);
    m_pane->fitPanel();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pane);

    connect(m_model, &QAbstractItemModel::modelReset, this, &EffectSettingsView::onModelReset);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &EffectSettingsView::onRowsInserted);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &EffectSettingsView::onRowsRemoved);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &EffectSettingsView::onDataChanged);
    // The view listens to its own signal, so whoever emits it also updates m_decodeMode. This
    // connection is older than those of the editors, and Qt calls slots in the order of
    // connecting, so the stored mode is current before an editor hears of it.
    connect(this, &EffectSettingsView::decodeModeChanged, this, &EffectSettingsView::onDecodeModeChanged);
}

EffectsWidget* EffectSettingsView::createEffectWidget(boost::shared_ptr<ZarnImageEffect> const& effect)
{
    EffectsWidget* editor = EffectsWidgetFactory::createEffectsWidget(effect, this);
    if (!editor)
        return nullptr;
    connect(editor, &EffectsWidget::editingStarted, this, &EffectSettingsView::editingStarted);
    connect(editor, &EffectsWidget::editingFinished, this, &EffectSettingsView::editingFinished);
    connect(editor, &EffectsWidget::scheduleDecodeRequested, this,
            &EffectSettingsView::scheduleDecodeRequested);
    connect(editor, &EffectsWidget::batchUpdateRequested, this, &EffectSettingsView::batchUpdateRequested);
    connect(this, &EffectSettingsView::decodeModeChanged, editor, &EffectsWidget::onDecodeModeChanged);
    // Tells the new editor the mode in force, which it would otherwise learn only at the next
    // change. Editors connected earlier receive the same value once more.
    emit decodeModeChanged(m_decodeMode);
    return editor;
}

void EffectSettingsView::insertEffectWidget(int position, EffectsWidget* editor)
{
    QWidget* content = editor;
    if (editor->isResizable()) {
        content = AccordionResizeHandle::createResizableWidgetFrom(editor);
        // The pane now sees the wrapper and not the editor, so the editor's minimum height has to
        // be repeated on it.
        content->setMinimumHeight(editor->minimumHeight());
    }
    auto* panel = new AccordionPanel;
    panel->setWindowTitle(QStringLiteral("Image : Effect : ") + editor->windowTitle());
    if (QWidget* titleBarWidget = editor->getTitleBarWidget())
        panel->addTitleBarWidget(titleBarWidget);
    panel->setWidgetAlignment(Qt::AlignLeft);
    panel->setWidgetMargin(5);
    panel->addWidget(content);
    m_pane->insertWidget(position, panel, true);
    panel->show();
}

int EffectSettingsView::getCountOfEffect(QString const& classId) const
{
    int count = 0;
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (ZarnImageEffectPtr const effect = m_model->getEffect(row))
            count += effect->getClassID().toQString() == classId ? 1 : 0;
    return count;
}

void EffectSettingsView::removePanel(QWidget* panel)
{
    m_pane->removeWidget(panel, true);
    // The pane lets go of the panel; the editor inside stays alive in the factory until the panel goes.
    panel->deleteLater();
}

void EffectSettingsView::onModelReset()
{
    // The list is taken before the pane is emptied, as it is the only hold on the old panels that
    // are deleted below.
    QList<QWidget*> const old = m_pane->getWidgets();
    m_pane->removeAllWidgets(true);
    for (QWidget* panel : old)
        panel->deleteLater();
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (ZarnImageEffectPtr const effect = m_model->getEffect(row))
            if (EffectsWidget* editor = createEffectWidget(effect))
                insertEffectWidget(row, editor);
}

void EffectSettingsView::onRowsInserted(QModelIndex const&, int first, int last)
{
    // Effects are noted here and removed after the loop: removing a row at once would shift the
    // rows still to be visited. They are kept as effects, not row numbers, for the same reason.
    std::vector<ZarnImageEffectPtr> refused;
    for (int row = first; row <= last; ++row) {
        ZarnImageEffectPtr const effect = m_model->getEffect(row);
        if (!effect)
            continue;
        EffectsWidget* editor = createEffectWidget(effect);
        if (!editor)
            continue;
        int const limit = editor->maxCountAtOnce();
        // The model already holds the new row, so the count includes it. With a limit of 1 and one
        // such effect present, adding another gives 2 > 1 and it is refused; a limit of 0 or less
        // means no limit.
        if (limit > 0 && getCountOfEffect(effect->getClassID().toQString()) > limit)
            refused.push_back(effect);
        else
            insertEffectWidget(row, editor);
    }
    for (ZarnImageEffectPtr const& effect : refused)
        m_model->removeEffect(effect);
    emit batchUpdateRequested();
    emit effectsChanged();
}

void EffectSettingsView::onRowsRemoved(QModelIndex const&, int first, int last)
{
    // The model has already dropped the rows, so the panel positions are the only link to them.
    // The list is a snapshot: for rows 1 to 2 of four, positions 1 and 2 stay right while panels
    // are being removed.
    QList<QWidget*> const panels = m_pane->getWidgets();
    QList<QWidget*> gone;
    // A refused effect has no panel: appended as row 2 behind panels 0 and 1, its removal finds
    // position 2 outside the list and takes nothing away.
    for (int position = first; position <= last && position < panels.size(); ++position)
        if (position >= 0)
            gone << panels.at(position);
    for (QWidget* panel : gone)
        removePanel(panel);
    emit batchUpdateRequested();
    emit effectsChanged();
}

void EffectSettingsView::onDataChanged(QModelIndex const&, QModelIndex const&)
{
    // The panels stay as they are; a data change is only announced, whatever cells it covers.
    emit batchUpdateRequested();
    emit effectsChanged();
}

void EffectSettingsView::onSelectionChanged(QModelIndexList const& selected)
{
    QList<AccordionPanel*> panels;
    for (QWidget* widget : m_pane->getWidgets()) {
        if (auto* panel = qobject_cast<AccordionPanel*>(widget))
            panels << panel;
        else
            Logger::Instance().log(4, "Non-accordion panel in the effect settings view.");
    }
    // A set, because a selection may hold several indexes of the same row.
    QSet<int> rows;
    for (QModelIndex const& index : selected)
        rows.insert(index.row());
    for (int k = 0; k < panels.size(); ++k)
        panels.at(k)->setActive(rows.isEmpty() || rows.contains(k));
}
