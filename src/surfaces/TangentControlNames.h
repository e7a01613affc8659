#pragma once

#include <array>

// The 60 controls of the directly attached Tangent panel. A key's number is its bit in the input report,
// an analog's its byte among the encoder deltas; component ids are the key number, or 41 plus the encoder
// number. The names are the identity of a control in page assignments and in the stored settings.
namespace ZarnUiDevice::Tangent {

inline constexpr char const Display0_Encoder_A_Button[] = "Display0_Encoder_A_Button";
inline constexpr char const Display0_Encoder_B_Button[] = "Display0_Encoder_B_Button";
inline constexpr char const Display0_Encoder_C_Button[] = "Display0_Encoder_C_Button";
inline constexpr char const Display1_Encoder_A_Button[] = "Display1_Encoder_A_Button";
inline constexpr char const Display1_Encoder_B_Button[] = "Display1_Encoder_B_Button";
inline constexpr char const Display1_Encoder_C_Button[] = "Display1_Encoder_C_Button";
inline constexpr char const Display2_Encoder_A_Button[] = "Display2_Encoder_A_Button";
inline constexpr char const Display2_Encoder_B_Button[] = "Display2_Encoder_B_Button";
inline constexpr char const Display2_Encoder_C_Button[] = "Display2_Encoder_C_Button";
inline constexpr char const ALT[] = "ALT";
inline constexpr char const Display0_A[] = "Display0_A";
inline constexpr char const Display0_B[] = "Display0_B";
inline constexpr char const Display0_C[] = "Display0_C";
inline constexpr char const Ball0_O[] = "Ball0_O";
inline constexpr char const Ball0_DOT[] = "Ball0_DOT";
inline constexpr char const Display1_A[] = "Display1_A";
inline constexpr char const Display1_B[] = "Display1_B";
inline constexpr char const Display1_C[] = "Display1_C";
inline constexpr char const Ball1_O[] = "Ball1_O";
inline constexpr char const Ball1_DOT[] = "Ball1_DOT";
inline constexpr char const Display2_A[] = "Display2_A";
inline constexpr char const Display2_B[] = "Display2_B";
inline constexpr char const Display2_C[] = "Display2_C";
inline constexpr char const Ball2_O[] = "Ball2_O";
inline constexpr char const Ball2_DOT[] = "Ball2_DOT";
inline constexpr char const UP[] = "UP";
inline constexpr char const DOWN[] = "DOWN";
inline constexpr char const F7[] = "F7";
inline constexpr char const F8[] = "F8";
inline constexpr char const F9[] = "F9";
inline constexpr char const F4[] = "F4";
inline constexpr char const F5[] = "F5";
inline constexpr char const F6[] = "F6";
inline constexpr char const F1[] = "F1";
inline constexpr char const F2[] = "F2";
inline constexpr char const F3[] = "F3";
inline constexpr char const PREV[] = "PREV";
inline constexpr char const NEXT[] = "NEXT";
inline constexpr char const PLAY_REV[] = "PLAY_REV";
inline constexpr char const STOP[] = "STOP";
inline constexpr char const PLAY[] = "PLAY";
inline constexpr char const Display0_Encoder_A[] = "Display0_Encoder_A";
inline constexpr char const Display0_Encoder_B[] = "Display0_Encoder_B";
inline constexpr char const Display0_Encoder_C[] = "Display0_Encoder_C";
inline constexpr char const Display1_Encoder_A[] = "Display1_Encoder_A";
inline constexpr char const Display1_Encoder_B[] = "Display1_Encoder_B";
inline constexpr char const Display1_Encoder_C[] = "Display1_Encoder_C";
inline constexpr char const Display2_Encoder_A[] = "Display2_Encoder_A";
inline constexpr char const Display2_Encoder_B[] = "Display2_Encoder_B";
inline constexpr char const Display2_Encoder_C[] = "Display2_Encoder_C";
inline constexpr char const Ball0_Dial[] = "Ball0_Dial";
inline constexpr char const Ball1_Dial[] = "Ball1_Dial";
inline constexpr char const Ball2_Dial[] = "Ball2_Dial";
inline constexpr char const Playback_Dial[] = "Playback_Dial";
inline constexpr char const Ball0_X[] = "Ball0_X";
inline constexpr char const Ball0_Y[] = "Ball0_Y";
inline constexpr char const Ball1_X[] = "Ball1_X";
inline constexpr char const Ball1_Y[] = "Ball1_Y";
inline constexpr char const Ball2_X[] = "Ball2_X";
inline constexpr char const Ball2_Y[] = "Ball2_Y";

inline constexpr int KeyCount = 41;
inline constexpr int AnalogCount = 19;
inline constexpr int FirstAnalogComponentId = KeyCount;

// By key number.
inline constexpr std::array<char const*, KeyCount> keyNames{{
    Display0_Encoder_A_Button,
    Display0_Encoder_B_Button,
    Display0_Encoder_C_Button,
    Display1_Encoder_A_Button,
    Display1_Encoder_B_Button,
    Display1_Encoder_C_Button,
    Display2_Encoder_A_Button,
    Display2_Encoder_B_Button,
    Display2_Encoder_C_Button,
    ALT,
    Display0_A,
    Display0_B,
    Display0_C,
    Ball0_O,
    Ball0_DOT,
    Display1_A,
    Display1_B,
    Display1_C,
    Ball1_O,
    Ball1_DOT,
    Display2_A,
    Display2_B,
    Display2_C,
    Ball2_O,
    Ball2_DOT,
    UP,
    DOWN,
    F7,
    F8,
    F9,
    F4,
    F5,
    F6,
    F1,
    F2,
    F3,
    PREV,
    NEXT,
    PLAY_REV,
    STOP,
    PLAY,
}};

// By encoder number.
inline constexpr std::array<char const*, AnalogCount> analogNames{{
    Display0_Encoder_A,
    Display0_Encoder_B,
    Display0_Encoder_C,
    Display1_Encoder_A,
    Display1_Encoder_B,
    Display1_Encoder_C,
    Display2_Encoder_A,
    Display2_Encoder_B,
    Display2_Encoder_C,
    Ball0_Dial,
    Ball1_Dial,
    Ball2_Dial,
    Playback_Dial,
    Ball0_X,
    Ball0_Y,
    Ball1_X,
    Ball1_Y,
    Ball2_X,
    Ball2_Y,
}};

} // namespace ZarnUiDevice::Tangent
