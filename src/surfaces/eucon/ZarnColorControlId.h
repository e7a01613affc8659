#pragma once

namespace ZarnUiDevice {

// The control id of every control of the colour surface that reports events; the trackball rows stand for a
// whole unit (ball and ring). Stored assignments use these values.
enum ZarnColorControlId
{
    Trackball1 = 0,
    Trackball2 = 1,
    Trackball3 = 2,
    KnobCells = 3,
    SoftKeys = 4,
    R1 = 5,
    R2 = 6,
    R3 = 7,
    R4 = 8,
    R5 = 9,
    R6 = 10,
    Nav = 11,
    LeftShift = 12,
    RightShift = 13,
    PageLeft = 14,
    PageRight = 15,
    Bank1 = 16,
    Bank2 = 17,
    Rewind = 18,
    FastForward = 19,
    PlayReverse = 20,
    Stop = 21,
    Play = 22,
    CG1 = 23,
    PG1 = 24,
    CG2 = 25,
    PG2 = 26,
    CG3 = 27,
    PG3 = 28,
    CG4 = 29,
    PG4 = 30,
    MouseInjection = 31,
    PageSelect = 32,
};

} // namespace ZarnUiDevice
