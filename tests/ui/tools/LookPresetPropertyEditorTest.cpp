/*
 * Feeds small look documents to the look parameter editor and compares its check boxes and the
 * "enabled" attributes it writes. A test parses its looks into the fixture's document, passes the
 * look elements to the dialog or the bare editor, and then reads the attributes back from those
 * same elements. The elements belong to that document, so they are good until it is parsed again.
 */
#include "ui/tools/look/LookPresetPropertyEditor.h"
#include "ui/tools/LookToolsTestSupport.h"

#include <QCheckBox>

#include <tinyxml2.h>

using namespace looktools;

namespace {

// One look of a preset: kelvin without the attribute, tint switched off, a gain and, when asked, a CDL.
QByteArray presetLook(bool withCdl, char const* id = "a")
{
    QByteArray const cdl = withCdl ? "<cdl><ColorCorrection><SOPNode><Slope/><Offset/><Power/></SOPNode>"
                                     "<SATNode><Saturation/></SATNode></ColorCorrection></cdl>"
                                   : "";
    // The first module is a decoy with a kelvin of its own; a box or attribute taken from it would
    // show up in the checks. Red, green and blue carry no "enabled" attribute, like kelvin.
    return QByteArray("<look id=\"") + id +
           "\"><lookmodules><module name=\"Other\"><kelvin/></module><module name=\"K7QIPS\">"
           "<kelvin type=\"float\" value=\"5600\"/><tint type=\"float\" value=\"0\" enabled=\"false\"/>" +
           cdl + "<gain><red/><green/><blue/></gain></module></lookmodules></look>";
}

// Text and tick state go into one string in the editor's order, so a single comparison covers
// wording, order and state.
QStringList captions(LookPresetPropertyEditor const& editor)
{
    QStringList texts;
    for (QCheckBox* box : editor.checkBoxes())
        texts << box->text() + (box->isChecked() ? QStringLiteral("=on") : QStringLiteral("=off"));
    return texts;
}

// Reads from the second module, past the decoy, and looks at its direct children. A missing
// element and a missing attribute both give null, which EXPECT_STREQ tells apart from "true" and
// "false".
char const* enabledOf(tinyxml2::XMLElement* look, char const* name)
{
    tinyxml2::XMLElement* module = look->FirstChildElement("lookmodules")->FirstChildElement("module");
    module = module->NextSiblingElement("module");
    tinyxml2::XMLElement* const element = module->FirstChildElement(name);
    return element ? element->Attribute("enabled") : nullptr;
}

class LookPresetPropertyEditorTest : public LookToolsTest
{
protected:
    tinyxml2::XMLElement* parse(QByteArray const& looks)
    {
        QByteArray const text = "<sidecar><looks>" + looks + "</looks></sidecar>";
        // Parsing clears the document first, so elements returned by an earlier call are gone
        // afterwards. Looks needed together have to come in one call.
        EXPECT_EQ(m_document.Parse(text.constData(), size_t(text.size())), tinyxml2::XML_SUCCESS);
        return m_document.FirstChildElement("sidecar")->FirstChildElement("looks")->FirstChildElement("look");
    }
    tinyxml2::XMLDocument m_document;
};

} // namespace

TEST_F(LookPresetPropertyEditorTest, BoxesFollowTheAttributesAndMissingOnesAreMarkedAtOnce)
{
    tinyxml2::XMLElement* const look = parse(presetLook(false));
    LookPresetPropertyEditorDialog dialog;
    dialog.addLooksSettings(look);
    // Only the image-processing module counts; absent parameters and the CDL get no box.
    EXPECT_EQ(captions(*dialog.editor()), (QStringList{"Kelvin=on", "Tint=off", "Legacy: Red Gain=on",
                                                       "Legacy: Green Gain=on", "Legacy: Blue Gain=on"}));
    // presetLook gives kelvin no attribute, so this "true" was written by addLooksSettings, before
    // any button of the dialog.
    EXPECT_STREQ(enabledOf(look, "kelvin"), "true");

    // Cancel keeps what the display wrote.
    dialog.reject();
    EXPECT_STREQ(enabledOf(look, "kelvin"), "true");
    EXPECT_STREQ(enabledOf(look, "tint"), "false");

    dialog.editor()->checkAll();
    dialog.accept();
    EXPECT_STREQ(enabledOf(look, "tint"), "true");
    // The same dialog is accepted a second time: it has to write the boxes as they stand now, not
    // as they were at the first accept.
    dialog.editor()->checkNone();
    dialog.accept();
    EXPECT_STREQ(enabledOf(look, "kelvin"), "false");
    EXPECT_STREQ(look->FirstChildElement("lookmodules")
                     ->LastChildElement("module")
                     ->FirstChildElement("gain")
                     ->FirstChildElement("blue")
                     ->Attribute("enabled"),
                 "false");
}

TEST_F(LookPresetPropertyEditorTest, BothLookListsShareOneBoxThatWritesEachCopy)
{
    tinyxml2::XMLElement* const first = parse(presetLook(true, "a") + presetLook(true, "b"));
    tinyxml2::XMLElement* const second = first->NextSiblingElement("look");
    LookPresetPropertyEditorDialog dialog;
    dialog.addLooksSettings(first);
    dialog.addLooksSettings(second);
    // Two looks of nine parameters give nine boxes, not eighteen.
    EXPECT_EQ(
        captions(*dialog.editor()),
        (QStringList{"CDL Slope=on", "CDL Offset=on", "CDL Power=on", "CDL Saturation=on", "Kelvin=on",
                     "Tint=off", "Legacy: Red Gain=on", "Legacy: Green Gain=on", "Legacy: Blue Gain=on"}));
    // Boxes 0 to 3 are the CDL ones, so 4 is Kelvin.
    dialog.editor()->checkBoxes().at(4)->setChecked(false);
    dialog.accept();
    EXPECT_STREQ(enabledOf(first, "kelvin"), "false");
    EXPECT_STREQ(enabledOf(second, "kelvin"), "false");
    tinyxml2::XMLElement* const slope = second->FirstChildElement("lookmodules")
                                            ->LastChildElement("module")
                                            ->FirstChildElement("cdl")
                                            ->FirstChildElement("ColorCorrection")
                                            ->FirstChildElement("SOPNode")
                                            ->FirstChildElement("Slope");
    // Unticking Kelvin leaves the other parameters of the second look switched on.
    EXPECT_STREQ(slope->Attribute("enabled"), "true");
}

TEST_F(LookPresetPropertyEditorTest, LookWithoutTheModuleShowsNothing)
{
    // The module name differs from the expected one in case alone, so the match has to be
    // case-sensitive.
    tinyxml2::XMLElement* const look =
        parse("<look><lookmodules><module name=\"k7qips\"><kelvin/></module></lookmodules></look>");
    LookPresetPropertyEditor editor;
    editor.addLooksSettings(look);
    // A null look is accepted and adds no box.
    editor.addLooksSettings(nullptr);
    EXPECT_TRUE(editor.checkBoxes().isEmpty());
}
