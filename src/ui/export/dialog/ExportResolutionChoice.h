#pragma once

class ExportFormat;
class QComboBox;
class QGroupBox;
class QPushButton;
class QString;
class QSize;

// The resolution and output-location choosers that the format page and the stills exporter share: their
// entries, and how a format's resolution fields map onto the resolution entries and back.
namespace ExportResolutionChoice {

// The five sizes, then "Custom", "Clip", "1/2 Clip", "1/4 Clip" and "Cropped Size".
void fillResolutionBox(QComboBox* box);
// The entry carrying the size, or -1.
int sizeIndex(QComboBox const* box, QSize const& size);
// The first set clip-size flag's entry, else the entry of the format's size, else "Custom".
int indexFor(QComboBox const* box, ExportFormat const& format);
// The chosen clip-size flag alone, or for a size or "Custom" the width and height given.
void write(QComboBox const* box, int width, int height, ExportFormat& format);
// True while the chosen entry is "Custom".
bool isCustom(QComboBox const* box);

// "Ask for Output Filename" (2), "Output with Clip Filename to Clip Folder" (0), "Custom Output" (1).
void fillLocationBox(QComboBox* box);
// The "Output Location" group: the filled location box and its disabled "Setup..." button, returned through
// the two pointers; a stretch after them when asked.
QGroupBox* newLocationGroup(QComboBox*& location, QPushButton*& setup, bool stretch);
// A push button of the widget library at a fixed size.
QPushButton* fixedButton(QString const& text, int width, int height);

} // namespace ExportResolutionChoice
