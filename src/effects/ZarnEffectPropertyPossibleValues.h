/*
 * Describes the values a property accepts and the look of its editor in one copyable object. A
 * static factory sets the kind and its value list, chained with-calls refine the options, and an
 * editor reads the result through typed getters. Options live in a map from int to QVariant, so a
 * missing one is not an error: its getter supplies a null QVariant or a fixed default. The kind
 * decides how the value list must be read.
 */
#pragma once

#include <QList>
#include <QMap>
#include <QVariant>

// What values an effect property accepts and how its editor looks: a kind, a list of values whose meaning
// depends on the kind, and editor options by key. A plain value type.
class ZarnEffectPropertyPossibleValues
{
public:
    // The kind fixes the layout of m_values: two bounds for ranges, the choices for IntegerList,
    // alternating names and values for Enum, false and true for Checkbox. The factories for the
    // other kinds leave it empty.
    enum Type : int
    {
        ContinuousRange = 0,
        MappedContinuousRange = 1,
        IntegerRange = 2,
        IntegerList = 3,
        Enum = 4,
        StaticLabel = 6,
        Function = 7,
        Checkbox = 8,
        EditableString = 9,
        FileChooser = 10,
        Null = 11,
    };

    // Style codes that pass unchanged to the effects panel, which maps 1 to 9 to its slider kinds.
    enum SliderStyle : int
    {
        DefaultSliderStyle = 0,
    };

    // Keys into m_options. Each typed getter and its with-method must use the same key and a
    // matching QVariant type.
    enum OptionKey : int
    {
        PrecisionKey = 0,
        DecimalsKey = 1,
        CRHintsKey = 2,
        SliderStyleKey = 3,
        SliderMinimumKey = 4,
        SliderMaximumKey = 5,
        MetadataValueKey = 6,
        EnumColorsKey = 7,
        DefaultButtonKey = 8,
    };

    // The components in the order QColor::setRgb takes them; valid only when r is above 0.
    struct Color
    {
        Color() = default;
        Color(int red, int green, int blue, int alpha) : r(red), g(green), b(blue), a(alpha) {}
        bool isValid() const { return r > 0; }
        bool operator==(Color const& other) const
        {
            return r == other.r && g == other.g && b == other.b && a == other.a;
        }

        // The -1 defaults make a default-built colour invalid, which marks an entry without a
        // usable colour.
        int r = -1;
        int g = -1;
        int b = -1;
        int a = -1;
    };

    // Stores its arguments unchecked, so a direct caller must supply the list layout that the type
    // calls for; the factories do this themselves.
    ZarnEffectPropertyPossibleValues(Type type, QList<QVariant> const& values,
                                     QMap<int, QVariant> const& options);

    static ZarnEffectPropertyPossibleValues makeContinuousRange(QVariant const& minimum,
                                                                QVariant const& maximum,
                                                                QVariant const& precision,
                                                                QVariant const& decimals, int crHints);
    static ZarnEffectPropertyPossibleValues makeMappedContinuousRange(QVariant const& minimum,
                                                                      QVariant const& maximum,
                                                                      QVariant const& precision,
                                                                      QVariant const& decimals, int crHints);
    static ZarnEffectPropertyPossibleValues makeIntegerRange(QVariant const& minimum, QVariant const& maximum,
                                                             int crHints);
    static ZarnEffectPropertyPossibleValues makeIntegerList(QList<QVariant> const& values);
    // Expects one flat list in the order name, value, name, value.
    static ZarnEffectPropertyPossibleValues makeEnum(QList<QVariant> const& namesAndValues);
    static ZarnEffectPropertyPossibleValues makeStaticLabel();
    static ZarnEffectPropertyPossibleValues makeCheckbox();
    static ZarnEffectPropertyPossibleValues makeEditableString();
    static ZarnEffectPropertyPossibleValues makeFileChooser();
    static ZarnEffectPropertyPossibleValues makeNull();

    Type type() const { return m_type; }
    QList<QVariant> const& values() const { return m_values; }
    QMap<int, QVariant> const& options() const { return m_options; }

    // Meaningful for ranges, sorted integer lists and checkboxes; for an Enum the first element is
    // a name, not a number.
    QVariant minimum() const;
    QVariant maximum() const;
    QList<QVariant> enumNames() const;
    QList<QVariant> enumValues() const;
    // The same flat list as values(), by copy, in the form that makeEnum() takes.
    QList<QVariant> enumNamesAndValues() const { return m_values; }
    QMap<int, Color> enumColors() const;

    // A null QVariant means that no precision was set, which differs from a precision of 0.
    QVariant precision() const { return m_options.value(PrecisionKey); }
    QVariant decimals() const { return m_options.value(DecimalsKey); }
    int crHints() const { return m_options.value(CRHintsKey, 0).toInt(); }
    SliderStyle sliderStyle() const
    {
        // The cast accepts codes that have no enumerator, so a stored 3 comes back as 3; a missing
        // entry gives DefaultSliderStyle.
        return static_cast<SliderStyle>(m_options.value(SliderStyleKey, 0).toInt());
    }
    QVariant sliderMinimum() const { return m_options.value(SliderMinimumKey); }
    QVariant sliderMaximum() const { return m_options.value(SliderMaximumKey); }
    QVariant metadataValue() const { return m_options.value(MetadataValueKey); }
    // True unless withDefaultButton(false) was called, since a missing key counts as needed.
    bool needsDefaultButton() const { return m_options.value(DefaultButtonKey, true).toBool(); }

    // The with-methods change this object and return a reference to it, not a copy. After a chain
    // on a factory's temporary, keep the result by value; a reference to it would dangle once the
    // statement ends.
    ZarnEffectPropertyPossibleValues& withPrecision(QVariant const& precision);
    ZarnEffectPropertyPossibleValues& withDecimals(QVariant const& decimals);
    ZarnEffectPropertyPossibleValues& withCRHints(int hints);
    ZarnEffectPropertyPossibleValues& withSliderStyle(SliderStyle style);
    ZarnEffectPropertyPossibleValues& withSliderMinimum(QVariant const& minimum);
    ZarnEffectPropertyPossibleValues& withSliderMaximum(QVariant const& maximum);
    ZarnEffectPropertyPossibleValues& withMetadataValue(QVariant const& value);
    // Adds to the colours already set, unlike the other with-methods, which replace their option.
    ZarnEffectPropertyPossibleValues& withEnumColor(QVariant const& value, Color const& color);
    ZarnEffectPropertyPossibleValues& withDefaultButton(bool needed);
    ZarnEffectPropertyPossibleValues& withProperty(int key, QVariant const& value);

private:
    // Common base of the three range factories, which differ in the type and in whether precision
    // and decimals follow.
    static ZarnEffectPropertyPossibleValues makeRange(Type type, QVariant const& minimum,
                                                      QVariant const& maximum, int crHints);

    Type m_type;
    QList<QVariant> m_values;
    QMap<int, QVariant> m_options;
};
