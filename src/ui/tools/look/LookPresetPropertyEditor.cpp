/*
 * Turns the parameters found in a look's XML into check boxes and writes the ticks back as enabled
 * attributes. addLooksSettings walks one look element and calls addItem for the parameters listed
 * in the tables below; a second call for another look of the same document merges into the boxes
 * already there. Four parallel lists tie a box to its element names, its parent elements and its
 * order key. The elements belong to the caller's document, and updateLookSettings, which the
 * dialog runs on accept, reaches them again through the stored parents.
 */
#include "ui/tools/look/LookPresetPropertyEditor.h"

#include "ui/widgets/TovaPlatformStyle.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include <tinyxml2.h>

namespace {

// One table row: the text shown to the user and the XML element it switches. tinyxml2 compares
// element names case-sensitively, so the spelling must match the preset file exactly.
struct EditorItem
{
    char const* caption;
    char const* element;
};

// The tables are split where the module nests parameters in a child element, and their order is
// the order of the boxes. An entry whose element is missing from the preset gets no box.
EditorItem const ModuleHead[] = {
    {"Exposure Adjust", "exposureadjust"},
    {"Bypass QLM2 Output Transform", "bypassqlm2outputtransform"},
    {"Highlight Roll-Off", "highlightrolloff"},
    {"Output Tone Map", "outputtonemap"},
    {"3D LUT", "creative3dlut"},
    {"3D LUT Enable", "creative3dlutenabled"},
    {"CDL Enable", "cdlenabled"},
};

// These sit under cdl/ColorCorrection/SOPNode, not directly under the module.
EditorItem const CdlSop[] = {
    {"CDL Slope", "Slope"},
    {"CDL Offset", "Offset"},
    {"CDL Power", "Power"},
};

// The lower-case saturation here and the Saturation of the CDL node differ in case, so they keep
// separate boxes.
EditorItem const ModuleMiddle[] = {
    {"Kelvin", "kelvin"},
    {"Tint", "tint"},
    {"ISO", "iso"},
    {"Contrast", "contrast"},
    {"Denoise", "denoise"},
    {"Curve: Luma", "lumacurve"},
    {"Curve: Red", "redcurve"},
    {"Curve: Green", "greencurve"},
    {"Curve: Blue", "bluecurve"},
    {"Legacy: Color Space", "colorspace"},
    {"Legacy: Gamma Curve", "gammaspace"},
    {"Legacy: Quarn Control", "quarn"},
    {"Legacy: Shadow", "shadow"},
    {"Legacy: HLQ", "hlq"},
    {"Legacy: Saturation", "saturation"},
    {"Legacy: Brightness", "brightness"},
    {"Legacy: Exposure", "exposurecompensation"},
};

// Children of the module's gain element, which gets no box itself; the gain entry in LiftGammaGain
// is a different element.
EditorItem const Gain[] = {
    {"Legacy: Red Gain", "red"},
    {"Legacy: Green Gain", "green"},
    {"Legacy: Blue Gain", "blue"},
};

EditorItem const ModuleTail[] = {
    {"Legacy: Sharpness", "sharpness"},
    {"Legacy: Detail", "detail"},
};

EditorItem const LiftGammaGain[] = {
    {"Legacy: LGG: Lift", "lift"},
    {"Legacy: LGG: Gamma", "gamma"},
    {"Legacy: LGG: Gain", "gain"},
};

// addItem tests for the same "true", and a different attribute value leaves the box unticked.
char const* textOf(bool checked)
{
    return checked ? "true" : "false";
}

} // namespace

LookPresetPropertyEditor::LookPresetPropertyEditor(QWidget* parent)
    : QWidget(parent), m_frame(new QFrame), m_scroll(new QScrollArea)
{
    auto* const frameLayout = new QVBoxLayout(m_frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->setSpacing(0);

    TovaPushButton* const all = TovaWidgetFactory::newPushButton(QStringLiteral("Select All"));
    TovaPushButton* const none = TovaWidgetFactory::newPushButton(QStringLiteral("Select None"));
    all->setFixedSize(90, 28);
    none->setFixedSize(90, 28);
    auto* const buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(all);
    buttons->addWidget(none);
    buttons->addStretch();

    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of the frame, whose layout has to be in place before this
    // call for the contents to show.
    m_scroll->setWidget(m_frame);

    auto* const layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_scroll);

    // Naming the overload without an argument keeps the button's own checked flag from reaching
    // checkAll(bool).
    connect(all, SIGNAL(clicked()), this, SLOT(checkAll()));
    connect(none, SIGNAL(clicked()), this, SLOT(checkNone()));
}

// Adds boxes for the first module named K7QIPS. A null look, or one without lookmodules or without
// that module, adds nothing.
void LookPresetPropertyEditor::addLooksSettings(tinyxml2::XMLElement* look)
{
    if (!look)
        return;
    tinyxml2::XMLElement* const modules = look->FirstChildElement("lookmodules");
    if (!modules)
        return;
    tinyxml2::XMLElement* module = modules->FirstChildElement("module");
    while (module) {
        char const* const name = module->Attribute("name");
        if (name && qstrcmp(name, "K7QIPS") == 0)
            break;
        module = module->NextSiblingElement();
    }
    if (!module)
        return;

    // Taking the table as auto const& keeps it an array, so the range loop knows its length.
    auto addAll = [this](auto const& items, tinyxml2::XMLElement& parent) {
        for (EditorItem const& item : items)
            addItem(QString::fromLatin1(item.element), QString::fromLatin1(item.caption), parent, QString());
    };
    addAll(ModuleHead, *module);
    if (tinyxml2::XMLElement* const cdl = module->FirstChildElement("cdl")) {
        if (tinyxml2::XMLElement* const correction = cdl->FirstChildElement("ColorCorrection")) {
            if (tinyxml2::XMLElement* const sop = correction->FirstChildElement("SOPNode"))
                addAll(CdlSop, *sop);
            if (tinyxml2::XMLElement* const sat = correction->FirstChildElement("SATNode"))
                addItem(QStringLiteral("Saturation"), QStringLiteral("CDL Saturation"), *sat, QString());
        }
    }
    addAll(ModuleMiddle, *module);
    if (tinyxml2::XMLElement* const gain = module->FirstChildElement("gain"))
        addAll(Gain, *gain);
    addAll(ModuleTail, *module);
    if (tinyxml2::XMLElement* const lgg = module->FirstChildElement("liftgammagain"))
        addAll(LiftGammaGain, *lgg);

    // By default a scroll area leaves its widget's size alone, so the frame must be grown to fit
    // the boxes just added.
    m_frame->adjustSize();
    adjustSize();
}

void LookPresetPropertyEditor::addItem(QString const& name, QString const& caption,
                                       tinyxml2::XMLElement& parent, QString const& orderKey)
{
    addItem(QStringList{name}, caption, parent, orderKey);
}

// The first name alone decides whether there is a box; further names are switched along with it in
// updateLookSettings.
void LookPresetPropertyEditor::addItem(QStringList const& names, QString const& caption,
                                       tinyxml2::XMLElement& parent, QString const& orderKey)
{
    if (names.isEmpty())
        return;
    QByteArray const first = names.first().toUtf8();
    tinyxml2::XMLElement* const child = parent.FirstChildElement(first.constData());
    if (!child)
        return;
    QCheckBox* box = nullptr;
    // The list of names is the key, whatever the parent. If kelvin occurs in both looks2 and
    // looks, the second call finds the first box, adds its own parent and sets the tick from its
    // own element; on accept both elements get that one state.
    int const existing = m_names.indexOf(names);
    if (existing >= 0) {
        box = m_boxes[existing];
        box->setText(caption);
        m_parents[existing].append(&parent);
        m_orderKeys[existing] = orderKey;
    } else {
        box = new QCheckBox(caption);
        if (QStyle* const style = TovaPlatformStyle::get())
            box->setStyle(style);
        m_frame->layout()->addWidget(box);
        // The four lists grow together so that one index serves them; adding to one alone would
        // pair boxes with the wrong elements.
        m_boxes.append(box);
        m_names.append(names);
        m_parents.append({&parent});
        m_orderKeys.append(orderKey);
    }
    if (char const* const enabled = child->Attribute("enabled")) {
        box->setChecked(qstrcmp(enabled, "true") == 0);
    } else {
        // The preset applies a parameter without the attribute, so it shows and is stored as enabled.
        box->setChecked(true);
        child->SetAttribute("enabled", "true");
    }
}

// Changes the document in memory and leaves saving to the caller. An empty order key switches the
// children by name, skipping names a parent lacks.
void LookPresetPropertyEditor::updateLookSettings()
{
    for (int i = 0; i < m_boxes.size(); ++i) {
        char const* const state = textOf(m_boxes[i]->isChecked());
        if (m_orderKeys[i].isEmpty()) {
            for (QString const& name : m_names[i]) {
                QByteArray const utf8 = name.toUtf8();
                for (tinyxml2::XMLElement* parent : m_parents[i])
                    if (tinyxml2::XMLElement* child = parent->FirstChildElement(utf8.constData()))
                        child->SetAttribute("enabled", state);
            }
            continue;
        }
        // With an order key the element names play no part: the first child of each parent whose
        // order attribute equals the key is switched.
        QByteArray const key = m_orderKeys[i].toUtf8();
        for (tinyxml2::XMLElement* parent : m_parents[i]) {
            for (auto* child = parent->FirstChildElement(); child; child = child->NextSiblingElement()) {
                char const* const order = child->Attribute("order");
                if (order && key == order) {
                    child->SetAttribute("enabled", state);
                    break;
                }
            }
        }
    }
}

void LookPresetPropertyEditor::checkAll()
{
    checkAll(true);
}

void LookPresetPropertyEditor::checkNone()
{
    checkAll(false);
}

// Changes the boxes alone; the XML follows in updateLookSettings.
void LookPresetPropertyEditor::checkAll(bool checked)
{
    for (QCheckBox* box : m_boxes)
        box->setChecked(checked);
}

LookPresetPropertyEditorDialog::LookPresetPropertyEditorDialog(QWidget* parent)
    : QDialog(parent), m_editor(new LookPresetPropertyEditor)
{
    setWindowTitle(QStringLiteral("Select Look Parameters to Apply"));
    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 10);
    layout->addWidget(m_editor);
    layout->addWidget(TovaWidgetFactory::newOkCancelConnectedButtonBox(this));
    resize(300, 573);
}

void LookPresetPropertyEditorDialog::addLooksSettings(tinyxml2::XMLElement* look)
{
    m_editor->addLooksSettings(look);
}

// The ticks have to be in the document before the dialog closes, because the caller saves it once
// exec returns Accepted.
void LookPresetPropertyEditorDialog::accept()
{
    m_editor->updateLookSettings();
    QDialog::accept();
}
