#include "clip/LookLutProblems.h"

#include "clip/Clip.h"
#include "core/RegularFile.h"
#include "effects/ZarnEffectProperty.h"
#include "effects/ZarnImageEffect.h"
#include "effects/ZarnImageEffectStack.h"
#include "look/K7QClipLookSettings.h"
#include "lut/TableHold.h"

#include <QFileInfo>
#include <QVariant>

#include <filesystem>
#include <system_error>

namespace TOVA {

namespace {

bool fileThere(QString const& file)
{
    std::error_code error;
    return std::filesystem::exists(std::filesystem::status(QFile::encodeName(file).toStdString(), error));
}

bool isCube(QString const& file)
{
    return QFileInfo(file).suffix().compare(QLatin1String("cube"), Qt::CaseInsensitive) == 0;
}

// The value of the effect's enabled property of the key, as the render's graph reads it: a later one wins.
QVariant enabledValue(ZarnImageEffect const& effect, QLatin1String key)
{
    QVariant value;
    for (auto const& property : effect.getProperties())
        if (property && property->isEnabled() && property->getKeyName() == key)
            value = property->getValue();
    return value;
}

// Each LUT effect the look's stack switches on and names a file for, as the render's graph takes them.
template <typename Each> void forEachLutEffect(ClipLookSettings& look, Each const& each)
{
    for (auto const& effect : look.renderedEffects()) {
        if (!effect || !effect->isEnabled())
            continue;
        bool const threeD = effect->getEffectId() == ZarnImageEffect::Lut3D;
        if (!threeD && effect->getEffectId() != ZarnImageEffect::Lut1D)
            continue;
        std::string const path = enabledValue(*effect, QLatin1String("lut_path")).toString().toStdString();
        // Named but of an edge no lattice has (0 in a sidecar), the render's graph would leave it out.
        if (path.empty() || (!threeD && !effect->hasValidSettings()))
            continue;
        each(*effect, threeD, path);
    }
}

void addEffectProblems(ClipLookSettings& look, LUTLoader::TableHold& tables,
                       std::vector<LookLutProblem>& problems)
{
    forEachLutEffect(look, [&](ZarnImageEffect const& effect, bool threeD, std::string const& path) {
        // The reading the render's frames apply: a file it refuses would be left out of them.
        std::string const reason =
            threeD
                ? tables.check3DLUT(
                      path, static_cast<long>(enabledValue(effect, QLatin1String("edge_length")).toFloat()))
                : tables.check1DLUT(path);
        if (!reason.empty())
            problems.push_back({threeD ? QStringLiteral("3D LUT effect") : QStringLiteral("1D LUT effect"),
                                QString::fromStdString(path), QString::fromStdString(reason)});
    });
}

} // namespace

QString lutFileReason(QString const& file)
{
    if (!fileThere(file))
        return QStringLiteral("the file does not exist");
    // A FIFO would hold the read until something writes to it.
    if (QString const why = RegularFile::refusal(file); !why.isEmpty())
        return why;
    if (isCube(file))
        return QString::fromStdString(
            LUTLoader::describe3DCubeProblem(QFile::encodeName(file).toStdString()));
    return {};
}

QString LookLutProblem::text() const
{
    return QStringLiteral("its %1 %2 cannot be read: %3").arg(what, file, reason);
}

std::vector<LookLutProblem> lookLutProblems(Clip const& clip)
{
    LUTLoader::TableHold tables(nullptr);
    return lookLutProblems(clip, tables);
}

std::vector<LookLutProblem> lookLutProblems(Clip const& clip, LUTLoader::TableHold& tables)
{
    std::vector<LookLutProblem> problems;
    auto const look = clip.getLookSettings();
    if (!look)
        return problems;
    if (auto const raw = boost::dynamic_pointer_cast<K7QClipLookSettings>(look)) {
        // The file as it stands now, whatever the look read of it before (a job that waited, a file revised
        // or moved away since): the table the check finds is the one every frame of the render develops
        // with.
        if (QString const file = creativeLutState(clip).file; !file.isEmpty()) {
            std::string why;
            if (!tables.creativeLut(file.toStdString(), &why))
                problems.push_back({QStringLiteral("creative LUT"), file, QString::fromStdString(why)});
        }
    }
    addEffectProblems(*look, tables, problems);
    return problems;
}

QStringList lookLutFiles(Clip const& clip)
{
    QStringList files;
    auto const look = clip.getLookSettings();
    if (!look)
        return files;
    if (auto const raw = boost::dynamic_pointer_cast<K7QClipLookSettings>(look))
        if (raw->getCreativeLutEnabled()) {
            // One that stopped reading is watched too: the look reads it again once it does.
            QString const path = raw->getCreativeLutPath();
            files << (path.isEmpty() ? raw->unreadCreativeLut().path : path);
        }
    forEachLutEffect(*look, [&](ZarnImageEffect const&, bool, std::string const& path) {
        files << QString::fromStdString(path);
    });
    files.removeAll(QString());
    files.removeDuplicates();
    return files;
}

CreativeLutState creativeLutState(Clip const& clip)
{
    auto const raw = boost::dynamic_pointer_cast<K7QClipLookSettings>(clip.getLookSettings());
    if (!raw || !raw->getCreativeLutEnabled())
        return {};
    QString const path = raw->getCreativeLutPath();
    if (!path.isEmpty())
        return {path, true};
    return {raw->unreadCreativeLut().path, false};
}

QString lookLutFault(Clip const& clip)
{
    LUTLoader::TableHold tables(nullptr);
    return lookLutFault(clip, clip.base_name(), tables);
}

QString lookLutFault(Clip const& clip, QString const& owner, LUTLoader::TableHold& tables)
{
    std::vector<LookLutProblem> const problems = lookLutProblems(clip, tables);
    if (problems.empty())
        return {};
    return QStringLiteral("the look of %1 cannot be applied: %2").arg(owner, problems.front().text());
}

} // namespace TOVA
