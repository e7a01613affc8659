#pragma once
// Entry points of the DeckLink card interface.
#include "platform/sdi/decklink/DeckLinkDisplayModes.h"
#include "platform/sdi/decklink/DeckLinkInterfaces.h"
#include "platform/sdi/decklink/DeckLinkTypes.h"

// The card iterator, with one reference for the caller; none when the interface is not installed.
IDeckLinkIterator* CreateDeckLinkIteratorInstance();

// Gives back a text that a DeckLink call allocated.
void DeckLinkReleaseString(char const* text);
