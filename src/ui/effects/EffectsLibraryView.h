#pragma once

#include "effects/ZarnImageEffect.h"

#include <QListView>
#include <QMetaType>

class EffectsLibraryModel;

using image_effect_ptr_t = ZarnImageEffectPtr;
Q_DECLARE_METATYPE(image_effect_ptr_t)

// The library pane: drag-only, and a double-click offers a fresh effect of the entry's kind.
class EffectsLibraryView : public QListView
{
    Q_OBJECT
public:
    explicit EffectsLibraryView(QWidget* parent = nullptr);

    EffectsLibraryModel* libraryModel() const { return m_model; }

signals:
    void effectSelected(image_effect_ptr_t effect);

public slots:
    void onDoubleClicked(QModelIndex const& index);

private:
    EffectsLibraryModel* m_model;
};
