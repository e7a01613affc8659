#pragma once

#include <QString>

#include <cstdint>
#include <span>

// Every export format type with its kind and the names it goes by. The names differ by where they are
// shown, so each place has its own column; an empty cell means that place has no name for the type.
class ExportFormatTable
{
public:
    enum class Kind
    {
        None,     // no output (the decode speed test)
        Still,    // one image file per frame
        Movie,    // one movie file per clip or timeline
        Wrapper,  // a QuickTime file that refers to the clip's own media
        Raw,      // K7Q media trimmed or copied as it is
        Plugin,   // written by an exporter plug-in
        Snapshot, // one frame of a clip
        Audio     // sound only
    };

    struct Row
    {
        std::int32_t code;
        Kind kind;
        char const* name;   // the format's own name (ExportFormat's name map)
        char const* job;    // a job's format description in the batch list
        char const* preset; // the preset list's Format column (movie kinds add their codec)
        char const* setup;  // the subject of the format page's not-set-up message
        char const* choice; // the format page's list entry
        char const* transform; // the name of the format page's output transform row
    };

    ExportFormatTable() = delete;

    static std::span<Row const> rows();
    // The row of a type, or null for a type the table does not know.
    static Row const* find(std::int32_t code);

    static Kind kind(std::int32_t code);
    static QString name(std::int32_t code);
    // "Unknown" for a type without a description.
    static QString jobDescription(std::int32_t code);
    static QString presetColumn(std::int32_t code);
    static QString setupSubject(std::int32_t code);
    static QString choice(std::int32_t code);
    static QString transformRow(std::int32_t code);
};
