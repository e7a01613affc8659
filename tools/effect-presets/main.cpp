// Writes the built-in effect preset store: a few film looks, each the session data of a film look effect
// with its grain set. The store is written beside the target and renamed into place, so a build that
// stops half-way leaves no half-written store behind.
#include "effects/ZarnImageFilmGrainEffect.h"
#include "platform/os/UsageRequest.h"
#include "ui/effects/EffectPresetDb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstdio>

namespace {

struct FilmLook
{
    char const* name;
    float strength;
    float size;
    float chroma;
    float softness;
    float shadow;
    float highlight;
};

FilmLook const Looks[] = {
    {"Fine 35mm", 0.15f, 1.1f, 0.2f, 0.3f, 0.1f, 0.85f},
    {"Classic 35mm", 0.3f, 1.3f, 0.3f, 0.5f, 0.15f, 0.8f},
    {"Gritty 16mm", 0.55f, 1.7f, 0.45f, 0.7f, 0.2f, 0.75f},
    {"Home Movie 8mm", 0.8f, 2.0f, 0.6f, 1.1f, 0.3f, 0.7f},
};

} // namespace

int main(int argc, char** argv)
{
    if (zarn::os::asksForUsage(argc, argv)) {
        std::printf("usage: %s STORE\n  writes the built-in effect preset store to STORE\n", argv[0]);
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s STORE\n", argv[0]);
        return 2;
    }
    QString const target = QString::fromLocal8Bit(argv[1]);
    QString const partial = target + QStringLiteral(".partial");
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile::remove(partial);
    {
        EffectPresetDb store;
        if (!store.open(partial)) {
            std::fprintf(stderr, "cannot create %s\n", qPrintable(partial));
            return 1;
        }
        for (FilmLook const& look : Looks) {
            ZarnImageFilmGrainEffect effect;
            effect.setStrength(look.strength);
            effect.setSize(look.size);
            effect.setChroma(look.chroma);
            effect.setSoftness(look.softness);
            effect.setLoCutoff(look.shadow);
            effect.setHiCutoff(look.highlight);
            if (store.addPreset(QString::fromLatin1(ZarnImageFilmGrainEffect::ClassId),
                                QString::fromLatin1(look.name), effect.getSessionData())
                < 0) {
                std::fprintf(stderr, "cannot store the preset %s\n", look.name);
                QFile::remove(partial);
                return 1;
            }
        }
    }
    QFile::remove(target);
    if (!QFile::rename(partial, target)) {
        std::fprintf(stderr, "cannot move %s into place\n", qPrintable(partial));
        return 1;
    }
    return 0;
}
