#pragma once

#include <QString>
#include <QStringList>

class ExportPreset;

// What a preset asks of a render of a clip or a sequence that the render does not do, one line each, so
// that every front end says it rather than finishing as if it had: a frame rate other than the one the
// movie or media are written at, and the Final Cut lists that only a project export writes.
struct UnhonouredChoices
{
    // `fps` is the rate the render writes (the clip's or the sequence's), `of` says whose ("the clip's");
    // a render a project export runs leaves the lists to it.
    static QStringList of(ExportPreset const& preset, double fps, QString const& of, bool listsByProject = false);
};
