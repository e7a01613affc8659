/*
 * Declares the panel that holds the grading tools and joins them to the objects given to
 * connectTo. Accessors hand out the tools, public slots take clicks and state, and signals carry
 * resets and the export path out.
 */
#pragma once

#include <QWidget>

class AccordionTitleBar;
class CdlFileWidget;
class CdlSliders;
class CdlWheelsWidget;
class ContrastWidget;
class CreativeLutWidget;
class CurveSettingsWidget;
class CurveToolWidget;
class GridLayoutRowCollapser;
class LutManagerWidget;
class QGridLayout;
class QLabel;
class TovaPushButton;

// The body of the grading panel of QLM2 clips: the creative 3D LUT, the LUT manager, the CDL tools and
// curves with contrast, each in a section that folds. It keeps no look values: everything is shown as the
// grading controller sends it and every edit goes back to it as a signal.
class ImageGradingWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ImageGradingWidget(QWidget* parent = nullptr);

    // Call once after construction; colourModel must not be null, actionSource and viewer may be.
    void connectTo(QObject* colourModel, QObject* actionSource, QObject* viewer);

    CreativeLutWidget* creativeLut() const { return m_creativeLut; }
    CdlSliders* cdlSliders() const { return m_cdlSliders; }
    CdlWheelsWidget* cdlWheels() const { return m_cdlWheels; }
    CdlFileWidget* cdlFile() const { return m_cdlFile; }
    CurveToolWidget* curveTool() const { return m_curveTool; }
    CurveSettingsWidget* curveSettings() const { return m_curveSettings; }
    LutManagerWidget* lutManager() const { return m_lutManager; }
    ContrastWidget* contrast() const { return m_contrast; }
    TovaPushButton* loadButton() const { return m_loadButton; }
    TovaPushButton* exportButton() const { return m_exportButton; }
    QLabel* lutLabel() const { return m_lutLabel; }
    AccordionTitleBar* lutManagerTitleBar() const { return m_lutManagerBar; }
    AccordionTitleBar* cdlTitleBar() const { return m_cdlBar; }
    AccordionTitleBar* curvesTitleBar() const { return m_curvesBar; }
    // Sections count from 0: creative LUT, LUT manager, CDL, curves with contrast. The result is
    // null outside 0 to 3.
    GridLayoutRowCollapser* collapser(int section) const;

signals:
    void resetToDefault();
    void resetToMeta();
    void resetCreativeLutToDefault();
    void resetCreativeLutToMeta();
    // Both CDL resets reach the CDL file widget as well as the colour model.
    void resetCdlToDefault();
    void resetCdlToMeta();
    void resetCurveAndContrastToDefault();
    void resetCurveAndContrastToMeta();
    void exportCdl(QString const& path);

public slots:
    // The numbers in these slot names are not collapser indices: 1, 4 and 5 go with collapsers 0,
    // 2 and 3.
    void resetSection1ToMeta();
    void resetSection1ToDefault();
    void resetSection4ToMeta();
    void resetSection4ToDefault();
    void resetSection5ToMeta();
    void resetSection5ToDefault();
    void onCollapserHiddenChanged(bool hidden);
    void onPanelResized();
    void onLoadCdlClicked();
    void onExportCdlClicked();
    void setQlm2Advanced(bool advanced);
    void setCdlEnabled(bool enabled);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void adjustWithParent();

    QGridLayout* m_grid;
    CreativeLutWidget* m_creativeLut;
    CdlSliders* m_cdlSliders;
    CdlWheelsWidget* m_cdlWheels;
    CdlFileWidget* m_cdlFile;
    CurveToolWidget* m_curveTool;
    CurveSettingsWidget* m_curveSettings;
    LutManagerWidget* m_lutManager;
    TovaPushButton* m_loadButton;
    TovaPushButton* m_exportButton;
    ContrastWidget* m_contrast;
    QLabel* m_lutLabel;
    // Filled in the constructor's body rather than its initialiser list, as are the title bars
    // below, which connect to the collapsers and so come after them.
    GridLayoutRowCollapser* m_collapsers[4];
    AccordionTitleBar* m_lutManagerBar;
    AccordionTitleBar* m_cdlBar;
    AccordionTitleBar* m_curvesBar;
    // True until the first show event has set the title bars; showEvent then clears it for good.
    bool m_firstShow = true;
    bool m_cdlEnabled = true;
};
