#pragma once

// Where a snapshot for another application goes; presets carry it, preset files never store it.
enum OpenInMode : int
{
    OpenInNone = 0,
};
