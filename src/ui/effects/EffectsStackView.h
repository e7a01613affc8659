#pragma once

#include "effects/ZarnImageEffectStack.h"
#include "ui/effects/EffectsLibraryView.h"

#include <QListView>
#include <QModelIndexList>

class EffectsStackModel;
class QItemSelection;

// The effects of one stack in stack order: select, drag, drop, and delete with Delete or Backspace.
class EffectsStackView : public QListView
{
    Q_OBJECT
public:
    explicit EffectsStackView(QWidget* parent = nullptr);

    void setStack(ZarnImageEffectStackPtr const& stack);
    EffectsStackModel* getModel() const { return m_model; }

public slots:
    void appendEffect(image_effect_ptr_t effect);
    // One undoable "Remove Effect" per selected effect.
    void removeSelectedEffects();

signals:
    void selectionChanged(QModelIndexList const& rows);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onSelectionChanged();

    EffectsStackModel* m_model;
};
