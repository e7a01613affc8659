#pragma once

#include <QString>
#include <QStringList>

class QWidget;
class TovaNonModalErrorDialog;

// What the window tells of sidecar files the autosave could not write (each "FILE: REASON"): the clips
// keep their grades in this session only.
QString sidecarsNotWrittenText(QStringList const& notWritten);

// Said in the window's error box as soon as the autosave finds it.
void saySidecarsNotWritten(TovaNonModalErrorDialog* box, QStringList const& notWritten);

// What the window tells of a clip's own sidecar that does not read ("FILE: REASON").
QString sidecarNotReadText(QString const& line);

// Said in the window's error box, from any thread, once the clip that met it is read.
void saySidecarNotRead(TovaNonModalErrorDialog* box, QString const& line);

// At quit, once what was waiting is saved: true when every sidecar holds its clip's grade or the user
// chose to quit without them; false (Cancel, Escape) keeps the window open.
bool quitWithoutSidecarsNotWritten(QWidget* parent);
