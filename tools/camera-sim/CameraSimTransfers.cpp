/*
 * Answers the host's KFTP packets from files held in memory and pushes tethered files through the
 * host's stream server. handle() runs under m_mutex and keeps one Transfer per id for stores and
 * for retrieves, moving each on as packets arrive. Tethered retrieves become Push entries, which a
 * single thread sends one by one under the rules of m_pushMutex. Where both locks are needed,
 * m_mutex is taken first. Replies go out from handle() with m_mutex held and from the push thread
 * with no lock, so the reply function must bear two threads and must not call back into handle().
 */
#include "CameraSimTransfers.h"

#include "CameraSimStream.h"
#include "CameraSimulator.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

namespace {

// A multiple of three, so each full fragment encodes to 3072 characters without padding and only
// the last one can end in '='.
constexpr size_t kRetrieveFragment = 2304;

// A missing token counts as 0, and so does one that does not start with a number.
long long number(const std::vector<std::string>& tokens, size_t i)
{
    return i < tokens.size() ? std::atoll(tokens[i].c_str()) : 0;
}

} // namespace

// The port is read from m_scenario, which is declared, and so initialised, before it; the
// parameter has been moved from by then.
CameraSimTransfers::CameraSimTransfers(CameraSimTransferScenario scenario, Reply reply)
    : m_scenario(std::move(scenario)), m_reply(std::move(reply)), m_pushPort(m_scenario.pushPort)
{
    loadMediaFolder();
}

CameraSimTransfers::~CameraSimTransfers()
{
    stopPushing();
}

// The join happens outside the lock because the push thread needs it to see the flag and finish.
// The flag stays set, so later pushes are refused, and a second call finds nothing to join.
void CameraSimTransfers::stopPushing()
{
    {
        std::lock_guard<std::mutex> guard(m_pushMutex);
        m_stopPushing = true;
        m_pushes.clear();
    }
    m_pushWake.notify_all();
    if (m_pusher.joinable())
        m_pusher.join();
}

void CameraSimTransfers::takeStream()
{
    if (m_scenario.pushesWhileRecording)
        return;
    std::unique_lock<std::mutex> lock(m_pushMutex);
    // Setting this makes givenUp() true for the push under way; the wait then lasts until
    // pushLoop() clears m_pushing. A push broken off this way is not queued again.
    m_streamTaken = true;
    m_pushWake.wait(lock, [this] { return !m_pushing; });
}

void CameraSimTransfers::releaseStream()
{
    {
        std::lock_guard<std::mutex> guard(m_pushMutex);
        m_streamTaken = false;
    }
    m_pushWake.notify_all();
}

// A held late push comes first and is used up, then the scenario's replacement, then the file's
// own path.
void CameraSimTransfers::queuePush(const std::string& id, const Transfer& t)
{
    std::string path = t.path;
    if (!m_heldPush.empty()) {
        path = m_heldPush;
        m_heldPush.clear();
    } else if (auto const instead = m_scenario.pushedInstead.find(t.path);
               instead != m_scenario.pushedInstead.end()) {
        path = instead->second;
    }
    auto const file = m_scenario.files.find(path);
    // Without a slash find_last_of gives npos, and npos + 1 is 0, so the whole path is the name.
    // An unknown path is pushed as an empty file.
    Push p{id, path.substr(path.find_last_of('/') + 1), file == m_scenario.files.end() ? "" : file->second};
    // Looked up by the path the host asked for, not by the one pushed instead. The limit only
    // shortens: 500 leaves a 200-byte file whole, and a negative value sends 0 bytes.
    if (auto const cut = m_scenario.pushedBytes.find(t.path); cut != m_scenario.pushedBytes.end())
        p.data.resize(std::min<size_t>(p.data.size(), size_t(std::max(0ll, cut->second))));
    std::lock_guard<std::mutex> guard(m_pushMutex);
    if (m_stopPushing)
        return;
    m_pushes.push_back(std::move(p));
    // The thread starts with the first push, so a scenario without any never has one. It waits for
    // the lock held here.
    if (!m_pusher.joinable())
        m_pusher = std::thread([this] { pushLoop(); });
    m_pushWake.notify_all();
}

void CameraSimTransfers::pushLoop()
{
    std::unique_lock<std::mutex> lock(m_pushMutex);
    for (;;) {
        m_pushWake.wait(lock, [this] { return m_stopPushing || (!m_pushes.empty() && !m_streamTaken); });
        if (m_stopPushing)
            return;
        Push const p = std::move(m_pushes.front());
        m_pushes.pop_front();
        // Set before the lock is let go, so takeStream() cannot miss a push that is about to send.
        // The lock must be free during push(), whose givenUp() takes it.
        m_pushing = true;
        lock.unlock();
        push(p);
        lock.lock();
        m_pushing = false;
        // Wakes takeStream(), which may be waiting for this push to end.
        m_pushWake.notify_all();
    }
}

void CameraSimTransfers::push(const Push& p)
{
    // Read when the push is sent, not when it is queued, so a port set in between counts. Without
    // a port the push is dropped and no reply is sent.
    int const port = m_pushPort;
    if (port <= 0)
        return;
    std::vector<uint8_t> const bytes(p.data.begin(), p.data.end());
    // Asked between steps and while waiting for the server, so a stop, a recording or an abort
    // ends the push early.
    auto const givenUp = [&] {
        std::lock_guard<std::mutex> guard(m_pushMutex);
        return m_stopPushing || m_streamTaken || m_aborted.count(p.id) > 0;
    };
    try {
        CameraSimStream stream(port, m_scenario.pushFrom);
        stream.send(CameraSimStream::fileStart(2, int64_t(bytes.size()), m_scenario.pushFragment, p.name));
        // A refused push is not acknowledged: the camera waits until the host aborts the retrieve.
        std::optional<CameraSimStream::Reply> started;
        // Short waits of 20 ms let an abort be noticed quickly within the ten seconds. The first
        // reply of any kind ends the loop, but only kind 2 lets the push go on.
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!started && !givenUp() && std::chrono::steady_clock::now() < deadline)
            started = stream.reply(20);
        if (!started || started->kind != 2)
            return;
        std::vector<CameraSimStream::Packet> const packets =
            CameraSimStream::fileFragments(bytes, m_scenario.pushFragment);
        if (m_scenario.pushFragmentDelayMs <= 0) {
            if (!stream.sendReliably(packets, nullptr, givenUp))
                return;
        } else {
            // Fragment by fragment, each acknowledged before the pause: a resend asks only for the fragment
            // in hand.
            size_t const perFragment = size_t((m_scenario.pushFragment + 8 + 1023) / 1024);
            // With 65536-byte fragments each slice is 65 packets; the last may be shorter, hence
            // the min below.
            for (size_t at = 0; at < packets.size(); at += perFragment) {
                std::this_thread::sleep_for(std::chrono::milliseconds(m_scenario.pushFragmentDelayMs));
                std::vector<CameraSimStream::Packet> const fragment(
                    packets.begin() + long(at),
                    packets.begin() + long(std::min(packets.size(), at + perFragment)));
                if (givenUp() || !stream.sendReliably(fragment, nullptr, givenUp))
                    return;
            }
        }
    } catch (const std::exception&) {
        // An exception that left the thread's function would terminate the program, so a failed
        // push just ends without a reply.
        return;
    }
    // Asked once more, so a push aborted or broken off at the very end is not reported as sent.
    if (!givenUp())
        m_reply("C", "KFTPDATA", {p.id, "1", "0"});
}

// Runs in the constructor, before another thread can use the object, so it takes no lock. A file
// found here replaces a scenario file of the same path.
void CameraSimTransfers::loadMediaFolder()
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (m_scenario.mediaFolder.empty() || !fs::is_directory(m_scenario.mediaFolder, error))
        return;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(m_scenario.mediaFolder, error)) {
        if (!e.is_regular_file(error))
            continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::string const data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // With the media folder "/media", the file "/media/a/b.k7q" gets the key "/a/b.k7q";
        // generic_string keeps forward slashes on every platform.
        std::string key(1, '/');
        key.append(fs::relative(e.path(), m_scenario.mediaFolder, error).generic_string());
        m_scenario.files[key] = data;
    }
}

// For "/clips" with the files "/clips/a.k7q" and "/clips/sub/b.k7q" the result is
// "0|-1|6|a.k7q|7|sub|". A listing given by the scenario is returned unchanged.
std::string CameraSimTransfers::listing(const std::string& folder) const
{
    auto const given = m_scenario.listings.find(folder);
    if (given != m_scenario.listings.end())
        return given->second;
    std::string prefix = folder;
    if (prefix.empty() || prefix.back() != '/')
        prefix += '/';
    // The folder's own entries in name order, each once, folders known by the files below them.
    std::map<std::string, bool> entries;
    for (const auto& file : m_scenario.files) {
        if (file.first.size() <= prefix.size() || file.first.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::string const rest = file.first.substr(prefix.size());
        size_t const slash = rest.find('/');
        // Without a slash the substr takes the whole rest. Several files below one folder share
        // its entry, and once marked as a folder it stays one.
        bool& isFolder = entries[rest.substr(0, slash)];
        isFolder = isFolder || slash != std::string::npos;
    }
    // A plain value list: form 0, no current entry, then flags and name of every entry.
    std::string out = "0|-1|";
    for (const auto& [name, isFolder] : entries) {
        auto const flags = m_scenario.entryFlags.find(prefix + name);
        int const number = flags != m_scenario.entryFlags.end() ? flags->second : (isFolder ? 7 : 6);
        out += std::to_string(number) + "|";
        for (char c : name) {
            // '|' separates values, so a name's own '|' and '%' get a '%' in front: "a|b" becomes
            // "a%|b".
            if (c == '%' || c == '|')
                out += '%';
            out += c;
        }
        out += "|";
    }
    return out;
}

void CameraSimTransfers::storeInMediaFolder(const std::string& path, const std::string& data) const
{
    namespace fs = std::filesystem;
    if (m_scenario.mediaFolder.empty())
        return;
    // relative_path() drops the leading slash; joining an absolute path would replace the media
    // folder instead of extending it.
    fs::path const target = fs::path(m_scenario.mediaFolder) / fs::path(path).relative_path();
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(data.data(), std::streamsize(data.size()));
}

void CameraSimTransfers::removeFromMediaFolder(const std::string& path) const
{
    namespace fs = std::filesystem;
    if (m_scenario.mediaFolder.empty())
        return;
    std::error_code error;
    // The overload with an error code does not throw, so a file already gone from disk is no
    // failure.
    fs::remove(fs::path(m_scenario.mediaFolder) / fs::path(path).relative_path(), error);
}

// Packs three bytes into 24 bits and cuts them into four 6-bit digits; digits beyond the input
// become '='. The single byte "M" (0x4D) gives the digits 19 and 16, so "TQ==".
std::string CameraSimTransfers::base64Encode(const std::string& bytes)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        size_t const n = std::min<size_t>(3, bytes.size() - i);
        unsigned v = 0;
        for (size_t k = 0; k < 3; ++k)
            v = (v << 8) | (k < n ? (unsigned char)bytes[i + k] : 0u);
        for (size_t k = 0; k < 4; ++k)
            out += k <= n ? alphabet[(v >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

// The reverse: four digits give 24 bits, less one byte for each '='. "TQ==" has two pads and
// yields one byte, "M". Empty text decodes to nothing and succeeds; after a false return `out` may
// hold the groups before the bad one.
bool CameraSimTransfers::base64Decode(const std::string& text, std::string& out)
{
    if (text.size() % 4)
        return false;
    out.clear();
    for (size_t i = 0; i < text.size(); i += 4) {
        unsigned v = 0;
        int pads = 0;
        for (size_t k = 0; k < 4; ++k) {
            char c = text[i + k];
            int d = c >= 'A' && c <= 'Z' ? c - 'A'
                  : c >= 'a' && c <= 'z' ? c - 'a' + 26
                  : c >= '0' && c <= '9' ? c - '0' + 52
                  : c == '+'             ? 62
                  : c == '/'             ? 63
                  : c == '='             ? (++pads, 0)
                                         : -1;
            if (d < 0)
                return false;
            v = (v << 6) | unsigned(d);
        }
        for (int k = 0; k < 3 - pads; ++k)
            out += char((v >> (16 - 8 * k)) & 0xFF);
    }
    return true;
}

// Returns a copy made under the lock. A missing file and an empty one both give an empty string.
std::string CameraSimTransfers::file(const std::string& path) const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    auto it = m_scenario.files.find(path);
    return it == m_scenario.files.end() ? std::string() : it->second;
}

// Changes the files in memory only; the media folder on disk is not written.
void CameraSimTransfers::putFile(const std::string& path, const std::string& data)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_scenario.files[path] = data;
}

void CameraSimTransfers::sendRetrieveFragment(const std::string& id, Transfer& t)
{
    // The position follows from the fragment count: a 5000-byte file goes out as 2304, 2304 and
    // 392 bytes, and a fourth call sends nothing.
    size_t const offset = t.nextFragment * kRetrieveFragment;
    if (offset >= t.data.size())
        return;
    std::string const chunk = t.data.substr(offset, kRetrieveFragment);
    // Sleeps with m_mutex held, so other transfer packets wait as well, as on one slow link.
    if (m_scenario.fragmentDelayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(m_scenario.fragmentDelayMs));
    m_reply("S", "KFTPDATA", {id, std::to_string(t.nextFragment), base64Encode(chunk)});
    ++t.nextFragment;
}

// Only a name without the KFTP prefix or a packet without tokens gives false. A KFTP packet that
// fits no branch is taken without an answer.
bool CameraSimTransfers::handle(const CameraSimPacket& p)
{
    if (p.name.rfind("KFTP", 0) != 0 || p.tokens.empty())
        return false;
    std::lock_guard<std::mutex> guard(m_mutex);
    const std::string& id = p.tokens[0];
    if (p.type == "S" && p.name == "KFTPSTOR" && p.tokens.size() >= 5) {
        if (m_scenario.storeError) {
            m_reply("C", "KFTPSTOR", {id, std::to_string(m_scenario.storeError), "0"});
            return true;
        }
        Transfer t;
        t.path = p.tokens[1];
        // The fifth token decides which of the two sizes counts: "1" takes the fourth token,
        // anything else the third.
        t.expected = size_t(number(p.tokens, p.tokens[4] == "1" ? 3 : 2));
        m_stores[id] = t;
        m_reply("C", "KFTPSTOR", {id, "0", std::to_string(m_scenario.offer)});
    } else if (p.type == "S" && p.name == "KFTPDATA" && p.tokens.size() >= 3) {
        auto it = m_stores.find(id);
        if (it == m_stores.end())
            return true;
        std::string bytes;
        // Undecodable text ends the whole store, so later fragments with this id are ignored.
        if (!base64Decode(p.tokens[2], bytes)) {
            m_reply("C", "KFTPDATA", {id, "10", p.tokens[1]});
            m_stores.erase(it);
            return true;
        }
        it->second.data += bytes;
        // Completion goes by bytes received, not by a last-fragment mark. It is tested only here,
        // so even a store of 0 bytes needs one data packet to finish.
        bool const done = it->second.data.size() >= it->second.expected;
        if (m_scenario.pauseFirstStore && p.tokens[1] == "0") {
            m_reply("S", "KFTPPAUS", {id, "1"});
            m_reply("S", "KFTPPAUS", {id, "0"});
        }
        // The answer leaves before the file is stored, but m_mutex is held throughout, so a file()
        // call made on hearing it waits and finds the contents.
        m_reply("C", "KFTPDATA", {id, done ? "1" : "0", p.tokens[1]});
        if (done) {
            m_scenario.files[it->second.path] = it->second.data;
            storeInMediaFolder(it->second.path, it->second.data);
            m_stores.erase(it);
        }
    } else if (p.type == "S" && p.name == "KFTPRETR" && p.tokens.size() >= 4) {
        auto file = m_scenario.files.find(p.tokens[1]);
        if (file == m_scenario.files.end()) {
            m_reply("C", "KFTPRETR", {id, "2", "0", "0", "0"});
            return true;
        }
        // Holds its own copy of the contents, so a later store or delete of the path does not
        // change a running retrieve. For the size, negativeSize comes before statedSize, and that
        // before oversizedFragment, which announces 99 for a file of 100 bytes.
        Transfer t;
        t.path = p.tokens[1];
        t.data = file->second;
        t.tethered = p.tokens.size() >= 5 && p.tokens[4] == "1";
        // The oversized fault announces one byte less than it then sends.
        std::string const size = m_scenario.negativeSize      ? "-5"
                                 : m_scenario.statedSize >= 0 ? std::to_string(m_scenario.statedSize)
                                 : m_scenario.oversizedFragment && !t.data.empty()
                                     ? std::to_string(t.data.size() - 1)
                                     : std::to_string(t.data.size());
        m_retrieves[id] = t;
        m_reply("C", "KFTPRETR", {id, "0", size, size, "0", "clip.k7q"});
    } else if (p.type == "C" && p.name == "KFTPRETR" && p.tokens.size() >= 2) {
        // Data starts only after the host has accepted the announced size with code "0"; any other
        // code drops the retrieve.
        auto it = m_retrieves.find(id);
        if (it == m_retrieves.end())
            return true;
        if (p.tokens[1] != "0") {
            m_retrieves.erase(it);
        } else if (m_scenario.silentRetrieves.count(it->second.path)) {
            // Answered, then silent: the host hears nothing more of this file.
        } else if (it->second.tethered && m_scenario.latePushes.count(it->second.path)) {
            // Silent too, until the next tethered retrieve: its push brings this file.
            m_heldPush = it->second.path;
        } else if (it->second.tethered) {
            if (m_scenario.tetheredData)
                m_reply("S", "KFTPDATA", {id, "0", base64Encode(it->second.data.substr(0, 3))});
            // With a port, the push thread reports the file as sent once the push is acknowledged;
            // without one, that is said at once.
            if (m_pushPort > 0)
                queuePush(id, it->second);
            else
                m_reply("C", "KFTPDATA", {id, "1", "0"});
            // The queued push has its own copy of id and data, so the transfer can go.
            m_retrieves.erase(it);
        } else if (it->second.data.empty()) {
            // An empty file is complete with its answer: there is no fragment to send.
            m_retrieves.erase(it);
        } else {
            sendRetrieveFragment(id, it->second);
        }
    } else if (p.type == "C" && p.name == "KFTPDATA" && p.tokens.size() >= 3) {
        auto it = m_retrieves.find(id);
        if (it == m_retrieves.end())
            return true;
        // The host sets the pace: each acknowledgement other than "1" brings one more fragment.
        // After the last fragment the retrieve stays until "1" or an abort.
        if (p.tokens[1] == "1")
            m_retrieves.erase(it);
        else
            sendRetrieveFragment(id, it->second);
    } else if (p.type == "G" && p.name == "KFTPLIST" && p.tokens.size() >= 2) {
        m_reply("C", "KFTPLIST", {id, "0", listing(p.tokens[1])});
    } else if (p.type == "S" && p.name == "KFTPDELE" && p.tokens.size() >= 2) {
        // The disk is touched only when the path was known in memory; otherwise the answer is code
        // "2".
        bool const erased = m_scenario.files.erase(p.tokens[1]) > 0;
        if (erased)
            removeFromMediaFolder(p.tokens[1]);
        m_reply("C", "KFTPDELE", {id, erased ? "0" : "2"});
    } else if (p.type == "S" && p.name == "KFTPABOR") {
        {
            // The push thread reads m_aborted under this lock and not m_mutex. The id is recorded
            // before the answer, so a running push gives up at its next check.
            std::lock_guard<std::mutex> pushes(m_pushMutex);
            m_aborted.insert(id);
        }
        m_stores.erase(id);
        m_retrieves.erase(id);
        m_reply("C", "KFTPABOR", {id, "0"});
    }
    return true;
}
