/*
 * Builds and reads descriptions of effect property values. The factories choose a kind and lay out
 * the value list for it, the with-methods then add or replace editor options in place, and the
 * getters interpret the same list and map. The list layout and the getters must agree: ranges hold
 * a minimum and a maximum, enums hold alternating names and values. Nothing here checks that a
 * getter suits the kind, so callers look at the type first.
 */
#include "effects/ZarnEffectPropertyPossibleValues.h"

using PossibleValues = ZarnEffectPropertyPossibleValues;

PossibleValues::ZarnEffectPropertyPossibleValues(Type type, QList<QVariant> const& values,
                                                 QMap<int, QVariant> const& options)
    : m_type(type), m_values(values), m_options(options)
{
}

PossibleValues PossibleValues::makeRange(Type type, QVariant const& minimum, QVariant const& maximum,
                                         int crHints)
{
    QMap<int, QVariant> options;
    options.insert(CRHintsKey, QVariant(crHints));
    options.insert(SliderStyleKey, QVariant(0));
    options.insert(SliderMinimumKey, minimum);
    options.insert(SliderMaximumKey, maximum);
    // The bounds are stored twice: the list holds the accepted range, the options hold the
    // slider's travel. makeIntegerRange(1, 64, 0) gives the list {1, 64} with slider bounds 1 and
    // 64; withSliderMaximum(32) would then shorten the slider and leave maximum() at 64.
    return PossibleValues(type, QList<QVariant>{minimum, maximum}, options);
}

PossibleValues PossibleValues::makeContinuousRange(QVariant const& minimum, QVariant const& maximum,
                                                   QVariant const& precision, QVariant const& decimals,
                                                   int crHints)
{
    PossibleValues values = makeRange(ContinuousRange, minimum, maximum, crHints);
    // Both calls change the local object and return a reference to it, so the result can be
    // ignored here.
    values.withPrecision(precision).withDecimals(decimals);
    return values;
}

PossibleValues PossibleValues::makeMappedContinuousRange(QVariant const& minimum, QVariant const& maximum,
                                                         QVariant const& precision, QVariant const& decimals,
                                                         int crHints)
{
    PossibleValues values = makeRange(MappedContinuousRange, minimum, maximum, crHints);
    values.withPrecision(precision).withDecimals(decimals);
    return values;
}

PossibleValues PossibleValues::makeIntegerRange(QVariant const& minimum, QVariant const& maximum, int crHints)
{
    return makeRange(IntegerRange, minimum, maximum, crHints);
}

PossibleValues PossibleValues::makeIntegerList(QList<QVariant> const& values)
{
    return PossibleValues(IntegerList, values, {});
}

PossibleValues PossibleValues::makeEnum(QList<QVariant> const& namesAndValues)
{
    return PossibleValues(Enum, namesAndValues, {});
}

PossibleValues PossibleValues::makeStaticLabel()
{
    return PossibleValues(StaticLabel, {}, {});
}

PossibleValues PossibleValues::makeCheckbox()
{
    // With this order minimum() is false and maximum() is true.
    return PossibleValues(Checkbox, QList<QVariant>{QVariant(false), QVariant(true)}, {});
}

PossibleValues PossibleValues::makeEditableString()
{
    return PossibleValues(EditableString, {}, {});
}

PossibleValues PossibleValues::makeFileChooser()
{
    return PossibleValues(FileChooser, {}, {});
}

PossibleValues PossibleValues::makeNull()
{
    return PossibleValues(Null, {}, {});
}

QVariant PossibleValues::minimum() const
{
    return m_values.isEmpty() ? QVariant() : m_values.first();
}

QVariant PossibleValues::maximum() const
{
    // Takes the last entry without comparing anything, so an integer list {2, 4, 8} gives 8 only
    // because it is in ascending order. An empty list gives a null QVariant, as for labels and
    // strings.
    return m_values.isEmpty() ? QVariant() : m_values.last();
}

QList<QVariant> PossibleValues::enumNames() const
{
    QList<QVariant> names;
    // Names sit at even positions: {"Low", 0, "High", 1} gives "Low" and "High" here, and 0 and 1
    // from enumValues(). Entry n of one list belongs to entry n of the other only while the pairs
    // are complete.
    for (int i = 0; i < m_values.size(); i += 2)
        names.append(m_values.at(i));
    return names;
}

QList<QVariant> PossibleValues::enumValues() const
{
    QList<QVariant> values;
    for (int i = 1; i < m_values.size(); i += 2)
        values.append(m_values.at(i));
    return values;
}

// Key 7 holds one flat list of pairs: an entry's value, then the list of its colour's four fields.
QMap<int, PossibleValues::Color> PossibleValues::enumColors() const
{
    QMap<int, Color> colors;
    QList<QVariant> const pairs = m_options.value(EnumColorsKey).toList();
    // Testing i + 1 drops a trailing value that has no colour after it, and keeps the at() below
    // in range.
    for (int i = 0; i + 1 < pairs.size(); i += 2) {
        QList<QVariant> const fields = pairs.at(i + 1).toList();
        Color color;
        // With fewer than four fields the entry still enters the map, but with the default colour,
        // whose isValid() is false.
        if (fields.size() >= 4)
            color =
                Color(fields.at(0).toInt(), fields.at(1).toInt(), fields.at(2).toInt(), fields.at(3).toInt());
        // Later pairs replace earlier ones, so the last colour given for an entry wins. The value
        // must convert to int, since toInt() turns what it can't convert into 0.
        colors.insert(pairs.at(i).toInt(), color);
    }
    return colors;
}

PossibleValues& PossibleValues::withPrecision(QVariant const& precision)
{
    return withProperty(PrecisionKey, precision);
}

PossibleValues& PossibleValues::withDecimals(QVariant const& decimals)
{
    return withProperty(DecimalsKey, decimals);
}

PossibleValues& PossibleValues::withCRHints(int hints)
{
    return withProperty(CRHintsKey, QVariant(hints));
}

PossibleValues& PossibleValues::withSliderStyle(SliderStyle style)
{
    return withProperty(SliderStyleKey, QVariant(static_cast<int>(style)));
}

PossibleValues& PossibleValues::withSliderMinimum(QVariant const& minimum)
{
    return withProperty(SliderMinimumKey, minimum);
}

PossibleValues& PossibleValues::withSliderMaximum(QVariant const& maximum)
{
    return withProperty(SliderMaximumKey, maximum);
}

PossibleValues& PossibleValues::withMetadataValue(QVariant const& value)
{
    return withProperty(MetadataValueKey, value);
}

PossibleValues& PossibleValues::withEnumColor(QVariant const& value, Color const& color)
{
    // Works on a copy of the list, empty when no colour was set yet, which must be written back
    // below to take effect.
    QList<QVariant> pairs = m_options.value(EnumColorsKey).toList();
    pairs.append(value);
    // The inner QVariant keeps the four fields together as one element; appending the bare list
    // would splice them into the outer list and break the pairing that enumColors() relies on.
    pairs.append(QVariant(QList<QVariant>{color.r, color.g, color.b, color.a}));
    return withProperty(EnumColorsKey, QVariant(pairs));
}

PossibleValues& PossibleValues::withDefaultButton(bool needed)
{
    return withProperty(DefaultButtonKey, QVariant(needed));
}

PossibleValues& PossibleValues::withProperty(int key, QVariant const& value)
{
    // An existing entry under the key is replaced, so the last call wins over a factory's preset.
    m_options.insert(key, value);
    return *this;
}
