#pragma once

#include <QWidget>

class QListWidget;
class QListWidgetItem;
class QPushButton;

// The saved stills presets by name, with add, remove and rename; the files themselves belong to the
// export tool, which the owner asks through the signals.
class StillsExportPresetWidget : public QWidget
{
    Q_OBJECT
public:
    explicit StillsExportPresetWidget(QWidget* parent = nullptr);

    QString currentText() const;
    void setPresetList(QStringList const& names);
    QStringList names() const;

    QListWidget* list() const { return m_list; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* removeButton() const { return m_remove; }

signals:
    void saveCurrentExportPreset(QString const& name);
    void exportPresetChanged(QString const& name);
    void deleteExportPreset(QString const& name);

public slots:
    void setCurrentPreset(QString const& name);

private slots:
    void addPreset();
    void removePreset();
    void presetDoubleClicked(QListWidgetItem* item);
    void presetDoneEditing(QListWidgetItem* item);

private:
    void updateRemoveButton();
    int countNamed(QString const& name, QListWidgetItem const* except = nullptr) const;

    QListWidget* m_list;
    QPushButton* m_add;
    QPushButton* m_remove;
    QString m_oldName;
    QListWidgetItem* m_renaming = nullptr;
};
