/*
 * Turns a JSON description into a set of simulated cards and serves them to the whole process
 * through one shared instance. Text from the environment or a caller is first parsed into
 * settings, and configure then builds new cards, swaps them in and injects the listed failures.
 * The mutex guards the card list and the DeckLink API values; lookups hand out shared pointers, so
 * a card outlives its removal from the list while someone holds it. Methods that act on cards take
 * a copy of the list first and work without the mutex.
 */
#include "platform/sdi/sim/SdiSimulation.h"

#include "platform/sdi/decklink/DeckLinkDisplayModes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace SdiSim {

namespace {

// Numbering restarts here with each configuration and runs across both families, so a DeckLink
// card listed first takes this id and an AJA card after it gets 0x50000002.
constexpr uint32_t kFirstDeviceId = 0x50000001;

// Accepts one to three parts of 0 to 255 and packs them from the top byte down: "1.2" gives
// 0x01020000 and "12.4.1" gives 0x0C040100. Empty text fails because its single part is not a
// number. On failure the version may already hold the earlier parts.
bool parseVersion(QString const& text, uint32_t& version)
{
    auto const parts = text.split('.');
    if (parts.isEmpty() || parts.size() > 3) {
        return false;
    }
    version = 0;
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        uint const value = parts[i].toUInt(&ok);
        if (!ok || value > 255) {
            return false;
        }
        version |= value << (24 - 8 * i);
    }
    return true;
}

// The first character lands in the top byte, so "v210" becomes 0x76323130. Text of any other
// length than four is refused and leaves the code untouched.
bool fourCCFromText(QString const& text, uint32_t& code)
{
    QByteArray const bytes = text.toLatin1();
    if (bytes.size() != 4) {
        return false;
    }
    code = uint32_t(uint8_t(bytes[0])) << 24 | uint32_t(uint8_t(bytes[1])) << 16 |
           uint32_t(uint8_t(bytes[2])) << 8 | uint32_t(uint8_t(bytes[3]));
    return true;
}

// Reads a list of names through `convert`, which answers false for a name it does not know.
template <typename T, typename Convert>
bool readList(QJsonObject const& object, char const* key, std::vector<T>& list, std::string& error,
              Convert convert)
{
    // A missing key, or a value that is not an array, reads as an empty array and leaves the list
    // empty, which the cards take as no restriction. Entries before a bad one stay in the list.
    for (auto const value : object.value(key).toArray()) {
        T item{};
        if (!value.isString() || !convert(value.toString(), item)) {
            error = std::string("unknown entry in \"") + key + "\": " + value.toString().toStdString();
            return false;
        }
        list.push_back(item);
    }
    return true;
}

bool parseCard(QJsonObject const& object, size_t index, CardDescription& card, std::string& error)
{
    QString const family = object.value("family").toString();
    if (family == "aja") {
        card.family = Family::Aja;
    } else if (family == "decklink") {
        card.family = Family::DeckLink;
    } else {
        error = "card " + std::to_string(index) + ": family must be \"aja\" or \"decklink\"";
        return false;
    }
    card.name = object.value("name")
                    .toString(family == "aja" ? "Simulated NTV2" : "Simulated DeckLink")
                    .toStdString();
    card.serial = object.value("serial").toString().toStdString();
    // The index counts from 0 over all cards, so the first card without a serial becomes SIM1 and
    // the third SIM3, even if the others have serials of their own.
    if (card.serial.empty()) {
        card.serial = "SIM" + std::to_string(index + 1);
    }
    card.outputs = object.value("outputs").toInt(1);
    card.hdr = object.value("hdr").toBool(false);
    card.configuration = object.value("configuration").toBool(true);
    card.attributes = object.value("attributes").toBool(true);
    card.driverVersion = object.value("driverVersion").toString("1.0.0").toStdString();
    card.frameBuffers = uint32_t(std::max(1, object.value("frameBuffers").toInt(16)));
    // The lists are read in this order and the first bad entry stops the rest, so the error names
    // that one.
    return readList(object, "videoFormats", card.videoFormats, error,
                    [](QString const& name, NTV2VideoFormat& format) {
                        format = NTV2VideoFormatFromName(name.toStdString());
                        return format != NTV2_FORMAT_UNKNOWN;
                    }) &&
           readList(object, "frameBufferFormats", card.frameBufferFormats, error,
                    [](QString const& name, NTV2FrameBufferFormat& format) {
                        format = NTV2FrameBufferFormatFromName(name.toStdString());
                        return format != NTV2_FBF_INVALID;
                    }) &&
           readList(object, "displayModes", card.displayModes, error,
                    [](QString const& name, uint32_t& mode) {
                        // Four characters alone are not enough: the code must also be a display
                        // mode the tables know, or the configuration is refused rather than
                        // yielding a card that can never match it.
                        return fourCCFromText(name, mode) && deckLinkDisplayModeInfo(mode).has_value();
                    }) &&
           readList(
               object, "pixelFormats", card.pixelFormats, error, [](QString const& name, uint32_t& format) {
                   return fourCCFromText(name, format) && deckLinkPixelLayout(format) != PixelLayout::Unknown;
               });
}

bool parseInterrupt(QString const& text, InterruptSource& source)
{
    if (text == "realtime") {
        source = InterruptSource::RealTime;
    } else if (text == "tick") {
        source = InterruptSource::Tick;
    } else if (text == "wait") {
        source = InterruptSource::OnWait;
    } else if (text == "none") {
        source = InterruptSource::None;
    } else {
        return false;
    }
    return true;
}

} // namespace

bool parseSimulationSettings(std::string const& json, SimulationSettings& settings, std::string& error)
{
    QJsonParseError parseError{};
    auto const document = QJsonDocument::fromJson(QByteArray::fromStdString(json), &parseError);
    // Text that fails to parse gives a null document, which is no object either, so this one test
    // covers both cases and the parse error tells them apart.
    if (!document.isObject()) {
        error = parseError.error != QJsonParseError::NoError ? parseError.errorString().toStdString()
                                                             : std::string("not a JSON object");
        return false;
    }
    QJsonObject const root = document.object();
    // Starting from fresh defaults keeps values of an earlier parse from leaking in. After a
    // failure further down, the settings hold whatever was read so far and should be discarded.
    settings = {};
    auto const cards = root.value("cards").toArray();
    for (int i = 0; i < cards.size(); ++i) {
        CardDescription card;
        if (!parseCard(cards[i].toObject(), size_t(i), card, error)) {
            return false;
        }
        settings.cards.push_back(std::move(card));
    }
    settings.deckLinkApi = root.value("deckLinkApi").toBool(true);
    // An absent key keeps the default. A present key of the wrong type reads as empty text and so
    // fails instead of being ignored.
    if (root.contains("deckLinkApiVersion") &&
        !parseVersion(root.value("deckLinkApiVersion").toString(), settings.deckLinkApiVersion)) {
        error = "deckLinkApiVersion must read major.minor.point";
        return false;
    }
    if (root.contains("interrupt") &&
        !parseInterrupt(root.value("interrupt").toString(), settings.options.interrupt)) {
        error = "interrupt must be \"realtime\", \"tick\", \"wait\" or \"none\"";
        return false;
    }
    // A negative time-out becomes 0, so a wait gives up at once unless its interrupt is already
    // there.
    settings.options.waitTimeoutMs =
        std::max(0, root.value("waitTimeoutMs").toInt(settings.options.waitTimeoutMs));
    settings.options.keepFrameBytes = root.value("keepFrameBytes").toBool(settings.options.keepFrameBytes);
    settings.options.frameHistory =
        size_t(std::max(1, root.value("frameHistory").toInt(int(settings.options.frameHistory))));
    settings.options.dumpFolder = root.value("dumpFolder").toString().toStdString();
    for (auto const value : root.value("failures").toArray()) {
        auto const object = value.toObject();
        InjectedFailure failure;
        failure.card = object.value("card").toString().toStdString();
        failure.call = object.value("call").toString().toStdString();
        // Without a count the failure applies to every matching call until it is cleared.
        failure.times = object.value("times").toInt(-1);
        failure.result = object.value("result").toVariant().toLongLong();
        // A missing result converts to 0 just like an explicit 0, so the key itself decides
        // whether the default applies.
        if (!object.contains("result")) {
            failure.result = static_cast<int64_t>(E_FAIL);
        }
        if (failure.call.empty()) {
            error = "a failure names no call";
            return false;
        }
        settings.failures.push_back(std::move(failure));
    }
    return true;
}

SdiSimulation::SdiSimulation()
{
    configureFromEnvironment();
}

void SdiSimulation::configureFromEnvironment()
{
    SimulationSettings settings;
    // Without the setting the DeckLink API is absent as well. A setting that merely omits the key
    // has it present, because the parser resets the settings and applies its own default.
    settings.deckLinkApi = false;
    if (char const* text = std::getenv(kEnvironmentSetting); text && *text) {
        std::string error;
        if (!parseSimulationSettings(text, settings, error)) {
            std::fprintf(stderr, "%s: %s; no simulated SDI cards\n", kEnvironmentSetting, error.c_str());
            // The parser may have stored some cards before it failed, so they are dropped here.
            settings = {};
            settings.deckLinkApi = false;
        }
    }
    configure(std::move(settings));
}

SdiSimulation& SdiSimulation::instance()
{
    // Built on the first call, which also reads the environment. The constructor runs inside this
    // initialization, so nothing it calls may come back through instance().
    static SdiSimulation simulation;
    return simulation;
}

void SdiSimulation::configure(SimulationSettings settings)
{
    // The new cards are built before the lock is taken, so lookups see either the complete old set
    // or the complete new one.
    std::vector<std::shared_ptr<SimCard>> cards;
    uint32_t deviceId = kFirstDeviceId;
    for (auto& description : settings.cards) {
        cards.push_back(std::make_shared<SimCard>(std::move(description), settings.options, deviceId++));
    }
    // Declared outside the locked block so that the old cards are released after the mutex.
    // Destroying a card joins its ticker thread, which should not hold up other callers.
    std::vector<std::shared_ptr<SimCard>> previous;
    {
        std::lock_guard lock(mMutex);
        previous.swap(mCards);
        mCards = std::move(cards);
        mDeckLinkApi = settings.deckLinkApi;
        mDeckLinkApiVersion = settings.deckLinkApiVersion;
    }
    // New cards come with empty logs, but this log outlives a configuration and must be emptied by
    // hand.
    mSystemLog.clear();
    mSystemLog.clearFailures();
    // This has to follow the swap, since failures find their card by serial in the current list.
    for (auto& failure : settings.failures) {
        injectFailure(std::move(failure));
    }
}

bool SdiSimulation::configureFromJson(std::string const& json, std::string* error)
{
    SimulationSettings settings;
    std::string message;
    if (!parseSimulationSettings(json, settings, message)) {
        if (error) {
            *error = message;
        }
        return false;
    }
    configure(std::move(settings));
    return true;
}

std::vector<std::shared_ptr<SimCard>> SdiSimulation::cards() const
{
    std::lock_guard lock(mMutex);
    return mCards;
}

std::vector<std::shared_ptr<SimCard>> SdiSimulation::cards(Family family) const
{
    std::lock_guard lock(mMutex);
    std::vector<std::shared_ptr<SimCard>> found;
    for (auto const& card : mCards) {
        if (card->description().family == family) {
            found.push_back(card);
        }
    }
    return found;
}

std::shared_ptr<SimCard> SdiSimulation::card(std::string const& serial) const
{
    std::lock_guard lock(mMutex);
    // Serials are not checked for duplicates; the first card in configuration order wins.
    for (auto const& card : mCards) {
        if (card->serial() == serial) {
            return card;
        }
    }
    return nullptr;
}

std::shared_ptr<SimCard> SdiSimulation::ajaCardAtIndex(uint32_t index) const
{
    // The index counts AJA cards only. The mutex is not recursive and cards() locks it, so it must
    // not be held here.
    auto const aja = cards(Family::Aja);
    return index < aja.size() ? aja[index] : nullptr;
}

std::shared_ptr<SimCard> SdiSimulation::ajaCardWithDeviceId(uint32_t deviceId) const
{
    std::lock_guard lock(mMutex);
    for (auto const& card : mCards) {
        if (card->description().family == Family::Aja && card->deviceId() == deviceId) {
            return card;
        }
    }
    return nullptr;
}

bool SdiSimulation::deckLinkApiPresent() const
{
    std::lock_guard lock(mMutex);
    return mDeckLinkApi;
}

uint32_t SdiSimulation::deckLinkApiVersion() const
{
    std::lock_guard lock(mMutex);
    return mDeckLinkApiVersion;
}

void SdiSimulation::injectFailure(InjectedFailure failure)
{
    if (!failure.card.empty()) {
        // A serial that matches no card drops the failure silently.
        if (auto const target = card(failure.card)) {
            target->log().injectFailure(std::move(failure));
        }
        return;
    }
    // Each log gets its own copy and counts it down alone: with two cards and times 1, the call
    // can fail three times, once per card and once in the system log.
    for (auto const& each : cards()) {
        each->log().injectFailure(failure);
    }
    mSystemLog.injectFailure(std::move(failure));
}

void SdiSimulation::tick()
{
    for (auto const& card : cards()) {
        card->tick();
    }
}

void SdiSimulation::setInterruptSource(InterruptSource source)
{
    for (auto const& card : cards()) {
        card->setInterruptSource(source);
    }
}

} // namespace SdiSim
