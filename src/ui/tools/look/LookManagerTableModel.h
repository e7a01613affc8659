/*
 * Declares the list model behind the saved looks panel, which is also the target of the look
 * commands. The public edit methods only queue a command; the internal ones do the actual change
 * and must be called with the clip set, as they rely on it. Lookups accept invalid rows and
 * indexes and answer with null or an invalid index.
 */
#pragma once

#include "look/ClipLookSettings.h"
#include "ui/tools/framing/FramingTypes.h"

#include <QAbstractTableModel>

class QUndoCommand;

// The saved looks of one clip, one row per look of the clip's own list (nothing is copied). Looks of another
// colour version are shown with their version's name and can be neither selected nor edited.
class LookManagerTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The type offered for drags, carried by the payload that mimeData builds.
    static constexpr char const* LookMimeType = "application/tova/look";

    explicit LookManagerTableModel(QObject* parent = nullptr);

    void setClip(Clipptr_t const& clip);
    Clipptr_t getClip() const { return m_clip; }
    // The version as it was at the last setClip; the panel compares it with the clip's present one
    // to notice a change.
    int getClipsColorVersion() const { return m_clipColorVersion; }

    ClipLookSettingsPtr getLookAt(int row) const;
    QModelIndex indexOfLook(ClipLookSettingsPtr const& look) const;
    int rowOfLook(ClipLookSettingsPtr const& look) const;
    QModelIndex indexOfCurrentLook() const;

    int getListItemsColorVersion(ClipLookSettingsPtr const& look, int fallback) const;
    int getListItemsColorVersion(QModelIndex const& index, int fallback) const;
    int getListItemsColorVersion(int row, int fallback) const;
    bool clipsColorVersionMatchesLooksColorVersion(ClipLookSettingsPtr const& look) const;
    bool clipsColorVersionMatchesLooksColorVersion(QModelIndex const& index) const;

    // Only proposes a name; the look is left unchanged.
    QString getNextLookName(ClipLookSettingsPtr const& look) const;
    static QString getLooksRootName(QString const& name);
    QString getLooksDecoratedName(ClipLookSettingsPtr const& look) const;
    QString getLooksDecoratedName(QModelIndex const& index) const;
    QString getLooksDecoratedName(int row) const;

    void addNewLook();
    void copyLook(QModelIndex const& index);
    void removeLook(QModelIndex const& index);
    void setCurrentLook(QModelIndex const& index);

    // For the commands, while this model shows their clip.
    ClipLookSettingsPtr internalAddNewLook();
    void internalAddLook(ClipLookSettingsPtr const& look);
    // Returns the look now nearest to the freed row, or null when none is left or the look was not
    // found.
    ClipLookSettingsPtr internalRemoveLook(ClipLookSettingsPtr const& look);
    void internalNotifyRenamed(ClipLookSettingsPtr const& look);
    void internalRequestSetLook(ClipLookSettingsPtr const& look);
    void internalRequestUpdateClients();

    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    int columnCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    bool setData(QModelIndex const& index, QVariant const& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(QModelIndexList const& indexes) const override;

signals:
    // Asks the view to select the look; the clip's active look has been set by then.
    void setLookRequested(const ClipLookSettingsPtr& look);
    void updateClientsRequested(const Clipptr_t& clip);

private:
    // Read from the clip at each call, unlike m_clipColorVersion.
    int currentColorVersion() const;
    void execute(QUndoCommand* command);

    Clipptr_t m_clip;
    int m_clipColorVersion = 0;
};
