// A run's hold on an output name, which every other run sees and which ends with its holder, a killed one
// too: a hidden ".<name>.claim" file beside the name, locked while held and removed when let go. A claim
// file that no process holds is what a run that ended without letting go left: the next run takes it over,
// and the name with it.
#pragma once

#include <QString>

#include <memory>

class NameClaim
{
public:
    enum class Outcome
    {
        // The name was free of claims.
        Claimed,
        // A run that ended without letting go held it: what it left under the name is the taker's.
        TakenOver,
        // A running run holds it.
        Held,
        // The claim file could not be made (a folder without write access).
        Failed
    };

    // The claim on the name of `path`; empty unless the outcome is Claimed or TakenOver.
    static std::unique_ptr<NameClaim> take(QString const& path, Outcome& outcome);
    // The claim file of `path`'s name.
    static QString claimFile(QString const& path);

    ~NameClaim();
    NameClaim(NameClaim const&) = delete;
    NameClaim& operator=(NameClaim const&) = delete;

private:
    NameClaim(int descriptor, QString file);

    int mDescriptor;
    QString mFile;
};
