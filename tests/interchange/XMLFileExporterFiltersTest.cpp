/*
 * Checks the three framing filters that XMLFileExporter::createFilterNode builds, as bare DOM
 * nodes and without saving a document. The tests that vary a flip, rotation or crop put it on
 * fresh ClipFramingSettings, ask for one filter type and read the parameters back by id. Child
 * names are compared as ordered lists and texts as exact strings, so moving, adding or renaming an
 * element in the exporter fails here even when the values stay right. The tests work from tables
 * of rows, and a new case is normally just a new row.
 */
#include "decode/ClipFramingSettings.h"
#include "interchange/XMLFileExporter.h"

#include "ExportTestSupport.h"

#include <QDomDocument>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

using fileexport::XMLFileExporter;
using namespace pellix::test;

namespace {

typedef boost::shared_ptr<ClipFramingSettings> FramingPtr;

FramingPtr framing()
{
    // Each call makes new settings, so a flip, angle or crop set for one row cannot carry over to
    // the next.
    return boost::make_shared<ClipFramingSettings>();
}

// Walks the parameters under the filter's effect until the parameterid matches. An id that is not
// there gives a null element; chosenValue reads that as empty text, so a missing parameter fails
// its comparison instead of crashing.
QDomElement parameterOf(QDomElement const& filter, QString const& id)
{
    const QDomElement effect = filter.firstChildElement(QStringLiteral("effect"));
    for (QDomElement p = effect.firstChildElement(QStringLiteral("parameter")); !p.isNull();
         p = p.nextSiblingElement(QStringLiteral("parameter"))) {
        if (textOf(p, QStringLiteral("parameterid")) == id)
            return p;
    }
    return QDomElement();
}

// The chosen value of a list parameter: the "value" that follows its "valuelist".
QString chosenValue(QDomElement const& parameter)
{
    // Looks at direct children only. The values of the list entries sit deeper, inside valuelist
    // and valueentry, and so can't be picked up by mistake.
    return parameter.lastChildElement(QStringLiteral("value")).text();
}

TEST(XMLFileExporterFiltersTest, EveryFilterCarriesEnabledStartEndAndItsEffectEvenWhenDisabled)
{
    QDomDocument doc;
    const QStringList head = {"enabled", "start", "end", "effect"};
    for (auto type : {XMLFileExporter::Flop, XMLFileExporter::Rotation, XMLFileExporter::Crop}) {
        for (bool enabled : {false, true}) {
            SCOPED_TRACE(testing::Message() << "type " << type << " enabled " << enabled);
            const QDomElement filter = XMLFileExporter::createFilterNode(doc, framing(), type, enabled);
            EXPECT_EQ(filter.tagName(), "filter");
            EXPECT_EQ(childNames(filter), head);
            EXPECT_EQ(textOf(filter, "enabled"), enabled ? "TRUE" : "FALSE");
            EXPECT_EQ(textOf(filter, "start"), "-1");
            EXPECT_EQ(textOf(filter, "end"), "-1");
            // The node is made by the document but not attached to it: whoever calls
            // createFilterNode has to append it.
            EXPECT_TRUE(filter.parentNode().isNull());
        }
    }
}

TEST(XMLFileExporterFiltersTest, EffectsHaveTheirNamesCategoriesAndParametersInOrder)
{
    QDomDocument doc;
    struct Row
    {
        XMLFileExporter::FilterType type;
        QStringList head; // name, effectid, effectcategory, effecttype, mediatype
        QStringList parameters;
    };
    const Row rows[] = {
        {XMLFileExporter::Flop, {"Flop", "Flop", "Perspective", "filter", "video"}, {"flop"}},
        {XMLFileExporter::Rotation,
         {"Rotate", "Rotate", "Perspective", "filter", "video"},
         {"rotateframe", "filterquality"}},
        {XMLFileExporter::Crop,
         {"Crop", "crop", "motion", "motion", "video"},
         {"left", "top", "right", "bottom"}},
    };
    for (Row const& row : rows) {
        // The filter itself is a temporary here. The effect stays usable because a QDomElement is
        // a counted handle that keeps its own node alive.
        const QDomElement effect =
            XMLFileExporter::createFilterNode(doc, framing(), row.type, true).firstChildElement("effect");
        QStringList head;
        for (char const* name : {"name", "effectid", "effectcategory", "effecttype", "mediatype"})
            head.append(textOf(effect, name));
        EXPECT_EQ(head, row.head);
        QStringList ids;
        for (QDomElement p = effect.firstChildElement("parameter"); !p.isNull();
             p = p.nextSiblingElement("parameter"))
            ids.append(textOf(p, "parameterid"));
        EXPECT_EQ(ids, row.parameters);
    }
}

TEST(XMLFileExporterFiltersTest, FlipsChooseTheFlopValueAndEveryListNamesAllThreeEntries)
{
    QDomDocument doc;
    struct Row
    {
        bool horizontal, vertical;
        QString value;
    };
    // No flip at all still gives 1, the same as a horizontal flip. The chosen value alone
    // therefore can't tell an unflipped clip; that is left to the filter's enabled element.
    const Row rows[] = {{true, false, "1"}, {false, true, "2"}, {true, true, "3"}, {false, false, "1"}};
    for (Row const& row : rows) {
        const FramingPtr f = framing();
        f->setFlipHorizontally(row.horizontal);
        f->setFlipVertically(row.vertical);
        const QDomElement p =
            parameterOf(XMLFileExporter::createFilterNode(doc, f, XMLFileExporter::Flop, true), "flop");
        EXPECT_EQ(childNames(p),
                  QStringList({"parameterid", "name", "valuemin", "valuemax", "valuelist", "value"}));
        EXPECT_EQ(textOf(p, "name"), "Flop");
        EXPECT_EQ(chosenValue(p), row.value);
        QStringList entries;
        const QDomElement list = p.firstChildElement("valuelist");
        for (QDomElement e = list.firstChildElement("valueentry"); !e.isNull(); e = e.nextSiblingElement())
            entries.append(textOf(e, "name") + "=" + textOf(e, "value"));
        EXPECT_EQ(entries, QStringList({"Horizontal=1", "Vertical=2", "Both=3"}));
    }
}

TEST(XMLFileExporterFiltersTest, RotationIsComparedWithTheRelativeTolerance)
{
    QDomDocument doc;
    // 90.0005 is off by about 6 millionths of the angle and 179.9999 by less than one, so both
    // count as the exact angle. What matches none of 90, -90 and 180 falls back to 1, and angles
    // are not wrapped: 270 gives 1 and not the 2 of -90, -180 gives 1 and not the 3 of 180.
    const std::pair<float, char const*> rows[] = {
        {90.0f, "1"},   {90.0005f, "1"}, {-90.0f, "2"},  {180.0f, "3"}, {270.0f, "1"},
        {-180.0f, "1"}, {0.0f, "1"},     {-270.0f, "1"}, {90.01f, "1"}, {179.9999f, "3"}};
    for (auto const& row : rows) {
        SCOPED_TRACE(row.first);
        const FramingPtr f = framing();
        f->setRotation(row.first);
        const QDomElement filter = XMLFileExporter::createFilterNode(doc, f, XMLFileExporter::Rotation, true);
        EXPECT_EQ(chosenValue(parameterOf(filter, "rotateframe")), row.second);
        // The filter quality stays the same whatever the angle is.
        EXPECT_EQ(chosenValue(parameterOf(filter, "filterquality")), "3");
        EXPECT_EQ(textOf(parameterOf(filter, "filterquality"), "name"), "Filtering");
    }
}

TEST(XMLFileExporterFiltersTest, CropSidesArePercentagesOfTheSourceWithSixDigits)
{
    QDomDocument doc;
    struct Row
    {
        int W, H, X, Y, w, h;
        QStringList sides; // left, top, right, bottom
    };
    // Left and right are shares of the source width, top and bottom of its height. In the second
    // row left is 100 of 1000, right is 1000 - 100 - 800 = 100 of 1000, and top is 50 of 500, each
    // 10 percent. One pixel of 3 gives 33.3333, six significant digits, while trailing zeros are
    // dropped, as in 12.5.
    const Row rows[] = {
        {1920, 1080, 0, 0, 1920, 1080, {"0", "0", "0", "0"}},
        {1000, 500, 100, 50, 800, 400, {"10", "10", "10", "10"}},
        {3, 3, 1, 0, 1, 3, {"33.3333", "0", "33.3333", "0"}},
        {800, 400, 100, 0, 600, 400, {"12.5", "0", "12.5", "0"}},
        // No source size: nothing to divide by, so every side is 0.
        {0, 0, 10, 10, 20, 20, {"0", "0", "0", "0"}},
    };
    for (Row const& row : rows) {
        const FramingPtr f = framing();
        f->setCropSourceWidth(row.W);
        f->setCropSourceHeight(row.H);
        f->setCropOriginX(row.X);
        f->setCropOriginY(row.Y);
        f->setCropWidth(row.w);
        f->setCropHeight(row.h);
        const QDomElement filter = XMLFileExporter::createFilterNode(doc, f, XMLFileExporter::Crop, true);
        QStringList sides;
        for (char const* side : {"left", "top", "right", "bottom"}) {
            const QDomElement p = parameterOf(filter, side);
            EXPECT_EQ(childNames(p), QStringList({"parameterid", "name", "valuemin", "valuemax", "value"}));
            EXPECT_EQ(textOf(p, "name"), side);
            EXPECT_EQ(textOf(p, "valuemin"), "0");
            EXPECT_EQ(textOf(p, "valuemax"), "100");
            sides.append(textOf(p, "value"));
        }
        EXPECT_EQ(sides, row.sides) << row.W << "x" << row.H;
    }
}

} // namespace
