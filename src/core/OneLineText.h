#pragma once

#include <QString>

// The text with every line break, tab and other control character turned into a space: what a line-based
// list (an EDL, an ALE) writes of a name, so that the name can never end its line or shift its columns.
QString oneLineText(QString text);
