/*
 * Declares the page that edits the burned-in corner texts and the watermark of an export format.
 * The widgets are the page's only state: the set methods load them, the get methods read them
 * back, and the accessors hand out the live widgets, so a caller that changes one changes what
 * getFormat returns. The preset methods work on the first format of the preset.
 */
#pragma once

#include <QWidget>

class ExportFormat;
class ExportPreset;
class MetadataEditorWidget;
class QCheckBox;
class QComboBox;
class TovaColorButton;
class TovaDoubleSpinBox;
class TovaSpinBox;

// The "Burn In" tab: four corner texts of metadata tokens burned into every frame, and a text watermark.
class SelectExporterBurnInPage : public QWidget
{
    Q_OBJECT
public:
    explicit SelectExporterBurnInPage(QWidget* parent = nullptr);

    void setPreset(ExportPreset const& preset);
    void getPreset(ExportPreset& preset) const;
    void setFormat(ExportFormat const& format);
    void getFormat(ExportFormat& format) const;
    // To be called once after construction, and again after ticks were changed with signals
    // blocked, so that the greying matches the two Enabled boxes.
    void updateWidgets();
    void updateEnabledWidgets();

    // The fonts offered: those the frame renderer has, by number.
    static void fillFontList(QComboBox* box);

    QCheckBox* enabledBox() const { return m_enabled; }
    QComboBox* fontBox() const { return m_font; }
    QComboBox* displayBox() const { return m_display; }
    TovaSpinBox* frameCountBox() const { return m_frameCount; }
    TovaDoubleSpinBox* heightBox() const { return m_height; }
    TovaDoubleSpinBox* locationBox() const { return m_location; }
    // The index is not checked: pass a Corner value, 0 to 3.
    MetadataEditorWidget* cornerEditor(int corner) const { return m_corners[corner]; }
    TovaColorButton* boxColorButton() const { return m_boxColor; }
    TovaColorButton* textColorButton() const { return m_textColor; }
    QCheckBox* watermarkEnabledBox() const { return m_watermarkEnabled; }
    QComboBox* watermarkFontBox() const { return m_watermarkFont; }
    TovaDoubleSpinBox* watermarkHeightBox() const { return m_watermarkHeight; }
    TovaDoubleSpinBox* watermarkLocationYBox() const { return m_watermarkLocationY; }
    TovaSpinBox* watermarkLocationXBox() const { return m_watermarkLocationX; }
    TovaColorButton* watermarkColorButton() const { return m_watermarkColor; }
    MetadataEditorWidget* watermarkTextEditor() const { return m_watermarkText; }

    // These values index m_corners, and they run down the left side before the right, so 1 is the
    // lower left corner and not the upper right.
    enum Corner : int
    {
        UpperLeft = 0,
        LowerLeft = 1,
        UpperRight = 2,
        LowerRight = 3
    };

public slots:
    // The flag is unused; the slot reads the box.
    void onEnabledToggled(bool);
    void onWatermarkEnabledToggled(bool);
    void updateEditorMenus();

private:
    QCheckBox* m_enabled;
    QComboBox* m_font;
    QComboBox* m_display;
    TovaSpinBox* m_frameCount;
    TovaDoubleSpinBox* m_height;
    TovaDoubleSpinBox* m_location;
    MetadataEditorWidget* m_corners[4];
    TovaColorButton* m_boxColor;
    TovaColorButton* m_textColor;
    QCheckBox* m_watermarkEnabled;
    QComboBox* m_watermarkFont;
    TovaDoubleSpinBox* m_watermarkHeight;
    TovaDoubleSpinBox* m_watermarkLocationY;
    // A whole number from 0 upwards, unlike the vertical location, which is a percentage with one
    // decimal.
    TovaSpinBox* m_watermarkLocationX;
    TovaColorButton* m_watermarkColor;
    MetadataEditorWidget* m_watermarkText;
};
