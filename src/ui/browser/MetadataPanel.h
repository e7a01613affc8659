#pragma once

#include "ui/browser/MetadataRow.h"
#include "ui/widgets/TovaPushButton.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <boost/shared_ptr.hpp>

#include <memory>

class BoostConnectionList;
class MultiClipTableModel;
class QFormLayout;
enum ModeSettings : int;
namespace TOVA {
class Clip;
class LazyClip;
} // namespace TOVA

// The "Metadata" section of the clip settings area: one labelled editor per metadata column for the
// current clip or clips. Which rows show is kept per group of workspace modes in the settings store.
class MetadataPanel : public QWidget
{
    Q_OBJECT
public:
    using LazyClipPtr = boost::shared_ptr<TOVA::LazyClip>;
    using Clipptr_t = boost::shared_ptr<TOVA::Clip>;

    explicit MetadataPanel(QWidget* parent = nullptr);
    ~MetadataPanel() override;

    TovaPushButton* getGearButton() const { return m_gearButton; }
    void setModeSetting(ModeSettings const& mode);
    MultiClipTableModel* getModel(ModeSettings const& mode) const;
    MultiClipTableModel* currentModel() const;
    QList<MetadataRow> rows() const { return m_rows; }

    void setClip(LazyClipPtr const& clip);
    void setClip(QList<LazyClipPtr> const& clips);

    void initLayout();
    void updateLayout();
    void onClipPropertiesChanged();

public slots:
    void setClip(Clipptr_t const& clip);
    void onPropertiesClicked();

private:
    bool usesStillsGroup() const;

    std::unique_ptr<MultiClipTableModel> m_fullModel;
    std::unique_ptr<MultiClipTableModel> m_restrictedModel;
    QFormLayout* m_form = nullptr;
    QList<MetadataRow> m_rows;
    Clipptr_t m_clip;
    boost::shared_ptr<BoostConnectionList> m_connections;
    int m_mode = 0;
    QPointer<TovaPushButton> m_gearButton;
};
