/*
 * Fills in SDK controls for the processors: each function sets attributes, prepares the primitives
 * it needs and then attaches the control. A control is attached either directly to a processor or,
 * for knob cells and grouped soft keys, to an array that the caller has set up. The functions keep
 * no state and allocate nothing, so the control objects stay with the caller. Primitives are
 * addressed by index, and the processor code uses the same indices when it handles input or
 * changes text.
 */
#include "surfaces/eucon/ExUtils.h"

namespace ExUtils {

namespace {

// The SDK attribute keys that are used in several functions below.
int const Name = 5;
int const Number = 35;

// The pointer starts as null, so it has a defined value even if the SDK does not set it. The
// functions below use the result directly, so the index has to exist on that control type.
EuPrimitiveControl* primitive(EuControl& control, unsigned int index)
{
    EuPrimitiveControl* result = nullptr;
    control.GetPrimitive(index, &result);
    return result;
}

// The cast is not checked at run time. The index must belong to a switch, as 0 does on a switch, 2
// on a knob cell and 7 on a fader.
EuPrimitiveSwitch* switchPrimitive(EuControl& control, unsigned int index)
{
    return static_cast<EuPrimitiveSwitch*>(primitive(control, index));
}

// A null processor leaves the control set up but unattached.
void add(EuProcessor* processor, EuControl& control)
{
    if (processor)
        processor->AddControl(control);
}

// Gives the primitive two values, 0 and 1, as released and pressed need.
void twoStates(EuPrimitiveControl* p)
{
    p->Initialize(0, 2);
    p->LoadValueTableInterpolated(0, 1);
}

} // namespace

void InitTrackball(EuControlTrackball& control, unsigned int id, int number, EuProcessor* processor)
{
    control.SetId(id);
    control.SetAttribute(Number, number, 0);
    add(processor, control);
}

void InitSwitch(EuControlSwitch& control, unsigned int id, int number, tSWITCH mode, tEuString const& name,
                EuProcessor* processor)
{
    control.SetId(id);
    control.SetAttribute(Number, number, 0);
    control.SetAttribute(Name, name, 0);
    EuPrimitiveSwitch* p = switchPrimitive(control, 0);
    twoStates(p);
    p->SetSwitchMode(mode);
    // Attached last, when its attributes and switch mode are in place.
    add(processor, control);
}

// Sets up three parts of a cell: 3 is the label, 0 the knob and 2 the press switch. The cell gets
// no id of its own; its events carry the array's id and the index that PushBack stores in member.
void InitKnobCell(EuControlKnobCell& cell, tEuString const& name, int, tEuString const& algorithmicText,
                  unsigned int& member, EuControlKnobCellArray& array)
{
    EuPrimitiveControl* label = primitive(cell, 3);
    label->Initialize(2, 1);
    label->LoadValueAt(0, name, name, name);
    EuPrimitiveControl* knob = primitive(cell, 0);
    // The positions run from 0 to 65534, and 32767 is the middle, which is also where
    // ZarnColorProcessor starts its stored positions.
    knob->Initialize(3, 65535);
    knob->ChangeAlgorithmicTextAt(algorithmicText, 32767);
    knob->SetAttribute(63, 1, 0);
    // ZarnColorProcessor depends on this confirmation to carry a knob past either end of its
    // range.
    knob->MakeConfirmationCallback(true);
    EuPrimitiveSwitch* press = switchPrimitive(cell, 2);
    twoStates(press);
    press->SetSwitchMode(3);
    array.PushBack(&cell, member);
}

void InitTextDisplay(EuControlTextDisplay& control, unsigned int id, int number, tEuString const& text,
                     EuProcessor* processor)
{
    control.SetId(id);
    control.SetAttribute(Number, number, 0);
    EuPrimitiveControl* p = primitive(control, 0);
    p->Initialize(2, 1);
    // The one entry gets the same text in all three forms the SDK takes.
    p->LoadValueAt(0, text, text, text);
    add(processor, control);
}

void InitKnobCellArray(EuControlKnobCellArray& array, unsigned int id, int number, EuProcessor* processor)
{
    array.SetId(id);
    // Here a number of 0 means that the attribute is not set at all.
    if (number != 0)
        array.SetAttribute(Number, number, 0);
    add(processor, array);
}

void InitSoftKeyContainer(EuControlSwitchArray& container, unsigned int id, tEuString const& name,
                          EuProcessor* processor)
{
    container.SetId(id);
    container.SetAttribute(Name, name, 0);
    container.SetAttribute(56, 1, 0);
    // The name doubles as the persistence id, so renaming a container or soft key also changes the
    // id it is stored under.
    container.SetPersistenceID(name);
    add(processor, container);
}

// For a key inside a container: it takes neither id nor number, and member receives its index
// there.
void InitSoftKey(EuControlSwitch& key, tEuString const& name, unsigned int& member, EuControlSwitchArray& container)
{
    key.SetAttribute(Name, name, 0);
    key.SetPersistenceID(name);
    EuPrimitiveSwitch* p = switchPrimitive(key, 0);
    // A single value is enough for a key that only triggers; the toggling kinds use twoStates.
    p->Initialize(0, 1);
    p->SetSwitchMode(0);
    container.PushBack(&key, member);
}

// For a key that stands alone on a processor, with its own id and the colour attribute set to 0.
void InitSoftKey(EuControlSwitch& key, unsigned int id, int number, tEuString const& name, EuProcessor* processor)
{
    key.SetId(id);
    key.SetAttribute(Number, number, 0);
    key.SetAttribute(Name, name, 0);
    key.SetPersistenceID(name);
    EuPrimitiveSwitch* p = switchPrimitive(key, 0);
    p->Initialize(0, 1);
    p->SetSwitchMode(0);
    primitive(key, 1)->SetAttribute(25, 0, 0);
    add(processor, key);
}

void InitSoftKey(EuControlSwitch& key, unsigned int id, int number, tEuString const& name, tSWITCH mode,
                 tLEDColor color, EuProcessor* processor)
{
    key.SetId(id);
    key.SetAttribute(Number, number, 0);
    key.SetAttribute(Name, name, 0);
    key.SetPersistenceID(name);
    EuPrimitiveSwitch* p = switchPrimitive(key, 0);
    // Mode 0 is the plain trigger with one value, as in the other overloads; other modes need the
    // pair 0 and 1.
    if (mode != 0)
        twoStates(p);
    else
        p->Initialize(0, 1);
    p->SetSwitchMode(mode);
    primitive(key, 1)->SetAttribute(25, color, 0);
    add(processor, key);
}

void InitWheel(EuControlWheel& control, unsigned int id, EuProcessor* processor)
{
    control.SetId(id);
    control.SetAttribute(Number, 1, 0);
    add(processor, control);
}

void InitFader(EuControlFader& control, unsigned int id, EuProcessor* processor)
{
    control.SetId(id);
    control.SetAttribute(Number, 6, 0);
    EuPrimitiveControl* level = primitive(control, 0);
    level->Initialize(1, 512);
    // The level runs from -100 to 12 over the 512 entries set up above.
    level->LoadValueTableInterpolated(-100.0, 12.0, 2);
    // A fader carries its touch switch as primitive 7, beside the level in primitive 0.
    EuPrimitiveSwitch* touch = switchPrimitive(control, 7);
    twoStates(touch);
    touch->SetSwitchMode(2);
    add(processor, control);
}

void InitMeter(EuControlMultiMeter& control, unsigned int id, EuProcessor* processor)
{
    control.SetId(id);
    control.SetAttribute(Number, 63, 0);
    EuPrimitiveControl* level = primitive(control, 0);
    level->Initialize(1, 101);
    level->LoadValueTableInterpolated(-120.0, 0.0, 2);
    control.SetAttribute(54, 1, 0);
    add(processor, control);
}

} // namespace ExUtils
