#pragma once

class MetadataField;
class QLabel;

// One row of the metadata form: its position in the column table (also its settings-array element), its
// name label and editor, and whether both are shown.
struct MetadataRow
{
    int index = 0;
    QLabel* label = nullptr;
    MetadataField* field = nullptr;
    bool visible = false;
};
