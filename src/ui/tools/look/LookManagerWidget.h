#pragma once

#include "look/ClipLookSettings.h"
#include "ui/tools/framing/FramingTypes.h"

#include <QModelIndex>
#include <QWidget>

#include <boost/shared_ptr.hpp>

class BoostConnectionList;
class LookManagerTableModel;
class QListView;
class QPushButton;

// The "Saved Looks" panel of the clip in the viewer: a click activates a look, "+" copies the selected one,
// "-" removes it, names are edited in place and a look can be dragged out as a preset.
class LookManagerWidget : public QWidget
{
    Q_OBJECT
public:
    explicit LookManagerWidget(QWidget* parent = nullptr);
    ~LookManagerWidget() override;

    void enableRemoveButton();
    Clipptr_t getClip() const { return m_clip; }
    QListView* listView() const { return m_view; }
    LookManagerTableModel* model() const { return m_model; }

signals:
    void updateLookSettings(const Clipptr_t& clip);

public slots:
    void addLook();
    void removeLook();
    void setClip(const Clipptr_t& clip);
    void onVmkLoaded();
    void setCurrentLook(const ClipLookSettingsPtr& look);
    void onClicked(const QModelIndex& index);
    void onModelReset();
    void onModelRowsInserted(QModelIndex parent, int first, int last);
    void onModelRowsRemoved(QModelIndex parent, int first, int last);

private:
    QListView* m_view;
    LookManagerTableModel* m_model;
    QPushButton* m_removeButton;
    Clipptr_t m_clip;
    boost::shared_ptr<BoostConnectionList> m_connections;
};
