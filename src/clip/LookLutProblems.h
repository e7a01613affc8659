#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace LUTLoader {
class TableHold;
} // namespace LUTLoader

namespace TOVA {

class Clip;

// A LUT that a clip's look switches on but that a render cannot apply: the look's creative LUT or a LUT
// effect of its stack whose file is missing or does not read. A LUT switched off is none.
struct LookLutProblem
{
    QString what;   // "creative LUT", "3D LUT effect", "1D LUT effect"
    QString file;   // as the look names it
    QString reason; // in a user's words: "the file does not exist", "the file is 80.0 MB; …"
    // "its creative LUT /luts/a.cube cannot be read: the file does not exist"
    QString text() const;
};

std::vector<LookLutProblem> lookLutProblems(Clip const& clip);
// The same read through a render's hold of its tables: what it finds readable is what every frame applies.
std::vector<LookLutProblem> lookLutProblems(Clip const& clip, LUTLoader::TableHold& tables);

// Why a creative LUT file does not read, as the LUT readers tell it: "the file does not exist", or for a
// .cube what the reader refuses (its size, a long line, missing entries); empty when nothing is found wrong.
// A LUT effect's file is judged by the reader the render loads it with.
QString lutFileReason(QString const& file);

// The LUT files the clip's look applies now: its creative LUT switched on, the LUT effects it switches on.
QStringList lookLutFiles(Clip const& clip);

// The creative LUT the clip's look switches on and whether its table is read; an empty file for none.
struct CreativeLutState
{
    QString file;
    bool read = false;
};
CreativeLutState creativeLutState(Clip const& clip);

// The first problem of the clip's look in one line that names the clip; empty when it has none.
QString lookLutFault(Clip const& clip);
// The same naming the look's owner in words of the caller's ("the right eye A002_C001 of A001_C001"), read
// through the render's hold of its tables.
QString lookLutFault(Clip const& clip, QString const& owner, LUTLoader::TableHold& tables);

} // namespace TOVA
