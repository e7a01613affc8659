#pragma once

class ZarnImageEffectStack;

// The standard effects every look carries, switched off, for the effects panel to show.
class PreloadedEffects
{
public:
    // Appends each standard effect the stack lacks; existing ones keep their place and settings. The
    // QLM2 flag does not change what is added.
    static void addTo(ZarnImageEffectStack& stack, bool qlm2);
};
