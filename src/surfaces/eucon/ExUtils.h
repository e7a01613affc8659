/*
 * Declares the set-up functions for the SDK controls that the EuCon processors own and pass in by
 * reference.
 */
#pragma once

#include "platform/eucon/EuConSdk.h"

// Put one SDK control into its initial state; the SDK results are not used.
namespace ExUtils {

// Here and below, a null processor means that the control is prepared but not added.
void InitTrackball(EuControlTrackball& control, unsigned int id, int number, EuProcessor* processor);
void InitSwitch(EuControlSwitch& control, unsigned int id, int number, tSWITCH mode, tEuString const& name,
                EuProcessor* processor);
// The array must already be set up; member is an output that the caller keeps to recognise the
// cell in callbacks.
void InitKnobCell(EuControlKnobCell& cell, tEuString const& name, int, tEuString const& algorithmicText,
                  unsigned int& member, EuControlKnobCellArray& array);
void InitTextDisplay(EuControlTextDisplay& control, unsigned int id, int number, tEuString const& text,
                     EuProcessor* processor);
void InitKnobCellArray(EuControlKnobCellArray& array, unsigned int id, int number, EuProcessor* processor);
void InitSoftKeyContainer(EuControlSwitchArray& container, unsigned int id, tEuString const& name,
                          EuProcessor* processor);
// Puts the key into a container and returns its index in member, whereas the next two overloads
// add a key with its own id.
void InitSoftKey(EuControlSwitch& key, tEuString const& name, unsigned int& member, EuControlSwitchArray& container);
void InitSoftKey(EuControlSwitch& key, unsigned int id, int number, tEuString const& name, EuProcessor* processor);
// Lets the caller choose switch mode and colour.
void InitSoftKey(EuControlSwitch& key, unsigned int id, int number, tEuString const& name, tSWITCH mode,
                 tLEDColor color, EuProcessor* processor);
void InitWheel(EuControlWheel& control, unsigned int id, EuProcessor* processor);
void InitFader(EuControlFader& control, unsigned int id, EuProcessor* processor);
void InitMeter(EuControlMultiMeter& control, unsigned int id, EuProcessor* processor);

} // namespace ExUtils
