/*
 * Joins user edits of the matching preferences to stored settings, and a button to requests that
 * other code answers. The slots are public and can be called without a click, but those taking an
 * index or a flag change only the settings and leave the control as it is.
 */
#pragma once

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TovaDropDown;

// The "Auto Match" sub-panel of the audio panel: edits the matching preferences, saving each change at
// once, and asks the match handler for an automatic match.
class AudioAutoMatchControlWidget : public QWidget
{
    Q_OBJECT
public:
    explicit AudioAutoMatchControlWidget(QWidget* parent = nullptr);

    void loadSettings();
    void saveSettings();
    void enableMatchButton();

    // The accessors hand out controls that the panel goes on owning; callers must not delete them.
    QLineEdit* folderField() const { return m_folder; }
    QPushButton* folderButton() const { return m_folderButton; }
    TovaDropDown* rateBox() const { return m_rate; }
    TovaDropDown* matchBox() const { return m_match; }
    QCheckBox* copyOption() const { return m_copy; }
    QPushButton* copyFieldsButton() const { return m_copyFields; }
    QPushButton* autoMatchButton() const { return m_autoMatch; }
    QGroupBox* preferredBox() const { return m_preferred; }
    QLineEdit* preferredFolderField() const { return m_preferredFolder; }
    QPushButton* preferredFolderButton() const { return m_preferredFolderButton; }
    TovaDropDown* scanDepthBox() const { return m_scanDepth; }

signals:
    // The folder is the text of the match folder field at the moment of the request.
    void autoMatchCurrentBinRequested(QString const& folder);
    void autoMatchSelectedInCurrentBinRequested(QString const& folder);
    void autoMatchClipInPlayerRequested(QString const& folder);
    void preferredAutoMatchFolderChanged(QString const& folder);
    // Carries no value: the new depth is already in AudioMatchSettings when this is sent.
    void preferredAutoMatchScanDepthChanged();

public slots:
    void onAutoMatchClicked();
    void onRateOverrideChanged(int index);
    void onMatchToChanged(int index);
    void onChooseFolderClicked();
    void onChoosePreferredFolderClicked();
    void onPreferredAutoMatchToggled(bool on);
    void onCopyAudioMetadataCheckBoxClicked(bool on);
    void onCopyAudioMetadataButtonClicked();
    // Switches preferred matching off and forgets its folder, in both controls and settings,
    // without emitting preferredAutoMatchFolderChanged().
    void onPreferredAudioMatchDirectoryRemoved();
    void onPreferredScanDepthChanged(int index);

private:
    QLineEdit* m_folder;
    QPushButton* m_folderButton;
    TovaDropDown* m_rate;
    TovaDropDown* m_match;
    QCheckBox* m_copy;
    QPushButton* m_copyFields;
    QPushButton* m_autoMatch;
    QGroupBox* m_preferred;
    QLineEdit* m_preferredFolder;
    QPushButton* m_preferredFolderButton;
    TovaDropDown* m_scanDepth;
};
