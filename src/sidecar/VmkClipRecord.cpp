/*
 * Implements the parts of the plain-data clip record that do more than return a member: naming the
 * sidecar files, making and finding looks, and copying stills and audio in and out. Looks come
 * from a factory fixed at construction, and the active look is held apart from the look list.
 */
#include "sidecar/VmkClipRecord.h"

#include "decode/ClipFramingSettings.h"
#include "decode/sdk/LutFunctions.h"
#include "look/K7QClipLookSettings.h"

#include <QDir>
#include <QFileInfo>

#include <boost/make_shared.hpp>

VmkClipRecord::VmkClipRecord(QString path, int clipType, LookFactory factory)
    : m_path(std::move(path)), m_clipType(clipType), m_lookFactory(std::move(factory)),
      m_framing(boost::make_shared<ClipFramingSettings>())
{
    // Tests the member, since the parameter has been moved from by now.
    if (!m_lookFactory)
        m_lookFactory = [] { return boost::make_shared<K7QClipLookSettings>(nullptr); };
    // The record starts with an active look while its look list is still empty.
    m_activeLook = m_lookFactory();
}

QStringList VmkClipRecord::getVmkPaths() const
{
    QFileInfo const info(m_path);
    // Cuts only the last suffix: "A001.take2.mov" gives "A001.take2.VMK". The master folder's file
    // comes first, so it wins on load and is the one saved.
    QString const name = info.completeBaseName() + QStringLiteral(".VMK");
    QStringList paths;
    if (!m_masterFolder.isEmpty())
        paths << QDir(m_masterFolder).filePath(name);
    paths << info.dir().filePath(name);
    return paths;
}

QString VmkClipRecord::getVmkPath() const
{
    // The list is never empty, because the path beside the clip is added in any case.
    return getVmkPaths().first();
}

boost::shared_ptr<ClipLookSettings> VmkClipRecord::getLookById(QString const& id) const
{
    // Searches the list alone, so an active look that was not added to it is not found. The
    // entries must not be null.
    for (auto const& look : m_looks)
        if (look->Id().get() == id)
            return look;
    return {};
}

boost::shared_ptr<ClipLookSettings> VmkClipRecord::addNewLook(bool activate)
{
    // The look is not put into m_looks; the caller does that with setLooks.
    auto look = m_lookFactory();
    if (activate)
        m_activeLook = look;
    return look;
}

bool VmkClipRecord::takeClipMatchData(QByteArray const& record)
{
    // Refuses the record on a clip not marked raw and leaves the stored one as it was.
    if (!m_rawClip)
        return false;
    m_clipMatch = record;
    return true;
}

void VmkClipRecord::setUserInfo(QString const& key, QString const& value, QString const& type)
{
    m_userInfo.insert(key, VmkUserInfoValue{value, type});
}

void VmkClipRecord::getFrameRate(int& numerator, int& denominator) const
{
    numerator = m_rateNumerator;
    denominator = m_rateDenominator;
}

void VmkClipRecord::setFrameRate(int numerator, int denominator, double rate)
{
    (void)rate;
    m_rateNumerator = numerator;
    m_rateDenominator = denominator;
}

void VmkClipRecord::setCameraInfo(VmkCameraInfo const& info)
{
    m_hasCameraInfo = true;
    m_cameraInfo = info;
}

void VmkClipRecord::loadCreativeLut(QString const& path)
{
    // The LUT goes to whichever look is active now, so activate the look first; without one the
    // call does nothing.
    if (m_activeLook)
        m_activeLook->CreativeLUT().set(K7QSDK::Load3DLut(path.toUtf8().constData(), nullptr));
}

QList<VmkStill> VmkClipRecord::getStills() const
{
    QList<VmkStill> stills;
    // Hands out the id and sidecar bytes; name and frame range stay available through stills().
    for (Still const& still : m_stills)
        stills.append(VmkStill{still.id, still.sidecar});
    return stills;
}

void VmkClipRecord::createStillFromVmk(QString const& id, QString const& name, long start, long end,
                                       QByteArray const& sidecar)
{
    m_stills.append(Still{id, name, start, end, sidecar});
}

bool VmkClipRecord::getExternalAudioFile(VmkAudioClip& audio) const
{
    // Needs both base audio and a pairing. On false the caller's audio is left untouched.
    if (!m_hasBaseAudio || !m_hasExternalAudio)
        return false;
    audio = m_externalAudio;
    return true;
}

void VmkClipRecord::setExternalAudioFile(VmkAudioClip const& audio)
{
    m_externalAudio = audio;
    m_hasExternalAudio = true;
}
