#pragma once

#include "platform/os/ProgramLauncher.h"

// Runs a companion application bundle with one argument: "video" for a non-zero kind flag, "audio"
// for 0. Answers the launch status, 0 on success, and fills the serial number.
int run_program(char const* bundlePath, zarn::os::ProcessSerialNumber* serialNumber, int kind);

constexpr int kCompanionTimeLimitMilliseconds = 10 * 60 * 1000;

// Runs the bundle and keeps the GUI turning behind a tiny modal dialog until it has quit. False when it
// could not be launched, or when it did not quit within the time limit (it is then stopped).
bool run_bundle_and_wait_for_termination(char const* bundlePath, int kind,
                                         int timeLimitMilliseconds = kCompanionTimeLimitMilliseconds);
