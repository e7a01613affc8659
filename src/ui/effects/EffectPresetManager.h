#pragma once

#include "effects/ZarnImageEffect.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QMenu>
#include <QString>

#include <boost/shared_ptr.hpp>

class EffectPresetDb;
class QAction;

// The presets button of one effect editor: its menu lists the built-in and the user presets of one
// effect kind, saves, imports and exports the effect's settings and opens the "Manage Presets" window.
class EffectPresetManager : public QObject
{
    Q_OBJECT
public:
    // Preset files larger than this are refused on import.
    static constexpr qint64 MaxImportBytes = 1024 * 1024;

    EffectPresetManager(QString const& classId, QObject* parent);
    ~EffectPresetManager() override;

    // Placed by the editor; the manager does not own it.
    QPushButton* getButton() const { return m_button; }
    QMenu* getMenu() const { return m_menu; }
    void setEffect(ZarnImageEffectPtr const& effect) { m_effect = effect; }

    static QString builtInStorePath();
    static QString userStorePath();

    void initMenu();
    void loadDefaultPresets();
    void loadUserPresets();
    void addDefaultPreset(QString const& name, int rowId);
    void addUserPreset(QString const& name, int rowId);
    void addPreset(QAction* before, QString const& name, int rowId, bool isUserPreset);
    void savePreset(QString const& name, QByteArray const& data);
    // Lists both stores' presets again once they exist.
    void loadSettings();

signals:
    void applyPresetRequested(QString name, QByteArray data);

public slots:
    // "Save Preset..."
    void addPreset();
    void managePresets();
    void importPreset();
    void exportPreset();
    void onAction(QAction* action);
    void onAboutToShowMenu();

private:
    QString m_classId;
    // Guarded: the editor that places the button may delete it, and the menu with it.
    QPointer<QPushButton> m_button;
    QPointer<QMenu> m_menu;
    ZarnImageEffectPtr m_effect;
    QAction* m_builtInSeparator = nullptr;
    QAction* m_userSeparator = nullptr;
    boost::shared_ptr<EffectPresetDb> m_builtInStore;
    boost::shared_ptr<EffectPresetDb> m_userStore;
};
