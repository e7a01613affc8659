#pragma once

namespace Effect {
class Context;
} // namespace Effect

namespace OpenCL {

// Makes and initialises the OpenCL context of an effect context (Effect::Context::setupOCL).
bool setupEffectContext(Effect::Context& context);
// Registers setupEffectContext as the effect context's OpenCL set-up; the application calls it at start.
void installEffectContextSetup();

} // namespace OpenCL
