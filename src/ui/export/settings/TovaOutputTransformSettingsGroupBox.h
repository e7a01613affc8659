/*
 * Declares a group box that keeps one working copy of the transform settings and moves values
 * between it and its controls. The menu setters decide which values can be chosen, and SetSettings
 * accepts nothing outside them, so the menus come first. GetSettings reads the controls and
 * returns the working copy. Saved settings are separate copies by name, loaded into the working
 * one when the user picks a name.
 */
#pragma once

#include "look/OutputTransformSettings.h"

#include <QGroupBox>
#include <QMap>
#include <QSize>

class QComboBox;
class QLabel;
class QPushButton;
class TovaCorrectionControl;
class TovaDropDown;

// The editor of one output transform: colour-space and gamma menus, optional mid-grey and HDR-peak controls
// and optional named saved settings. The menus take -1-ended value lists.
class TovaOutputTransformSettingsGroupBox : public QGroupBox
{
    Q_OBJECT
public:
    // Used when a menu setter gets a null list; ended by -1 like a caller's own list.
    static int const defaultColorSpaceMenuItems[];
    static int const defaultGammaMenuItems[];

    TovaOutputTransformSettingsGroupBox(bool hdrPeakControl, bool midGreyControl, bool checkable, bool checked,
                                        bool labelLeftOfMenus, bool labelBeforeSliders, bool formLayout,
                                        QSize iconSize, int maxHeight, int minWidth, QString const& title,
                                        QString const& savedSettingsLabel, QWidget* parent = nullptr);

    // A null list means the default one.
    void SetColorSpaceMenuOptions(int const* items);
    void SetGammaMenuOptions(int const* items);
    // Sets both menus in one step; either list may be null for its default. A current value that
    // the new menu lacks is replaced by the first entry, or by -1 if the menu is empty.
    void SetMenuOptions(int const* colorSpaces, int const* gammas);
    // Appended after the gammas already offered; a null list does nothing.
    void AddGammaMenuOptions(int const* items);

    // False, changing nothing, when the menus do not offer the settings' colour space and gamma.
    bool SetSettings(OutputTransformSettings const* settings);
    // Forwards to the const overload, so the same checks and the same copying apply.
    bool SetSettings(OutputTransformSettings* settings);
    // The controls read into the current settings.
    OutputTransformSettings* GetSettings();
    bool validSettings(OutputTransformSettings const* settings) const;
    bool validColorSpaceSetting(int colorSpace) const;
    bool validGammaSetting(int gamma) const;
    // Sets the check mark and enables or disables the whole box, but does not write the flag in
    // the settings.
    void SetOutputTransformEnabled(bool enabled);

    // The box keeps copies; it deletes one only when the user deletes or overwrites that name.
    void SetSavedSettings(QMap<QString, OutputTransformSettings*> const& saved);
    // The map is a copy, but its pointers are the box's own objects. They go stale once the user
    // deletes or overwrites that name.
    QMap<QString, OutputTransformSettings*> GetSavedSettingsMap() const { return m_saved; }

    void showWidgets() { setVisibleWidgets(true); }
    void hideWidgets() { setVisibleWidgets(false); }
    void setVisibleWidgets(bool visible);
    static void setVisibleWidget(QWidget* widget, bool visible);

    TovaDropDown* getColorSpaceWidget() const { return m_colorSpace; }
    QLabel* getColorSpaceLabel() const { return m_colorSpaceLabel; }
    TovaDropDown* getGammaCurveWidget() const { return m_gamma; }
    QLabel* getGammaCurveLabel() const { return m_gammaLabel; }
    // Null when the constructor was told to leave out this control; the HDR peak and
    // saved-settings getters work the same way.
    TovaCorrectionControl* getMidGreyNitsPercentWidget() const { return m_midGrey; }
    QLabel* getMidGreyNitsPercentLabel() const { return m_midGreyLabel; }
    TovaCorrectionControl* getHdrPeakNitsWidget() const { return m_hdrPeak; }
    QLabel* getHdrPeakNitsLabel() const { return m_hdrPeakLabel; }
    QWidget* getSavedSettingsWidget() const { return m_savedContainer; }
    QLabel* getSavedSettingsLabel() const { return m_savedLabel; }
    QComboBox* savedSettingsComboBox() const { return m_savedCombo; }
    QPushButton* deleteButton() const { return m_deleteButton; }
    QPushButton* addButton() const { return m_addButton; }

signals:
    void outputTransformEnabledChanged(bool enabled);
    // Sent by updateWidgets after a value read from the controls differed from the stored one,
    // once for all changes pending at that time.
    void outputTransformSettingsChanged();

private slots:
    void onSavedSettingsComboBoxChanged(int index);
    void onColorSpaceComboBoxChanged(int index);
    void onGammaCurveComboBoxChanged(int index);
    void onSavedSettingsDeleteButtonClicked();
    void onSavedSettingsAddButtonClicked();
    void onOutputTransformEnabled(bool enabled);
    void onMidGreyNitsPercentChanged(float value);
    void onHdrPeakNitsChanged(float value);

private:
    TovaDropDown* newDropDown();
    TovaCorrectionControl* newSliderControl(int sliderMin, int sliderMax, double valueMin, double valueMax);
    void buildSavedSettings();
    void layOut();
    void fillMenu(TovaDropDown* box, int const* items, bool colorSpace, bool append);
    void selectValue(TovaDropDown* box, bool colorSpace);
    void updateWidgets();
    void setGuiFromSettings();
    void readColorSpace();
    void readGamma();
    void readSliders();
    void refreshSavedSettingsComboBox();

    TovaDropDown* m_colorSpace = nullptr;
    QLabel* m_colorSpaceLabel = nullptr;
    TovaDropDown* m_gamma = nullptr;
    QLabel* m_gammaLabel = nullptr;
    TovaCorrectionControl* m_midGrey = nullptr;
    QLabel* m_midGreyLabel = nullptr;
    TovaCorrectionControl* m_hdrPeak = nullptr;
    QLabel* m_hdrPeakLabel = nullptr;
    QWidget* m_savedContainer = nullptr;
    QLabel* m_savedLabel = nullptr;
    QComboBox* m_savedCombo = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QPushButton* m_addButton = nullptr;

    // Above 0 while code changes the menus. Starts at 1 to cover construction, whose last step
    // sets it to 0.
    int m_updating = 1;
    QString m_savedLabelText;
    QSize m_iconSize;
    int m_maxHeight;
    int m_minWidth;
    // These flags are needed during construction, where they decide which controls exist and how
    // they are laid out.
    bool m_hdrPeakControl;
    bool m_midGreyControl;
    bool m_checkable;
    bool m_checked;
    bool m_labelLeftOfMenus;
    bool m_labelBeforeSliders;
    bool m_formLayout;
    // Set by the read methods and cleared by updateWidgets just before it sends the change signal.
    bool m_changed = false;
    // Owns the pointed-to copies, each under its own name; take an entry out and delete it before
    // reusing its key.
    QMap<QString, OutputTransformSettings*> m_saved;
    // The working copy that the controls show; GetSettings returns its address, so that pointer
    // lasts as long as the box.
    OutputTransformSettings m_settings;
};
