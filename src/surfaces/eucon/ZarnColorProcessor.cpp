/*
 * Presents the colour panel's controls to the EuCon runtime and translates their callbacks into
 * calls on EuConDevice. The constructor sets up the controls from the tables below, and their ids
 * and indices are what the callbacks later use to find the right handler. Knobs report absolute
 * positions, so the last position of each is kept and turned into a delta; balls and rings arrive
 * as movements. Soft keys bypass the page mapping and dispatch their action directly. In the other
 * direction, the setters let the device write names, values and switch states.
 */
#include "surfaces/eucon/ZarnColorProcessor.h"

#include "surfaces/PLXActionEventHandler.h"
#include "surfaces/eucon/EuConDevice.h"
#include "surfaces/eucon/EuConEvents.h"
#include "surfaces/eucon/ExUtils.h"

#include <array>
#include <cstring>
#include <vector>

namespace ZarnUiDevice {

namespace {

// One text display: its id, its layout number and the text it starts with.
struct DisplayRow
{
    unsigned int id;
    int number;
    wchar_t const* text;
};

// The ids repeat as the surface layout has them; displays are addressed by position.
DisplayRow const nameDisplays[6] = {{33, 42, L"Trackball 1"}, {36, 43, L"Wheel 1"}, {34, 44, L"Trackball 2"},
                                    {36, 45, L"Wheel 2"},     {34, 46, L"Trackball 3"}, {37, 47, L"Wheel 3"}};
// Has the same order as nameDisplays, with balls at even positions and wheels at odd ones, so one
// position addresses the name and the value of the same control.
DisplayRow const valueDisplays[6] = {{39, 48, L"Trackball 1"}, {42, 49, L"Wheel 1"}, {40, 50, L"Trackball 2"},
                                     {42, 51, L"Wheel 2"},     {40, 52, L"Trackball 3"}, {43, 53, L"Wheel 3"}};

// One switch of the panel. Its id is not stored but follows from its place: row index + 5, so row
// 26, Mouse Injection, gets id 31. The rows must therefore keep the order of ZarnColorControlId
// from R1 on.
struct SwitchRow
{
    int number;
    tSWITCH mode;
    wchar_t const* name;
};

// Control ids 5 to 32.
SwitchRow const switches[28] = {
    {5, 3, L"R1"},           {6, 3, L"R2"},          {7, 3, L"R3"},           {8, 3, L"R4"},
    {9, 3, L"R5"},           {10, 3, L"R6"},         {20, 3, L"Nav"},         {21, 3, L"Left Shift"},
    {22, 3, L"Right Shift"}, {23, 3, L"Page Left"},  {24, 3, L"Page Right"},  {25, 3, L"Bank 1"},
    {26, 3, L"Bank 2"},      {28, 3, L"Rewind"},     {29, 3, L"Fast Forward"}, {30, 3, L"Play Reverse"},
    {31, 3, L"Stop"},        {32, 3, L"Play"},       {33, 3, L"CG 1"},        {34, 3, L"PG 1"},
    {35, 3, L"CG 2"},        {36, 3, L"PG 2"},       {37, 3, L"CG 3"},        {38, 3, L"PG 3"},
    {39, 3, L"CG 4"},        {40, 3, L"PG 4"},       {41, 2, L"Mouse Injection"}, {54, 2, L"Page Select"},
};

// A soft key and the action it runs. The action is a pointer so that the id is read at the moment
// of the press.
struct SoftKeyRow
{
    wchar_t const* name;
    int* action;
};

using H = PLXActionEventHandler;

// The order fixes the position of each key in the container; the array sizes and loops below count
// on 16 rows.
SoftKeyRow const softKeys[16] = {
    {L"Load Curve Preset 1", &H::PLXActionEvent_Curve_Preset1_Load},
    {L"Load Curve Preset 2", &H::PLXActionEvent_Curve_Preset2_Load},
    {L"Load Curve Preset 3", &H::PLXActionEvent_Curve_Preset3_Load},
    {L"Load Curve Preset 4", &H::PLXActionEvent_Curve_Preset4_Load},
    {L"Load Curve Preset 5", &H::PLXActionEvent_Curve_Preset5_Load},
    {L"Load Curve Preset 6", &H::PLXActionEvent_Curve_Preset6_Load},
    {L"Load Curve Preset 7", &H::PLXActionEvent_Curve_Preset7_Load},
    {L"Save Curve Preset 1", &H::PLXActionEvent_Curve_Preset1_Save},
    {L"Save Curve Preset 2", &H::PLXActionEvent_Curve_Preset2_Save},
    {L"Save Curve Preset 3", &H::PLXActionEvent_Curve_Preset3_Save},
    {L"Save Curve Preset 4", &H::PLXActionEvent_Curve_Preset4_Save},
    {L"Save Curve Preset 5", &H::PLXActionEvent_Curve_Preset5_Save},
    {L"Save Curve Preset 6", &H::PLXActionEvent_Curve_Preset6_Save},
    {L"Save Curve Preset 7", &H::PLXActionEvent_Curve_Preset7_Save},
    {L"Next Curve Type", &H::PLXActionEvent_Curve_Next},
    {L"Prev Curve Type", &H::PLXActionEvent_Curve_Prev},
};

// Reads an int at a byte offset of the event record. memcpy works for any alignment, and a missing
// record reads as 0, which means no movement.
int readInt(void* record, int offset)
{
    int value = 0;
    if (record)
        std::memcpy(&value, static_cast<unsigned char const*>(record) + offset, sizeof value);
    return value;
}

// Reads the knob's absolute position, an unsigned 16-bit value at byte 88 of the event record.
unsigned short readPosition(void* record)
{
    unsigned short value = 0;
    if (record)
        std::memcpy(&value, static_cast<unsigned char const*>(record) + 88, sizeof value);
    return value;
}

// Any value other than 0 counts as pressed.
KeyState keyState(int value)
{
    return value != 0 ? KeyDown : KeyUp;
}

} // namespace

// Owns the SDK controls. The processor refers to them once they are added, so they stay here at
// fixed addresses until the destructor has removed them.
struct ZarnColorProcessor::PrivateImpl
{
    EuConDevice* device = nullptr;
    std::array<EuControlTrackball, 3> trackballs;
    std::array<EuControlKnobCell, 6> knobCells;
    EuControlKnobCellArray knobCellArray;
    // Filled by InitKnobCell with the index that the array gave each cell.
    std::array<unsigned int, 6> knobMembers{};
    std::array<EuControlTextDisplay, 6> nameDisplays;
    std::array<EuControlTextDisplay, 6> valueDisplays;
    // Indexed by control id minus R1.
    std::array<EuControlSwitch, 28> switches;
    EuControlSwitchArray softKeyContainer;
    std::array<EuControlSwitch, 16> softKeys;
    std::array<unsigned int, 16> softKeyMembers{};
    // The last known position per knob, starting in the middle of the range. The parentheses
    // matter: with braces this would be a vector of the two values 6 and 32767.
    std::vector<int> knobPositions = std::vector<int>(6, 32767);

    // The knob whose cell the array gave this member index, or -1.
    int knobForMember(unsigned int member) const
    {
        if (member >= 6 || knobMembers[member] >= 6)
            return -1;
        return int(knobMembers[member]);
    }
};

// Sets up the containers before their members, because a soft key or knob cell is pushed into an
// array that must already have its id.
ZarnColorProcessor::ZarnColorProcessor(EuConDevice* device) : d(std::make_unique<PrivateImpl>())
{
    d->device = device;
    SetAttribute(17, 10, 0);
    SetAttribute(27, 10, 0);
    SetAttribute(48, 1, 0);
    SetAttribute(5, tEuString(L"MC Color"), 0);
    SetPersistenceID(tEuString(L"Pellix Pro"));

    ExUtils::InitSoftKeyContainer(d->softKeyContainer, SoftKeys, tEuString(L"Curve Functions"), this);
    for (int key = 0; key < 16; ++key)
        ExUtils::InitSoftKey(d->softKeys[key], tEuString(softKeys[key].name), d->softKeyMembers[key],
                             d->softKeyContainer);
    // The loop index is the control id itself, as Trackball1 to Trackball3 are 0 to 2; only the
    // layout number counts from 1.
    for (int unit = 0; unit < 3; ++unit)
        ExUtils::InitTrackball(d->trackballs[unit], unsigned(unit), unit + 1, this);
    ExUtils::InitKnobCellArray(d->knobCellArray, KnobCells, 4, this);
    for (int knob = 0; knob < 6; ++knob) {
        tEuString const text(L"Knob " + std::to_wstring(knob + 1));
        ExUtils::InitKnobCell(d->knobCells[knob], text, 0, text, d->knobMembers[knob], d->knobCellArray);
    }
    for (int position = 0; position < 6; ++position)
        ExUtils::InitTextDisplay(d->nameDisplays[position], nameDisplays[position].id, nameDisplays[position].number,
                                 tEuString(nameDisplays[position].text), this);
    for (int position = 0; position < 6; ++position)
        ExUtils::InitTextDisplay(d->valueDisplays[position], valueDisplays[position].id,
                                 valueDisplays[position].number, tEuString(valueDisplays[position].text), this);
    // The + 5 matches R1; setSwitch and the other accessors subtract it again to find the switch.
    for (int index = 0; index < 28; ++index)
        ExUtils::InitSwitch(d->switches[index], unsigned(index + 5), switches[index].number, switches[index].mode,
                            tEuString(switches[index].name), this);
}

// Takes the controls out before d frees them; the base class is destroyed after d and would
// otherwise still refer to them. Members go before the array or container that holds them.
ZarnColorProcessor::~ZarnColorProcessor()
{
    for (auto& trackball : d->trackballs)
        RemoveControl(trackball);
    // One loop serves the cells and both display arrays, since each has six entries.
    for (int knob = 0; knob < 6; ++knob) {
        RemoveControl(d->knobCells[knob]);
        RemoveControl(d->nameDisplays[knob]);
        RemoveControl(d->valueDisplays[knob]);
    }
    for (auto& control : d->switches)
        RemoveControl(control);
    RemoveControl(d->knobCellArray);
    for (auto& key : d->softKeys)
        RemoveControl(key);
    RemoveControl(d->softKeyContainer);
}

// Adjusts a knob position before it is accepted. Only the knob primitive of a cell matters here;
// other values pass unchanged.
void ZarnColorProcessor::OnConfirmValueCallback(unsigned int, unsigned int control, unsigned int member,
                                                unsigned int primitiveIndex, EuPrimitiveControl*,
                                                unsigned short& value)
{
    if (control != KnobCells || primitiveIndex != 0)
        return;
    int const knob = d->knobForMember(member);
    if (knob < 0)
        return;
    // An endless encoder: a knob that reaches either end comes back in at the other.
    if (value == 0) {
        // The stored position is set one step beyond the new value. If the next record reports
        // 65534, the delta is 65534 - 65535 = -1, a small step in the same direction and not a
        // jump across the range.
        value = 65534;
        d->knobPositions[std::size_t(knob)] = 65535;
    } else if (value == 65534) {
        // The same for the upper end: with 0 stored, a next position of 1 gives a delta of +1.
        value = 1;
        d->knobPositions[std::size_t(knob)] = 0;
    }
}

// Sorts an event by control id to the matching handler; other event types are dropped.
void ZarnColorProcessor::OnPrimitiveCallback(tEVT event, unsigned int, unsigned int control, unsigned int member,
                                             unsigned int primitiveIndex, EuPrimitiveControl* primitive,
                                             unsigned short value, void* record)
{
    if (event != EuEventChanged && event != EuEventKnobMoved)
        return;
    // Comes before the event filter below, because knobs are the only controls for which both
    // event types are handled.
    if (control == KnobCells) {
        surfaceSetKnob(member, primitiveIndex, primitive, value, record);
        return;
    }
    if (event != EuEventChanged)
        return;
    // The order of the tests matters. A soft-key release, id 4 with value 0, fails the second test
    // and reaches surfaceSetSwitch, which drops ids below R1.
    if (control <= Trackball3)
        surfaceSetTrackball(control, primitiveIndex, record);
    else if (control == SoftKeys && value != 0) // a release would run the key a second time
        surfaceSetSoftkey(member);
    else if (control <= PageSelect)
        surfaceSetSwitch(control, primitive, short(value));
}

// Searches for the key by the index its container assigned, so it does not rely on indices
// matching the table order. An unknown index does nothing.
void ZarnColorProcessor::surfaceSetSoftkey(unsigned int member)
{
    for (int key = 0; key < 16; ++key) {
        if (d->softKeyMembers[key] == member) {
            // Goes straight to the handler, so soft keys work the same on every page and without a
            // device. Only the press is sent.
            PLXActionEventHandler::Instance().dispatchButtonEvent(*softKeys[key].action, true);
            return;
        }
    }
}

// Handles one unit: primitive 5 is the ring and primitive 0 the ball, whose X and Y movements sit
// at bytes 4 and 8 of the record.
void ZarnColorProcessor::surfaceSetTrackball(unsigned int unit, unsigned int primitiveIndex, void* record)
{
    if (!d->device || unit > 2)
        return;
    if (primitiveIndex == 5) {
        d->device->updateWheel(int(unit), double(readInt(record, 4)));
    } else if (primitiveIndex == 0) {
        // Ball movements change sign and ring movements do not: a 3 in the record reaches the
        // device as -3. The axes are sent as two separate events.
        d->device->updateBallX(int(unit), -double(readInt(record, 4)));
        d->device->updateBallY(int(unit), -double(readInt(record, 8)));
    }
}

// Handles a cell's knob and its press switch, which are primitives 0 and 2 as InitKnobCell set
// them up.
void ZarnColorProcessor::surfaceSetKnob(unsigned int member, unsigned int primitiveIndex, EuPrimitiveControl*,
                                        unsigned short value, void* record)
{
    int const knob = d->knobForMember(member);
    if (knob < 0 || !d->device)
        return;
    if (primitiveIndex == 0) {
        int const position = readPosition(record);
        // The device wants movements: going from 32767 to 32770 gives 3, and going back gives -3.
        int const delta = position - d->knobPositions[std::size_t(knob)];
        // Stored even if the knob has no action on this page; otherwise the movement made here
        // would arrive in one jump after a page change.
        d->knobPositions[std::size_t(knob)] = position;
        d->device->updateAnalogKnob(knob, double(delta));
    } else if (primitiveIndex == 2) {
        d->device->updateKnobKey(knob, keyState(value));
    }
}

// The lower bound also filters the soft-key releases that OnPrimitiveCallback lets through.
void ZarnColorProcessor::surfaceSetSwitch(unsigned int control, EuPrimitiveControl*, short value)
{
    if (d->device && control >= R1 && control <= PageSelect)
        d->device->updateKey(int(control), keyState(value));
}

// Writes to primitive 3, the cell's label. A knob number outside 0 to 5 is ignored, which matters
// because it comes from the stored assignments.
void ZarnColorProcessor::setKnobCellName(int knob, tEuString const& text)
{
    if (knob >= 0 && knob < 6)
        euPrimitive(d->knobCells[std::size_t(knob)], 3)->ChangeText(text, 0);
}

// Even positions are the balls and odd ones the wheels, in the order of nameDisplays.
void ZarnColorProcessor::setTrackballOrWheelName(int position, tEuString const& text)
{
    if (position >= 0 && position < 6)
        euPrimitive(d->nameDisplays[std::size_t(position)], 0)->ChangeText(text, 0);
}

void ZarnColorProcessor::setTrackballOrWheelValue(int position, tEuString const& text)
{
    if (position >= 0 && position < 6)
        euPrimitive(d->valueDisplays[std::size_t(position)], 0)->ChangeText(text, 0);
}

// Sets the text shown for one position of the knob, not for the whole cell. The range check comes
// before the cast, which would turn 65536 into 0.
void ZarnColorProcessor::setKnobCellValue(int knob, int index, tEuString const& text)
{
    if (knob >= 0 && knob < 6 && index >= 0 && index <= 0xFFFF)
        euPrimitive(d->knobCells[std::size_t(knob)], 0)->ChangeAlgorithmicTextAt(text, (unsigned short)index);
}

// Changes primitive 1, the part that also takes the colour in ExUtils; the switch's own state in
// primitive 0 stays as it is.
void ZarnColorProcessor::setSwitch(ZarnColorControlId control, bool on)
{
    if (control >= R1 && control <= PageSelect)
        euPrimitive(d->switches[std::size_t(control - R1)], 1)->SetCurrentIndex(on ? 1 : 0, 0);
}

// Changes primitive 0, so this sets the state of the switch itself, unlike setSwitch.
void ZarnColorProcessor::setMouseInjectionEnabled(bool on)
{
    if (EuPrimitiveControl* p = euPrimitive(d->switches[MouseInjection - R1], 0))
        p->SetCurrentIndex(on ? 1 : 0, 0);
}

// The page is the current value of the Page Select switch. A failed query also gives 0, so a
// caller cannot tell it from the first page.
int ZarnColorProcessor::getCurrentSoftkeyPageNumber()
{
    EuPrimitiveControl* p = euPrimitive(d->switches[PageSelect - R1], 0);
    unsigned short index = 0;
    if (!p || p->GetCurrentIndex(index) != 0)
        return 0;
    return index;
}

// Asks the switch how many values it has and ignores a page outside them: with a size of 2, pages
// 0 and 1 are accepted and 2 is not.
void ZarnColorProcessor::goToSoftkeyPageNumber(int page)
{
    EuPrimitiveControl* p = euPrimitive(d->switches[PageSelect - R1], 0);
    unsigned short size = 0;
    if (p && p->GetValueTableSize(size) == 0 && page >= 0 && page < size)
        p->SetCurrentIndex((unsigned short)page, 0);
}

} // namespace ZarnUiDevice
