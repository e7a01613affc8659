#pragma once

// The media-processing library's process-wide entry points.
namespace MediaProcessor {

class IHost;

// Called once at start-up; host may be null (no host callbacks).
void initialize(IHost* host);
bool isInitialized();

} // namespace MediaProcessor
