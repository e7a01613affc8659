#pragma once

#include "ui/widgets/TovaMenu.h"

#include <QList>
#include <QString>

#include <boost/shared_ptr.hpp>

class BitFlagSettings;
class QSettings;
class QWidgetAction;
enum ModeSettings : int;

// The "Show" menu of a bin: check boxes for the item types a bin shows, turned into the sort model's
// type mask. The choice is kept per workspace group in the bin panel's layout file.
class BinBrowserWidgetFilterMenu : public TovaMenu
{
    Q_OBJECT
public:
    // Lets transcode bins through; added on load in the transcode workspace.
    static constexpr int TranscodeBinsBit = 1024;
    static constexpr int SequencesBit = 16;
    // Every kind the menu has a box for.
    static int menuKinds();

    BinBrowserWidgetFilterMenu(QList<QString>* workspaceNames, QWidget* parent = nullptr);
    ~BinBrowserWidgetFilterMenu() override;

    void loadSettings();
    void saveSettings(int bits);
    void setModeBinBrowserWidgetFilterMenu(ModeSettings const& mode);
    void internalSaveSettings(QSettings& settings, QString const& workspace);
    QList<QWidgetAction*> entries() const { return m_entries; }
    // Shows one kind of item as a tick of its box does, when it is hidden.
    void showKind(int bit);

signals:
    void filterFlagsChanged(int filterFlags);
    void showFilterAppliedSig(bool hidingFiles);

public slots:
    void notifyFlagsChanged();

private:
    bool hidingFiles() const;

    QList<QWidgetAction*> m_entries;
    boost::shared_ptr<BitFlagSettings> m_flags;
    int m_workspace = 0;
    QList<QString>* m_workspaceNames;
};

// The "Filter" menu of a bin: star ratings and colour labels a bin shows, the same in every workspace.
class BinBrowserWidgetFilterMetaMenu : public TovaMenu
{
    Q_OBJECT
public:
    explicit BinBrowserWidgetFilterMetaMenu(QWidget* parent = nullptr);
    ~BinBrowserWidgetFilterMetaMenu() override;

    void loadSettings();
    void saveSettings(int bits);
    QList<QWidgetAction*> entries() const { return m_entries; }

signals:
    void filterFlagsChanged(int filterFlags);
    void showFilterAppliedSig(bool hidingFiles);

public slots:
    void notifyFlagsChanged();

private:
    QList<QWidgetAction*> m_entries;
    boost::shared_ptr<BitFlagSettings> m_flags;
};
