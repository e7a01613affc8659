/*
 * Declares a Qt panel that stands between a controller and a table of correction controls. Control
 * and Section number the fixed arrays that hold the controls, their labels and the section parts,
 * so one helper can serve many controls. The controller pushes state in through the public slots,
 * and the user's actions go out as signals, with resets leaving as requests that carry no value.
 * Because the colour version, mode and low-light flags are members with initial values, the
 * accessors for the version and low-light state answer before any clip has arrived. The grid can
 * be torn down and built again while the member pointers to the controls stay in place.
 */
#pragma once

#include "ui/viewer/ModeSettings.h"

#include <QColor>
#include <QIcon>
#include <QList>
#include <QMap>
#include <QWidget>

#include <boost/shared_ptr.hpp>

#include <array>
#include <cstddef>

// Forward declarations are enough here because the header only passes and stores pointers to these
// types. A caller that uses a returned pointer, for example to treat a TovaDropDown as a widget,
// has to include that class's own header.
class GridLayoutRowCollapser;
class QComboBox;
class QGridLayout;
class QLabel;
class TovaCheckBox;
class TovaCollapseButton;
class TovaCorrectionControl;
class TovaDropDown;
class TovaEyeDropperButton;

namespace TOVA {
// A shared pointer to an incomplete class can be named and copied, so the clip's full definition
// is not needed here.
class Clip;
} // namespace TOVA

using Clipptr_t = boost::shared_ptr<TOVA::Clip>;

// The primary grading widget: colour space and gamma, white balance, ISO, exposure, the tone controls,
// gains, the legacy look parameters, BEB and the detail controls. It keeps no look: edits leave as live,
// delta and reset signals, and values, ranges and availability arrive through its slots, silently. The
// clip's colour version picks the legacy or the QLM2 layout.
class ColorCorrectionWidget : public QWidget
{
    Q_OBJECT
public:
    // The values run from 0 without gaps and index both m_controls and m_labels. Kelvin is 0 and
    // Detail is 16, so inserting or moving an entry shifts the slot of those after it.
    enum Control
    {
        Kelvin,
        Tint,
        Iso,
        Exposure,
        Contrast,
        Brightness,
        Saturation,
        RedGain,
        GreenGain,
        BlueGain,
        Quarn,
        ExposureAdjust,
        Shadow,
        Hlq,
        Sharpness,
        Denoise,
        Detail,
        // Must stay last: its value, 17, is the size of the control and label arrays.
        ControlCount
    };

    // Indexes m_sections in the same way, from 0 to 8. A new entry also needs a collapse slot of
    // its own, since those slots are written out per section.
    enum Section
    {
        GammaColorSpaces,
        WhiteBalance,
        IsoQuarnShadowHlq,
        SatContrastBrightExposure,
        Gains,
        DetailDenoiseOlpf,
        Qlm2Section1,
        Qlm2Section2,
        Qlm2Section3,
        // Must stay last, as its value, 9, sizes m_sections.
        SectionCount
    };

    // The colour of an item text: the legacy colour sciences stand out from the others.
    static QColor const LegacyItemColor;
    // Only declared here, so one source file has to supply the definition.
    static QColor const ItemColor;

    explicit ColorCorrectionWidget(QWidget* parent = nullptr);
    ~ColorCorrectionWidget() override;

    void connectTo(QObject* controller);

    // The 120 × 16 picture of an item: the text in 12-pixel "Arial" at x 0.
    static QIcon makeComboBoxIcon(QString const& text, QComboBox const* box, QColor const& color);

    // The index is not range checked, so which must be below ControlCount. The pointer is lent to
    // the caller and is null until that slot has been filled.
    TovaCorrectionControl* control(Control which) const { return m_controls[which]; }
    QLabel* label(Control which) const { return m_labels[which]; }
    TovaDropDown* colorSpaceBox() const { return m_colorSpaceBox; }
    TovaDropDown* gammaCurveBox() const { return m_gammaCurveBox; }
    TovaCheckBox* bebBox() const { return m_bebBox; }
    TovaCheckBox* bypassBox() const { return m_bypassBox; }
    TovaEyeDropperButton* pickerButton() const { return m_pickerButton; }
    QWidget* isoLabelBox() const { return m_isoLabelBox; }
    // Reads the section's entry without a range check, and gives null while the header has not
    // been built.
    QWidget* sectionHeader(Section which) const { return m_sections[which].header; }
    TovaCollapseButton* collapseButton(Section which) const { return m_sections[which].button; }
    int colorVersion() const { return m_colorVersion; }
    bool isHlqSupported() const { return m_hlqSupported; }
    bool isLowLight() const { return m_lowLight; }
    bool showsAdvancedControls() const { return m_showAdvanced; }

public slots:
    // The setters take float while the delta signals carry double. A setter that signalled would
    // send a controller's own update straight back to it as if the user had made an edit.
    void setKelvin(float v);
    void setTint(float v);
    void setSaturation(float value);
    void setRedGain(float value);
    void setGreenGain(float value);
    void setBlueGain(float value);
    void setBrightness(float value);
    void setContrast(float value);
    void setHLQ(float value);
    void setExposure(float value);
    void setExposureAdjust(float value);
    void setISO(float value);
    void setQuarn(float value);
    void setShadow(float value);
    void setDenoise(float value);
    void setSharpness(float value);
    void setDetail(float value);
    void setBEB(bool value);
    void setQlm2Advanced(bool value);
    // Takes the colour space's value, not its position in the box; onColorSpaceChanged() is the
    // one that receives a position.
    void setColorSpace(int value);
    void setGammaSpace(int value);

    void setKelvinLimits(float min, float max, float def);
    void setTintLimits(float min, float max, float def);
    void setSaturationLimits(float min, float max, float def);
    // One range serves the red, green and blue gains, which otherwise have separate setters and
    // signals.
    void setGainsLimits(float min, float max, float def);
    void setBrightnessLimits(float min, float max, float def);
    void setContrastLimits(float min, float max, float def);
    void setHLQLimits(float min, float max, float def);
    void setExposureLimits(float min, float max, float def);
    void setExposureAdjustLimits(float min, float max, float def);
    // ISO is given as a list of discrete values instead of a minimum and maximum. The array stays
    // the caller's, and values must point to at least count readable elements for the length of
    // the call.
    void setISOLimits(const size_t* values, size_t count, size_t def);
    void setQuarnLimits(float min, float max, float def);
    void setShadowLimits(float min, float max, float def);
    void setDenoiseLimits(int min, int max, int def);
    void setSharpnessLimits(int min, int max, int def);
    void setDetailLimits(int min, int max, int def);

    void setWhiteBalanceEnabled(bool enabled);
    void setKelvinEnabled(bool enabled);
    void setTintEnabled(bool enabled);
    void setSaturationEnabled(bool enabled);
    void setHLQEnabled(bool enabled);
    void setDenoiseEnabled(bool enabled);
    void setSharpnessEnabled(bool enabled);
    void setDetailEnabled(bool enabled);
    void setBEBEnabled(bool enabled);
    void setColorSpaceEnabled(bool enabled);

    // The viewer's picker result: both values shown, sent live, then as one delta.
    void setWhiteBalance(float kelvin, float tint);
    void toggleShowAdvancedControls(bool show);
    void setModeSetting(ModeSettings newMode);
    // The pointer is taken by value, so it shares ownership for the length of the call. No field
    // of this class holds a clip, so the widget's members do not keep one alive afterwards.
    void onClipChanged(Clipptr_t newClip);

signals:
    // The live signals carry just the new value; a listener that needs the previous one as well
    // uses the matching delta signal.
    void kelvinChanged(float value);
    void tintChanged(float value);
    void saturationChanged(float value);
    void redGainChanged(float value);
    void greenGainChanged(float value);
    void blueGainChanged(float value);
    void brightnessChanged(float value);
    void contrastChanged(float value);
    void hlqChanged(float value);
    void exposureChanged(float value);
    void exposureAdjustChanged(float value);
    void isoChanged(float value);
    void quarnChanged(float value);
    void shadowChanged(float value);
    void denoiseChanged(float value);
    void sharpnessChanged(float value);
    void detailChanged(float value);
    void bebChanged(bool value);
    void qlm2AdvancedChanged(bool value);

    // Carries both ends of an edit, so a receiver can record or undo it without having tracked the
    // earlier value.
    void onKelvinDelta(double oldValue, double newValue);
    void onTintDelta(double oldValue, double newValue);
    void onSaturationDelta(double oldValue, double newValue);
    void onRedGainDelta(double oldValue, double newValue);
    void onGreenGainDelta(double oldValue, double newValue);
    void onBlueGainDelta(double oldValue, double newValue);
    void onBrightnessDelta(double oldValue, double newValue);
    void onContrastDelta(double oldValue, double newValue);
    void onHLQDelta(double oldValue, double newValue);
    void onExposureDelta(double oldValue, double newValue);
    void onExposureAdjustDelta(double oldValue, double newValue);
    void onISODelta(double oldValue, double newValue);
    void onQuarnDelta(double oldValue, double newValue);
    void onShadowDelta(double oldValue, double newValue);
    void onDenoiseDelta(double oldValue, double newValue);
    void onSharpnessDelta(double oldValue, double newValue);
    void onDetailDelta(double oldValue, double newValue);
    // One argument is enough, because a flag that has changed to true must have been false before.
    void onBEBDelta(bool newValue);
    void onQlm2AdvancedDelta(bool newValue);
    // Joins both values in one signal so that a pick can be handled as a single step. The order is
    // old then new for kelvin, then the same for tint: going from 5600 and 0 to 4800 and 3 is sent
    // as 5600, 4800, 0, 3.
    void onWhiteBalanceDelta(double oldKelvin, double newKelvin, double oldTint, double newTint);

    // Carries no control, so a listener learns that an edit has begun but not which control it
    // concerns.
    void editingStarted();
    void editingFinished();
    void pickingStarted();

    // The reset signals have no arguments because the widget does not hold the target values. The
    // receiver finds them and hands the results back through the setters.
    void resetKelvinToMeta();
    void resetTintToMeta();
    void resetIsoToMeta();
    void resetQuarnToMeta();
    void resetShadowToMeta();
    void resetHlqToMeta();
    void resetSaturationToMeta();
    void resetContrastToMeta();
    void resetBrightnessToMeta();
    void resetExposureToMeta();
    void resetExposureAdjustToMeta();
    // Among the resets for a single control, this is the one to a default; the others go to the
    // metadata value.
    void resetExposureAdjustToDefault();
    void resetRedGainToMeta();
    void resetGreenGainToMeta();
    void resetBlueGainToMeta();
    void resetSharpnessToMeta();
    void resetDenoiseToMeta();
    void resetDetailToMeta();
    void resetBEBToMeta();
    void resetGammaSpaceToMeta();
    void resetColorSpaceToMeta();

    void resetGammaColorSpacesToMeta();
    void resetGammaColorSpacesToDefault();
    void resetWhiteBalanceToMeta();
    void resetWhiteBalanceToDefault();
    void resetIsoQuarnShadowHlqToMeta();
    void resetIsoQuarnShadowHlqToDefault();
    void resetSatContrastBrightExposureToMeta();
    void resetSatContrastBrightExposureToDefault();
    void resetGainsToMeta();
    void resetGainsToDefault();
    void resetDetailDenoiseOLPFToMeta();
    void resetDetailDenoiseOLPFToDefault();
    void resetQlm2AdvancedToMeta();
    void resetQlm2AdvancedToDefault();
    void resetIsoExposureToMeta();
    void resetIsoExposureToDefault();
    // Separate from the white balance pair, so a controller that serves both has to connect both.
    void resetKelvinTintToMeta();
    void resetKelvinTintToDefault();

private slots:
    void setColorVersion(int version);
    // Receives a box position, which in Qt is -1 when nothing is selected.
    void onColorSpaceChanged(int index);
    void onGammaSpaceChanged(int index);
    void onExposureAdjustOptionClicked();
    void onBebClicked(bool checked);
    void onBypassClicked(bool checked);

    // A toggle signal carries only a bool and cannot say which section it came from, so each of
    // the nine sections has its own slot, while collapseSection() takes the section as an
    // argument.
    void collapseGammaColorSpaces(bool collapse);
    void collapseWhiteBalance(bool collapse);
    void collapseIsoQuarnShadowHlq(bool collapse);
    void collapseSatContrastBrightExposure(bool collapse);
    void collapseGains(bool collapse);
    void collapseDetail(bool collapse);
    void collapseQlm2Section1(bool collapse);
    void collapseQlm2Section2(bool collapse);
    void collapseQlm2Section3(bool collapse);

    // These are slots, unlike the public section resets, which are signals. buildSection() takes
    // member names as strings, a form in which Qt can connect to either kind.
    void resetQlm2Section1ToMeta();
    void resetQlm2Section1ToDefault();
    void resetQlm2Section2ToMeta();
    void resetQlm2Section2ToDefault();
    void resetQlm2Section3ToMeta();
    void resetQlm2Section3ToDefault();

private:
    // The pointers start as null, so an entry that has not been built can be told from one that
    // has. The struct has no destructor of its own and deletes nothing.
    struct SectionParts
    {
        QWidget* header = nullptr;
        TovaCollapseButton* button = nullptr;
        GridLayoutRowCollapser* collapser = nullptr;
    };

    // Puts a title before the section's line.

    void titleSection(Section which, QString const& title);

    // The three strings name members of this class in Qt's text form. Such names are resolved at
    // run time, so a misspelt or renamed one still compiles and the connection then fails with a
    // warning.
    void buildSection(Section which, char const* metaMember, char const* defaultMember,
                      char const* collapseSlot);
    void buildControls();
    void relayControls();
    void setConstructionRanges();
    // Sets a control's mapping and value from a limit signal without a signal leaving the control.
    void applyLinearLimits(Control which, int sliderMin, int sliderMax, float min, float max, double step,
                           double scale, int decimals);
    // Takes no step, scale or decimals, unlike applyLinearLimits(), so its callers cannot choose
    // them.
    void applyThousandthsLimits(Control which, float min, float max);
    void setEnabledWithLabel(Control which, bool enabled);
    void collapseSection(Section which, bool collapse);

    // A widget can hold one layout at a time, and Qt refuses a second, so the old grid has to go
    // before another is installed. Deleting a layout does not delete the widgets it arranged.
    void clearLayout();
    QGridLayout* newGrid();
    // A collapser is made for a given grid, so a rebuilt grid needs new ones.
    GridLayoutRowCollapser* newCollapser(Section which, QGridLayout* grid);
    void finishGrid(QGridLayout* grid);
    void do_grid_layout_qlm1();
    void do_grid_layout_qlm2();
    void build_iso_label_widget();
    GridLayoutRowCollapser* placeHeader(QGridLayout* grid, Section which, int row, Qt::Alignment alignment);
    void placeControl(QGridLayout* grid, Control which, int row);
    // The picker row, then kelvin and tint.
    void placeWhiteBalanceRows(QGridLayout* grid, int firstRow);
    void setSectionShown(Section which, bool shown, bool collapsed);
    void setRowShowable(QWidget* widget, bool showable);

    void setOfferedLists(bool qlm2);
    void addColorSpaceItem(int value);
    void addGammaSpaceItem(int value);
    void selectComboValue(TovaDropDown* box, QList<int> const& allowed, int value, bool colorSpaces);
    void reportComboChange(TovaDropDown* box, QList<int> const& allowed, int index, char const* action,
                           QString const& text);
    // Static, so it works from its arguments alone. Removing an item moves the later ones up: if
    // item 1 goes, the item that was at keepIndex 3 is now at 2, and a position read before the
    // call may be out of date after it.
    static void removeStaleComboBoxItems(QComboBox* box, QList<int> const& allowed, int keepIndex);

    // The empty braces set the pointers to null; without them they would start out indeterminate.
    std::array<TovaCorrectionControl*, ControlCount> m_controls{};
    // Shares its index with m_controls, so a control and its label are found with the same Control
    // value.
    std::array<QLabel*, ControlCount> m_labels{};
    std::array<SectionParts, SectionCount> m_sections{};

    TovaEyeDropperButton* m_pickerButton = nullptr;
    QLabel* m_pickerLabel = nullptr;
    TovaCheckBox* m_bebBox = nullptr;
    QLabel* m_bebLabel = nullptr;
    TovaCheckBox* m_bypassBox = nullptr;
    TovaDropDown* m_gammaCurveBox = nullptr;
    QLabel* m_gammaCurveLabel = nullptr;
    TovaDropDown* m_colorSpaceBox = nullptr;
    QLabel* m_colorSpaceLabel = nullptr;
    QLabel* m_isoTextLabel = nullptr;
    QLabel* m_lowLightBadge = nullptr;
    QLabel* m_isoBlankLabel = nullptr;
    QWidget* m_isoLabelBox = nullptr;
    // The spacers are real widgets, which, unlike layout spacer items, can be shown and hidden.
    QWidget* m_narrowSpacer = nullptr;
    QWidget* m_wideSpacer = nullptr;
    QWidget* m_gapSpacer = nullptr;
    QWidget* m_bottomFiller = nullptr;

    // A bool key allows two lists at most. Looking up a key that was never set yields an empty
    // list, not an error.
    QMap<bool, QList<int>> m_colorSpaceLists;
    QMap<bool, QList<int>> m_gammaCurveLists;

    bool m_showAdvanced = false;
    // Stored as an int, which ModeMotion converts to implicitly; the constant is why the mode
    // header is included in full.
    int m_mode = ModeMotion;
    // The starting version, returned by colorVersion() until another is stored.
    int m_colorVersion = 2;
    bool m_hlqSupported = false;
    bool m_lowLight = false;
    // Kept apart from m_lowLight, which is the flag isLowLight() returns; both start as false.
    bool m_layoutLowLight = false;
};
