/*
 * Checks how property objects carry a value between a plain struct and variants, key bytes and
 * session XML. The fixture's helpers bind setter and getter lambdas to its one Parameters member,
 * so a call on a property shows up in p, and a change to p is seen by the property made next.
 * Tests make a new property per call where its construction-time default does not matter and hold
 * on to one where it does. The XML tests either parse a snippet and load from it, or save into a
 * new document and compare the printed bytes.
 */
#include "effects/ZarnEffectProperties.h"

#include "core/CapturedLog.h"
#include "effects/ZarnXML.h"

#include <gtest/gtest.h>

namespace {

using namespace ZarnEffectProperties;
using PV = ZarnEffectPropertyPossibleValues;

// The parameters a property binds to, standing in for an effect.
struct Parameters
{
    // The starting floats 0.25, 1 and 0.5 have exact binary forms, so tests can compare them
    // without a tolerance.
    float value = 0.25f;
    bool enabled = true;
    FloatList list{1.0f, 0.5f};
    int count = 7;
    bool flag = false;
    QString text = QStringLiteral("start");
    int calls = 0;
};

// Unsigned values let bytes above 0x7F be listed in braces; where plain char is signed, such
// constants would be a narrowing error. Appending one by one also keeps zero bytes, at which a C
// string would end.
QByteArray bytes(std::initializer_list<unsigned char> values)
{
    QByteArray result;
    for (unsigned char v : values)
        result.append(static_cast<char>(v));
    return result;
}

class ZarnEffectPropertiesTest : public ::testing::Test
{
protected:
    // The lambdas capture the fixture, so a property must not outlive the test that made it. The
    // default comes from p at the moment of this call: a property made after p.value changed has
    // another default.
    PropertyPtr floatProperty(PV const& values = PV::makeNull())
    {
        return makeFloatProperty(
            "Value", "value", values, [this](float v) { p.value = v; }, [this] { return p.value; });
    }
    // The two extra callbacks give the float its switch, which is kept in p.enabled apart from the
    // value.
    PropertyPtr enableableProperty()
    {
        return makeFloatProperty(
            "Value", "value", PV::makeNull(), [this](float v) { p.value = v; }, [this] { return p.value; },
            [this](bool on) { p.enabled = on; }, [this] { return p.enabled; });
    }
    // The getter returns the whole list, so the length p.list has at the time decides how many
    // values are saved, loaded and put in the key.
    PropertyPtr listProperty()
    {
        return makeFloatListProperty(
            "List", "list", PV::makeNull(), [this](FloatList const& v) { p.list = v; },
            [this] { return p.list; });
    }
    // The range 1 to 64 describes the property but does not restrict it: the tests below store 100
    // and 0 through it.
    PropertyPtr intProperty()
    {
        return makeIntProperty(
            "Count", "count", PV::makeIntegerRange(1, 64, 0), [this](int v) { p.count = v; },
            [this] { return p.count; });
    }
    PropertyPtr boolProperty()
    {
        return makeBoolProperty(
            "Flag", "flag", PV::makeCheckbox(), [this](bool v) { p.flag = v; }, [this] { return p.flag; });
    }
    PropertyPtr stringProperty()
    {
        return makeEditableStringProperty(
            "Text", "text", [this](QString const& v) { p.text = v; }, [this] { return p.text; });
    }

    // The element of a parsed snippet.
    ZarnXML::TiXmlElement* element(char const* xml)
    {
        // ASSERT_TRUE cannot be used here, because it returns without a value and this function
        // must return a pointer. A failed parse is therefore reported and the helper carries on.
        EXPECT_TRUE(m_document.parse(QByteArray(xml)));
        return m_document.RootElement();
    }

    // GoogleTest builds a new fixture for each test, so values changed in one test do not reach
    // the next.
    Parameters p;
    ZarnXML::Document m_document;
};

TEST_F(ZarnEffectPropertiesTest, KeysAreLittleEndianValueBytes)
{
    p.value = 1.0f;
    // 1.0f has the bit pattern 0x3F800000; with the low byte first that is 00 00 80 3F.
    EXPECT_EQ(floatProperty()->getKey(), bytes({0x00, 0x00, 0x80, 0x3F}));
    // The list adds its elements in order with no length or separator: 1.0f, then 0.5f
    // (0x3F000000), eight bytes in all.
    EXPECT_EQ(listProperty()->getKey(), bytes({0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x3F}));
    p.count = 1;
    EXPECT_EQ(intProperty()->getKey(), bytes({0x01, 0x00, 0x00, 0x00}));
    p.count = -2;
    // Negative numbers go in as two's complement: -2 is 0xFFFFFFFE, so the low byte FE comes
    // first.
    EXPECT_EQ(intProperty()->getKey(), bytes({0xFE, 0xFF, 0xFF, 0xFF}));
    p.flag = true;
    EXPECT_EQ(boolProperty()->getKey(), bytes({0x01}));
    // The text is "start" here, yet the key is empty: a string property adds nothing to a key, so
    // a change of text cannot be seen in it.
    EXPECT_TRUE(stringProperty()->getKey().isEmpty());
    p.list.clear();
    EXPECT_TRUE(listProperty()->getKey().isEmpty());
    // The switch of an enableable float is the effect's business, not the property's key.
    p.enabled = false;
    EXPECT_EQ(enableableProperty()->getKey(), bytes({0x00, 0x00, 0x80, 0x3F}));
}

TEST_F(ZarnEffectPropertiesTest, DefaultIsTheValueAtConstructionAndMetadataFallsBackToIt)
{
    // This one object is kept across both writes. Its default was read from the getter when it was
    // made, so it stays 0.25 while p.value goes to 0.75 and then 2; a property made afterwards
    // would take 2 as its default.
    PropertyPtr const property = floatProperty();
    property->setValue(0.75);
    property->setValue(2.0);
    EXPECT_FLOAT_EQ(p.value, 2.0f);
    EXPECT_EQ(property->getDefaultValue(), QVariant(0.25f));
    EXPECT_EQ(property->getMetadataValue(), QVariant(0.25f));
    // p.value is 2 by now, so the new property's default is 2 as well; the explicit metadata value
    // 0.5 takes precedence over it.
    EXPECT_EQ(floatProperty(PV::makeNull().withMetadataValue(0.5))->getMetadataValue(), QVariant(0.5));
    // Text does not follow the fallback: the value at construction is "start", but the metadata
    // value is an empty string.
    EXPECT_EQ(stringProperty()->getMetadataValue(), QVariant(QString()));
    EXPECT_EQ(listProperty()->getDefaultValue().toList(), (QList<QVariant>{1.0f, 0.5f}));
}

TEST_F(ZarnEffectPropertiesTest, SetValueConvertsWithoutClamping)
{
    PropertyPtr const count = intProperty();
    count->setValue(100);
    EXPECT_EQ(p.count, 100);
    // Text that is no number becomes 0 instead of leaving the 100 in place. As 0 lies below the
    // minimum of 1, this also shows that the lower end is not enforced.
    count->setValue(QStringLiteral("not a number"));
    EXPECT_EQ(p.count, 0);
    // Elements are converted one by one from whatever type they have. The unreadable "x" becomes 0
    // but keeps its place, so the length stays 3.
    listProperty()->setValue(QList<QVariant>{3, "2.5", "x"});
    EXPECT_EQ(p.list, (FloatList{3.0f, 2.5f, 0.0f}));
    boolProperty()->setValue(true);
    EXPECT_TRUE(p.flag);
    stringProperty()->setValue(QStringLiteral("changed"));
    EXPECT_EQ(p.text, QStringLiteral("changed"));
    // This is a newly made property, not the one that was set: the text is read through the getter
    // from p and is not held in the property.
    EXPECT_EQ(stringProperty()->getValue(), QVariant(QStringLiteral("changed")));
}

TEST_F(ZarnEffectPropertiesTest, SessionXmlWritesOneAttributePerValue)
{
    ZarnXML::Document document;
    ZarnXML::TiXmlElement* root = document.NewElement("effect");
    document.InsertEndChild(root);
    // Floats are written with six significant digits, so 0.123456789 becomes 0.123457 and 1e-7
    // becomes 1e-07. A saved value can therefore come back slightly different.
    p.value = 0.123456789f;
    p.list = {0.5f, 1e-7f, 255.0f};
    p.flag = true;
    p.text = QString::fromUtf8("caf\xc3\xa9");
    // The expected text depends on the order of these calls, since attributes are printed in the
    // order they were added. The switchable float adds a second attribute named after its key with
    // _enabled, and the list adds the index to its key.
    enableableProperty()->saveSessionData(root);
    listProperty()->saveSessionData(root);
    intProperty()->saveSessionData(root);
    boolProperty()->saveSessionData(root);
    stringProperty()->saveSessionData(root);
    EXPECT_EQ(ZarnXML::TiXmlPrinter::print(document),
              QByteArray("<effect value=\"0.123457\" value_enabled=\"true\" list0=\"0.5\" list1=\"1e-07\" "
                         "list2=\"255\" count=\"7\" flag=\"true\" text=\"caf\xc3\xa9\" />\n"));
}

TEST_F(ZarnEffectPropertiesTest, LoadingReadsTheAttributesBack)
{
    ZarnXML::TiXmlElement* root = element("<e value=\"0.5\" value_enabled=\"false\" list0=\"2\" list1=\"3\" "
                                          "list2=\"4\" count=\"12\" flag=\"true\" "
                                          "text=\"t&amp;u\"/>");
    // p starts with enabled true and flag false, the opposite of the snippet, so a load that did
    // nothing would be noticed.
    enableableProperty()->loadSessionData(root);
    listProperty()->loadSessionData(root);
    intProperty()->loadSessionData(root);
    boolProperty()->loadSessionData(root);
    stringProperty()->loadSessionData(root);
    EXPECT_FLOAT_EQ(p.value, 0.5f);
    EXPECT_FALSE(p.enabled);
    // Attributes past the current length are ignored.
    EXPECT_EQ(p.list, (FloatList{2.0f, 3.0f}));
    EXPECT_EQ(p.count, 12);
    EXPECT_TRUE(p.flag);
    EXPECT_EQ(p.text, QStringLiteral("t&u"));
}

TEST_F(ZarnEffectPropertiesTest, MissingAttributesKeepNumbersAndEmptyStrings)
{
    // The log has to be captured before the loads, whose messages are checked at the end.
    CapturedLog const log;
    ZarnXML::TiXmlElement* root = element("<e/>");
    // With 9 instead of the initial 7, both the kept count and the default named in the log must
    // come from p as it was when the property was made.
    p.count = 9;
    floatProperty()->loadSessionData(root);
    intProperty()->loadSessionData(root);
    boolProperty()->loadSessionData(root);
    listProperty()->loadSessionData(root);
    stringProperty()->loadSessionData(root);
    EXPECT_FLOAT_EQ(p.value, 0.25f);
    EXPECT_EQ(p.count, 9);
    EXPECT_FALSE(p.flag);
    EXPECT_EQ(p.list, (FloatList{1.0f, 0.5f}));
    // Text differs from numbers: a missing attribute replaces "start" with an empty string, and
    // the log message names no default.
    EXPECT_TRUE(p.text.isEmpty());
    EXPECT_TRUE(
        log.contains("Unable to find value attribute of e element in XML, using default value of 0.250000"));
    EXPECT_TRUE(log.contains("Unable to find count attribute of e element in XML, using default value of 9"));
    EXPECT_TRUE(log.contains("Unable to find text attribute of e element in XML."));
}

// A loader given text that is no value of its kind loads 0 or false; each kind names such text, for the
// readers that refuse it before it is loaded. Switches read "true", "false", "1" and "0" in any case.
TEST_F(ZarnEffectPropertiesTest, UnreadableTextLoadsAsZeroOrFalseAndIsNamed)
{
    // The last three members hold the message expected from unreadableValue(), where "" means that
    // there is nothing to refuse.
    struct Case
    {
        char const* xml;
        float value;
        int count;
        bool flag;
        char const* unreadFloat;
        char const* unreadInt;
        char const* unreadBool;
    };
    // Floats accept a sign and an exponent, so "-2e1" is -20. Whole numbers accept a sign but not
    // hexadecimal, so "0x10" loads as 0 and is named. An attribute that is present but empty
    // counts as unreadable, while an absent one does not.
    for (Case const& c :
         {Case{"<e value=\"abc\" count=\"x1\" flag=\"TRUE\"/>", 0.0f, 0, true,
               "the value \"abc\" of value is not a number",
               "the value \"x1\" of count is not a whole number", ""},
          Case{"<e value=\"1.5\" count=\"0x10\" flag=\"1\"/>", 1.5f, 0, true, "",
               "the value \"0x10\" of count is not a whole number", ""},
          Case{"<e value=\"-2e1\" count=\"-3\" flag=\"maybe\"/>", -20.0f, -3, false, "", "",
               "the value \"maybe\" of flag is not true or false"},
          Case{"<e value=\"\" count=\"\" flag=\"\"/>", 0.0f, 0, false,
               "the value \"\" of value is not a number", "the value \"\" of count is not a whole number",
               "the value \"\" of flag is not true or false"},
          Case{"<e/>", 0.0f, 0, false, "", "", ""}}) {
        ZarnXML::Document document;
        ASSERT_TRUE(document.parse(QByteArray(c.xml)));
        // The last case has no attributes and keeps what p holds when the properties are made;
        // these resets make that 0 and false, whatever an earlier case loaded.
        p.value = 0.0f;
        p.count = 0;
        p.flag = false;
        floatProperty()->loadSessionData(document.RootElement());
        intProperty()->loadSessionData(document.RootElement());
        boolProperty()->loadSessionData(document.RootElement());
        EXPECT_FLOAT_EQ(p.value, c.value) << c.xml;
        EXPECT_EQ(p.count, c.count) << c.xml;
        EXPECT_EQ(p.flag, c.flag) << c.xml;
        EXPECT_EQ(floatProperty()->unreadableValue(document.RootElement()), QString::fromUtf8(c.unreadFloat));
        EXPECT_EQ(intProperty()->unreadableValue(document.RootElement()), QString::fromUtf8(c.unreadInt));
        EXPECT_EQ(boolProperty()->unreadableValue(document.RootElement()), QString::fromUtf8(c.unreadBool));
    }
}

TEST_F(ZarnEffectPropertiesTest, EmptyListLoadsEmptyWhateverTheAttributes)
{
    // The list is emptied before the property is made, so neither its default nor its current
    // value has a place for list0 or list1.
    p.list.clear();
    // The list is empty before and after the load, so p.list alone could not tell a setter called
    // with an empty list from one not called. The counter can: exactly one call is expected.
    int setterCalls = 0;
    PropertyPtr const property = makeFloatListProperty(
        "List", "list", PV::makeNull(),
        [&](FloatList const& v) {
            ++setterCalls;
            p.list = v;
        },
        [this] { return p.list; });
    property->loadSessionData(element("<e list0=\"1\" list1=\"2\"/>"));
    EXPECT_EQ(setterCalls, 1);
    EXPECT_TRUE(p.list.empty());
}

TEST_F(ZarnEffectPropertiesTest, StaticAndFunctionPropertiesHaveNoNameKeyOrXml)
{
    PropertyPtr const label = makeStaticStringProperty(QStringLiteral("Hello"));
    EXPECT_TRUE(label->getName().isEmpty());
    EXPECT_TRUE(label->getKeyName().isEmpty());
    EXPECT_TRUE(label->getKey().isEmpty());
    EXPECT_EQ(label->getValue(), QVariant(QStringLiteral("Hello")));
    EXPECT_EQ(label->getPossibleValues().type(), PV::StaticLabel);

    PropertyPtr const action = makeFunctionProperty(QStringLiteral("Run"), [this] { ++p.calls; });
    // For a function property setValue() is the trigger: false does nothing, and true runs the
    // function once per call, also when true was the last value given.
    action->setValue(false);
    EXPECT_EQ(p.calls, 0);
    action->setValue(true);
    action->setValue(true);
    EXPECT_EQ(p.calls, 2);
    EXPECT_FALSE(action->getValue().isValid());
    EXPECT_EQ(action->getPossibleValues().type(), PV::Function);

    ZarnXML::Document document;
    ZarnXML::TiXmlElement* root = document.NewElement("e");
    document.InsertEndChild(root);
    label->saveSessionData(root);
    action->saveSessionData(root);
    // Saving both properties leaves the root without attributes, so nothing is written under their
    // empty key names.
    EXPECT_EQ(ZarnXML::TiXmlPrinter::print(document), QByteArray("<e />\n"));
}

TEST_F(ZarnEffectPropertiesTest, OnlyTheEnableableFloatHasASwitch)
{
    PropertyPtr const plain = floatProperty();
    EXPECT_FALSE(plain->canBeEnabled());
    // Without a switch the call is ignored and the property goes on reporting itself enabled, so
    // isEnabled() can be asked without testing canBeEnabled() first.
    plain->setEnabled(false);
    EXPECT_TRUE(plain->isEnabled());

    PropertyPtr const switched = enableableProperty();
    EXPECT_TRUE(switched->canBeEnabled());
    switched->setEnabled(false);
    EXPECT_FALSE(p.enabled);
    EXPECT_FALSE(switched->isEnabled());
}

TEST_F(ZarnEffectPropertiesTest, APropertyWithoutGetterCannotBeMade)
{
    // Making a property calls the getter at once to record the default, and calling an empty
    // boost::function throws. The setter is empty too, but it is not needed until a value is set.
    EXPECT_THROW(makeFloatProperty("x", "x", PV::makeNull(), FloatSetter(), FloatGetter()),
                 boost::bad_function_call);
}

} // namespace
