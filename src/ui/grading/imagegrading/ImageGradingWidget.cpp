/*
 * Lays out the grading sections in one grid, gives each a row collapser and wires the tools to
 * each other, to a colour model and, if present, to an action source and a viewer. The constructor
 * connects what lies inside; connectTo must follow to bring in the outside objects. Values then
 * arrive by the model's signals, while edits go out from the tools, and resets and exports from
 * this widget. Folding a section ends in adjustWithParent, which refits this widget and its
 * parent.
 */
#include "ui/grading/imagegrading/ImageGradingWidget.h"

#include "ui/grading/curves/CurveSettingsWidget.h"
#include "ui/grading/curves/CurveToolWidget.h"
#include "ui/grading/imagegrading/ContrastWidget.h"
#include "ui/grading/imagegrading/CreativeLutWidget.h"
#include "ui/grading/imagegrading/ImageGradingHeaders.h"
#include "ui/lut/CdlFileWidget.h"
#include "ui/lut/CdlSliders.h"
#include "ui/lut/CdlWheels.h"
#include "ui/lut/LutManagerWidget.h"
#include "ui/widgets/AccordionPanel.h"
#include "ui/widgets/GridLayoutRowCollapser.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaResetButtons.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>

namespace {

QString const ImageGradingCdlFilter = QStringLiteral("CDL Files (*.cdl);;All Files (*.*)");

// A reset row in a container without margins, to sit in a grid cell or a title bar's corner.
QWidget* imageGradingHolder(QHBoxLayout* row)
{
    auto* const holder = new QWidget;
    row->setContentsMargins(0, 0, 0, 0);
    holder->setLayout(row);
    holder->setContentsMargins(0, 0, 0, 0);
    return holder;
}

} // namespace

// The tools made here without a parent are adopted when they are added to the grid.
ImageGradingWidget::ImageGradingWidget(QWidget* parent)
    : QWidget(parent), m_grid(new QGridLayout(this)), m_creativeLut(new CreativeLutWidget(this)),
      m_cdlSliders(new CdlSliders), m_cdlWheels(new CdlWheelsWidget), m_cdlFile(new CdlFileWidget(true)),
      m_curveTool(new CurveToolWidget), m_curveSettings(new CurveSettingsWidget),
      m_lutManager(new LutManagerWidget), m_loadButton(TovaWidgetFactory::newPushButton(tr("Load"))),
      m_exportButton(TovaWidgetFactory::newPushButton(tr("Export"))), m_contrast(new ContrastWidget),
      m_lutLabel(new QLabel(tr("3D LUT")))
{
    m_grid->setHorizontalSpacing(0);
    m_grid->setVerticalSpacing(0);
    m_grid->setContentsMargins(0, 10, 0, 0);
    // The layout holds the widget at its size hint, so rows that are hidden or shown change the
    // panel's size instead of stretching the remaining rows.
    m_grid->setSizeConstraint(QLayout::SetFixedSize);
    m_curveSettings->connectTo(m_curveTool, m_curveTool->getCurveWidget());
    // No padding above and below: the title bar's height leaves the text just its line.
    QString const buttonStyle = QStringLiteral("border: 1px solid rgb(60, 60, 60); padding: 0px 1px");
    m_loadButton->setStyleSheet(buttonStyle);
    m_exportButton->setStyleSheet(buttonStyle);

    // Taken by reference, so that the loop fills the array itself. It has to run before the title
    // bars and the fold button are made, since they connect to these collapsers.
    for (GridLayoutRowCollapser*& collapser : m_collapsers) {
        collapser = new GridLayoutRowCollapser(m_grid, this, this, 0);
        connect(collapser, SIGNAL(hiddenChanged(bool)), this, SLOT(onCollapserHiddenChanged(bool)));
    }

    // The SLOT() strings send the clicks through the resetSection slots below, whereas
    // ContrastWidget passes SIGNAL() strings and so has its own signals emitted directly.
    QWidget* const section1Reset = imageGradingHolder(TovaResetButtons::createSeparatorLayout(
        this, SLOT(resetSection1ToMeta()), SLOT(resetSection1ToDefault()), 280));
    QHBoxLayout* const section4Row = TovaResetButtons::createTitleBarLayout(this, SLOT(resetSection4ToMeta()),
                                                                            SLOT(resetSection4ToDefault()));
    // Each position counts the items already put in, so the row ends as Load, 5 pixels, Export, 5
    // pixels and then the reset buttons.
    section4Row->insertWidget(0, m_loadButton);
    section4Row->insertSpacing(1, 5);
    section4Row->insertWidget(2, m_exportButton);
    section4Row->insertSpacing(3, 5);
    QWidget* const section4Reset = imageGradingHolder(section4Row);
    QWidget* const section5Reset = imageGradingHolder(TovaResetButtons::createTitleBarLayout(
        this, SLOT(resetSection5ToMeta()), SLOT(resetSection5ToDefault())));

    m_lutManagerBar = new AccordionTitleBar;
    m_lutManagerBar->setTitleText(tr("3D LUT Manager"));
    m_lutManagerBar->setCollapseButtonDarker();
    m_lutManagerBar->setChecked(false);
    connect(m_lutManagerBar, SIGNAL(toggled(bool)), m_collapsers[1], SLOT(collapse(bool)));
    m_lutManagerBar->setInferiorMargin(25);
    m_cdlBar = ImageGradingHeaders::newTitleBar(m_collapsers[2], QStringLiteral("CDL"), section4Reset);
    m_curvesBar = ImageGradingHeaders::newTitleBar(m_collapsers[3], tr("Curves & Contrast"), section5Reset);

    auto* const indent = new QWidget;
    indent->setFixedWidth(25);
    // This empty widget holds column 0 at a width of 25, which indents the content in columns 1 to
    // 3, while the title bars span from column 0.
    m_grid->addWidget(indent, 0, 0);
    m_grid->addWidget(m_lutLabel, 1, 2, Qt::AlignLeft);
    m_grid->addWidget(ImageGradingHeaders::newCollapseButton(m_collapsers[0]), 2, 1);
    m_grid->addWidget(section1Reset, 2, 2, Qt::AlignLeft);
    m_grid->addWidget(m_creativeLut, 3, 2);
    m_grid->addWidget(m_lutManagerBar, 4, 0, 1, 4);
    m_grid->addWidget(m_lutManager, 5, 0, 1, 4);
    m_grid->addWidget(m_cdlBar, 6, 0, 1, 4);
    m_grid->addWidget(m_cdlFile, 7, 1, 1, 3, Qt::AlignLeft);
    m_grid->addWidget(m_cdlWheels, 8, 1, 1, 3);
    m_grid->addWidget(m_cdlSliders, 9, 1, 1, 3);
    m_grid->addWidget(m_curvesBar, 10, 0, 1, 4);
    m_grid->addWidget(new QLabel(tr("Contrast")), 11, 2, Qt::AlignLeft);
    m_grid->addWidget(m_contrast, 12, 1, 1, 3, Qt::AlignLeft);
    m_grid->addWidget(m_curveTool, 13, 1, 1, 3);
    m_grid->addWidget(m_curveSettings, 14, 1, 1, 3);
    // A collapser handles just the rows named here, so these numbers must follow the addWidget
    // calls above. Rows 2, 4, 6 and 10, which hold the fold button and the title bars, are left
    // out, or a folded section would hide the means to open it again.
    m_collapsers[0]->trackRow(3);
    m_collapsers[1]->trackRow(5);
    for (int row = 7; row <= 9; ++row)
        m_collapsers[2]->trackRow(row);
    for (int row = 11; row <= 14; ++row)
        m_collapsers[3]->trackRow(row);

    // Both CDL resets tell the file widget too. These connections are made before connectTo adds
    // the colour model's, and Qt runs direct connections in the order they were made, so the file
    // widget hears first.
    connect(this, SIGNAL(resetCdlToMeta()), m_cdlFile, SLOT(onResetCDL()));
    connect(this, SIGNAL(resetCdlToDefault()), m_cdlFile, SLOT(onResetCDL()));
    // A newly set creative LUT, even an empty one, is passed on to the LUT manager; an unreadable
    // one is not, as showUnreadableLut emits nothing.
    connect(m_creativeLut, SIGNAL(creativeLutSet()), m_lutManager, SLOT(onCreativeLutManagerChecksReset()));
    connect(m_loadButton, SIGNAL(clicked()), this, SLOT(onLoadCdlClicked()));
    connect(m_exportButton, SIGNAL(clicked()), this, SLOT(onExportCdlClicked()));
}

GridLayoutRowCollapser* ImageGradingWidget::collapser(int section) const
{
    // Callers must be ready for null: an index outside 0 to 3, such as 4, gives nullptr.
    return section >= 0 && section < 4 ? m_collapsers[section] : nullptr;
}

// The colour model is required; the other two may be null and are then left out. Call this once
// for a set of objects, as a second call would double the connections made here and run their
// slots twice. The names are matched at run time: a misspelt one compiles, and Qt just prints a
// warning.
void ImageGradingWidget::connectTo(QObject* colourModel, QObject* actionSource, QObject* viewer)
{
    m_creativeLut->connectTo(colourModel);
    m_cdlSliders->connectTo(colourModel, m_cdlWheels);
    m_cdlWheels->connectTo(colourModel);
    m_cdlWheels->connectTo(m_cdlSliders->getBiasSliders());
    m_cdlFile->connectTo(colourModel, m_cdlSliders, m_cdlWheels);
    m_lutManager->connectTo(colourModel);
    m_contrast->connectTo(colourModel);

    connect(this, SIGNAL(resetToDefault()), colourModel, SLOT(resetImageGradingToDefault()));
    connect(this, SIGNAL(resetToMeta()), colourModel, SLOT(resetImageGradingToMeta()));
    connect(this, SIGNAL(resetCreativeLutToDefault()), colourModel, SLOT(resetCreativeLutToDefault()));
    connect(this, SIGNAL(resetCreativeLutToMeta()), colourModel, SLOT(resetCreativeLutToMeta()));
    connect(this, SIGNAL(resetCdlToDefault()), colourModel, SLOT(resetCdlToDefault()));
    connect(this, SIGNAL(resetCdlToMeta()), colourModel, SLOT(resetCdlToMeta()));
    connect(this, SIGNAL(exportCdl(QString)), colourModel, SLOT(exportCdl(QString)));
    if (actionSource) {
        connect(actionSource, SIGNAL(plxActionEventOccurred(PLXActionEvent*)), m_curveTool,
                SLOT(plxActionEventOccurred(PLXActionEvent*)));
        connect(actionSource, SIGNAL(plxActionEventOccurred(PLXActionEvent*)), m_cdlWheels,
                SLOT(plxActionEventOccurred(PLXActionEvent*)));
    }
    if (viewer) {
        connect(viewer, SIGNAL(sigDisplayChangedCC(Clipptr_t)), m_lutManager, SLOT(setClip(Clipptr_t)));
        connect(viewer, SIGNAL(sigCreativeLutRead(QString)), m_creativeLut, SLOT(setCreativeLut(QString)));
        connect(viewer, SIGNAL(sigCreativeLutUnreadable(QString)), m_creativeLut,
                SLOT(showUnreadableLut(QString)));
    }
    connect(m_curveTool, SIGNAL(curveChanged(ClipLookTypes::CurveType, QVector<QPointF>)), colourModel,
            SLOT(curveChanged(ClipLookTypes::CurveType, QVector<QPointF>)));
    connect(m_curveTool,
            SIGNAL(curveDelta(QString, ClipLookTypes::CurveType, QVector<QPointF>, QVector<QPointF>)),
            colourModel,
            SLOT(onCurveDelta(QString, ClipLookTypes::CurveType, QVector<QPointF>, QVector<QPointF>)));
    connect(m_curveTool,
            SIGNAL(curveFamilyDelta(QString, ClipLookTypes::CurveFamily, ClipLookTypes::CurveFamily)),
            colourModel,
            SLOT(onCurveFamilyDelta(QString, ClipLookTypes::CurveFamily, ClipLookTypes::CurveFamily)));
    connect(this, SIGNAL(resetCurveAndContrastToMeta()), colourModel, SLOT(resetCurveAndContrastToMeta()));
    connect(this, SIGNAL(resetCurveAndContrastToDefault()), colourModel,
            SLOT(resetCurveAndContrastToDefault()));
    // Joined signal to signal, so an edit in the curve tool makes the colour model itself announce
    // the start and end of a correction.
    connect(m_curveTool, SIGNAL(editingStarted()), colourModel, SIGNAL(colorCorrectionStarted()));
    connect(m_curveTool, SIGNAL(editingFinished()), colourModel, SIGNAL(colorCorrectionFinished()));
    for (char const* kind : {"OutputToMeta", "InputToMeta", "ToMeta", "ToDefault"}) {
        for (char const* zone : {"Highlights", "Lights", "Midtones", "Darks", "Shadows"}) {
            // Builds 20 names from four kinds and five zones, for example
            // resetHighlightsOutputToMeta(ClipLookTypes::CurveType).
            QByteArray const name = QByteArray("reset") + zone + kind + "(ClipLookTypes::CurveType)";
            // The leading 2 and 1 are what Qt's SIGNAL() and SLOT() macros put before a signature;
            // without them connect() rejects the string.
            connect(m_curveTool, ("2" + name).constData(), colourModel, ("1" + name).constData());
        }
    }
    connect(colourModel, SIGNAL(setCurve(const float*)), m_curveTool, SLOT(setCurve(const float*)));
    connect(colourModel, SIGNAL(setCurve(ClipLookTypes::CurveType, const float*)), m_curveTool,
            SLOT(setCurve(ClipLookTypes::CurveType, const float*)));
    connect(colourModel, SIGNAL(setCurve(ClipLookTypes::CurveType, QVector<QPointF>)), m_curveTool,
            SLOT(setCurve(ClipLookTypes::CurveType, QVector<QPointF>)));
    connect(colourModel, SIGNAL(setQlm2Advanced(bool)), this, SLOT(setQlm2Advanced(bool)));
    connect(colourModel, SIGNAL(setCdlEnabled(bool)), this, SLOT(setCdlEnabled(bool)));
}

void ImageGradingWidget::resetSection1ToMeta()
{
    emit resetCreativeLutToMeta();
}

void ImageGradingWidget::resetSection1ToDefault()
{
    emit resetCreativeLutToDefault();
}

// One emit serves two receivers, m_cdlFile and the colour model.
void ImageGradingWidget::resetSection4ToMeta()
{
    emit resetCdlToMeta();
}

void ImageGradingWidget::resetSection4ToDefault()
{
    emit resetCdlToDefault();
}

void ImageGradingWidget::resetSection5ToMeta()
{
    emit resetCurveAndContrastToMeta();
}

void ImageGradingWidget::resetSection5ToDefault()
{
    emit resetCurveAndContrastToDefault();
}

// Refits this widget before the parent, which measures its children; without a parent this widget
// is refitted alone.
void ImageGradingWidget::adjustWithParent()
{
    adjustSize();
    if (QWidget* p = parentWidget())
        p->adjustSize();
}

void ImageGradingWidget::onCollapserHiddenChanged(bool)
{
    adjustWithParent();
}

void ImageGradingWidget::onPanelResized()
{
    adjustWithParent();
}

void ImageGradingWidget::onLoadCdlClicked()
{
    QString const path = TovaWidgetFactory::getOpenFileName(this, QStringLiteral("Load CDL"), QString(),
                                                            ImageGradingCdlFilter);
    if (!path.isEmpty())
        m_cdlFile->loadCdlFile(path);
}

// Writes no file itself: the path goes out as exportCdl for the colour model. The names "look" and
// "look." both become look.cdl, while look.v2 already has the suffix v2 and stays as typed.
void ImageGradingWidget::onExportCdlClicked()
{
    QString path = TovaWidgetFactory::getSaveFileName(this, QStringLiteral("Export CDL"), QString(),
                                                      ImageGradingCdlFilter);
    if (path.isEmpty())
        return;
    // A name typed without an extension would give a file that no CDL reader, ours included, accepts.
    if (QFileInfo(path).suffix().isEmpty())
        path = (path.endsWith(QLatin1Char('.')) ? path.chopped(1) : path) + QStringLiteral(".cdl");
    emit exportCdl(path);
}

void ImageGradingWidget::setQlm2Advanced(bool)
{
    m_lutLabel->setText(tr("3D LUT"));
}

void ImageGradingWidget::setCdlEnabled(bool enabled)
{
    m_cdlEnabled = enabled;
    m_loadButton->setEnabled(enabled);
    // The file widget is set just when its state differs; the other widgets simply take the same
    // state again.
    if (m_cdlFile->getCdlEnabled() != enabled)
        m_cdlFile->setCdlEnabled(enabled);
    m_cdlSliders->setEnabled(enabled);
    m_cdlWheels->setEnabled(enabled);
}

void ImageGradingWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events come again whenever the panel is hidden and shown; the flag keeps the later ones
    // from undoing the folding the user chose.
    if (!m_firstShow)
        return;
    // The toggled signals of these bars are wired to collapsers 1 to 3. The first collapser has a
    // plain fold button and is not touched here.
    for (AccordionTitleBar* bar : {m_lutManagerBar, m_cdlBar, m_curvesBar})
        bar->setChecked(true);
    adjustSize();
    m_lutManagerBar->updateGeometry();
    m_cdlBar->adjustSize();
    m_curvesBar->adjustSize();
    m_firstShow = false;
}
