#pragma once

#include "effects/ZarnImageEffect.h"

#include <QModelIndexList>
#include <QWidget>

#include <boost/shared_ptr.hpp>

class AccordionScrollPane;
class EffectsStackModel;
class EffectsWidget;

// One editor panel per row of a stack model, in row order; the panels of the selected rows are the active
// ones.
class EffectSettingsView : public QWidget
{
    Q_OBJECT
public:
    EffectSettingsView(EffectsStackModel* model, QWidget* parent = nullptr);

    EffectsWidget* createEffectWidget(boost::shared_ptr<ZarnImageEffect> const& effect);
    void insertEffectWidget(int position, EffectsWidget* editor);
    // How many rows of the model hold an effect of the class.
    int getCountOfEffect(QString const& classId) const;
    AccordionScrollPane* pane() const { return m_pane; }
    int decodeMode() const { return m_decodeMode; }

public slots:
    void onModelReset();
    void onRowsInserted(QModelIndex const& parent, int first, int last);
    void onRowsRemoved(QModelIndex const& parent, int first, int last);
    void onDataChanged(QModelIndex const& topLeft, QModelIndex const& bottomRight);
    void onSelectionChanged(QModelIndexList const& selected);
    void onDecodeModeChanged(int mode) { m_decodeMode = mode; }

signals:
    void editingStarted();
    void editingFinished();
    void scheduleDecodeRequested();
    void batchUpdateRequested();
    void effectsChanged();
    void decodeModeChanged(int mode);

private:
    void removePanel(QWidget* panel);

    AccordionScrollPane* m_pane;
    EffectsStackModel* m_model;
    int m_decodeMode = 0;
};
