/*
 * Runs a scripted camera on one TCP socket, so that host code can be exercised without hardware. A
 * worker thread accepts one client at a time, cuts the incoming bytes into lines, parses and
 * stores each packet, then answers it from the scenario and the parameter table. Answers pass
 * through a fault-injecting step, while unsolicited packets go straight to the shared raw writer.
 * A second thread streams a recording and reports its end. One mutex guards the received packets
 * and the values that change while serving, and another keeps the writers' bytes apart.
 */
#include "CameraSimulator.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

// send may accept only part of the data, so the loop advances until nothing is left. MSG_NOSIGNAL
// turns a write to a closed peer into an error return instead of a SIGPIPE that would end the
// process.
bool writeAll(int fd, const char* data, size_t length)
{
    while (length > 0) {
        ssize_t n = ::send(fd, data, length, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        length -= size_t(n);
    }
    return true;
}

// Splits one received line "#$API:T:NAME:tok:...:*XX" into its fields, escapes removed.
bool parseLine(const std::string& line, CameraSimPacket& out)
{
    size_t start = line.find('$');
    if (line.empty() || line[0] != '#' || start == std::string::npos)
        return false;
    std::vector<std::string> fields;
    std::string field;
    for (size_t i = start + 1; i < line.size(); ++i) {
        char c = line[i];
        // An escaped character is taken literally, so "a\:b" yields the field "a:b" and does not
        // split there.
        if (c == '\\' && i + 1 < line.size()) {
            field += line[++i];
        } else if (c == ':') {
            fields.push_back(field);
            field.clear();
        } else if (c == '*') {
            // An unescaped star ends the fields; the checksum digits after it are not read.
            break;
        } else {
            field += c;
        }
    }
    // A field counts once its closing colon is seen. "#$API:G:ISO:*00" gives API, G and ISO, the
    // minimum, with no tokens.
    if (fields.size() < 3)
        return false;
    out.type = fields[1];
    out.name = fields[2];
    out.tokens.assign(fields.begin() + 3, fields.end());
    return true;
}

} // namespace

namespace {

// Pushes leave from the camera's own address.
CameraSimTransferScenario transfersOf(const CameraSimScenario& scenario)
{
    CameraSimTransferScenario transfers = scenario.transfers;
    transfers.pushFrom = scenario.address;
    return transfers;
}

} // namespace

// m_transfers and m_reports are built from m_scenario, so m_scenario must stay declared before
// them in the class. Transfers send through sendPacket and reports through reply, so the
// scenario's reply faults touch report answers but not transfer messages. Both callbacks hold this
// object's address.
CameraSimulator::CameraSimulator(CameraSimScenario scenario)
    : m_scenario(std::move(scenario)),
      m_transfers(transfersOf(m_scenario),
                  [this](const std::string& type, const std::string& name,
                         const std::vector<std::string>& tokens) { sendPacket(type, name, tokens); }),
      m_reports(m_scenario.reports,
                [this](const std::string& type, const std::string& name,
                       const std::vector<std::string>& tokens) { reply(type, name, tokens); })
{
}

// Destroying a std::thread that is still joinable terminates the process, so the threads are
// joined here even when nobody called stop.
CameraSimulator::~CameraSimulator()
{
    stop();
}

// Builds "#$SENDER:TYPE:NAME:token:...:*XX" and a newline. The type is written as given; sender,
// name and tokens are escaped.
std::string CameraSimulator::writePacket(const std::string& type, const std::string& name,
                                         const std::vector<std::string>& tokens, bool goodChecksum,
                                         const std::string& sender)
{
    auto escape = [](const std::string& s) {
        std::string out;
        for (char c : s) {
            if (c == '#' || c == '$' || c == '*' || c == ':' || c == '@' || c == '\\')
                out += '\\';
            out += c;
        }
        return out;
    };
    std::string body("$");
    body.append(escape(sender)).append(1, ':');
    body.append(type).append(1, ':').append(escape(name)).append(1, ':');
    for (const std::string& t : tokens)
        body.append(escape(t)).append(1, ':');
    // The checksum is the XOR of the escaped bytes from the dollar sign through the last colon;
    // the hash and the star are outside it. "#$CAM1:C:ISO:800:" gets 74, and 2E when a wrong one
    // is asked for.
    unsigned sum = 0;
    for (char c : body)
        sum ^= (unsigned char)c;
    // XOR with a nonzero constant changes the sum whatever it was, so the result can't match by
    // chance.
    if (!goodChecksum)
        sum ^= 0x5A;
    char digits[4];
    std::snprintf(digits, sizeof digits, "%02X", sum & 0xFF);
    std::string packet(1, '#');
    packet.append(body).append(1, '*').append(digits).append(1, '\n');
    return packet;
}

// On failure no descriptor stays open and m_listenFd is back at -1. getsockname comes after bind
// because with port 0 the system picks the number only then.
bool CameraSimulator::start()
{
    m_listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_listenFd < 0)
        return false;
    int const on = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_scenario.port);
    socklen_t length = sizeof address;
    if (::inet_pton(AF_INET, m_scenario.address.c_str(), &address.sin_addr) != 1 ||
        ::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        (!m_scenario.refuse && ::listen(m_listenFd, 1) != 0) ||
        ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(m_listenFd);
        m_listenFd = -1;
        return false;
    }
    m_port = ntohs(address.sin_port);
    // A refusing camera keeps its port bound but never listens, so it needs no thread and start
    // still succeeds.
    if (!m_scenario.refuse)
        m_thread = std::thread([this] { run(); });
    return true;
}

// The order matters. The flag ends the serving loops within about one 50 ms poll once handling
// returns. The serving thread is joined first because it can start a recording thread, and the
// listening socket is closed only when nothing polls it any more. A second call finds nothing to
// join or close.
void CameraSimulator::stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    m_transfers.stopPushing();
    if (m_recordThread.joinable())
        m_recordThread.join();
    if (m_listenFd >= 0)
        ::close(m_listenFd);
    m_listenFd = -1;
}

void CameraSimulator::run()
{
    while (!m_stop) {
        pollfd p{m_listenFd, POLLIN, 0};
        // The timeout lets the loop look at m_stop regularly even when nobody connects.
        if (::poll(&p, 1, 50) <= 0)
            continue;
        int fd = ::accept(m_listenFd, nullptr, nullptr);
        if (fd < 0)
            continue;
        // sendRaw and dropConnection find the client through this field; at -1 both do nothing. A
        // further client waits in the listen queue until serve returns.
        m_clientFd = fd;
        serve(fd);
        m_clientFd = -1;
        ::close(fd);
    }
}

void CameraSimulator::serve(int fd)
{
    // The partial line outlives each recv, so a packet split over several reads is still put
    // together.
    std::string line;
    char buffer[4096];
    while (!m_stop) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        // Zero means the host closed the connection and a negative result is an error; either ends
        // this session, and run goes back to accepting.
        if (n <= 0)
            return;
        for (ssize_t i = 0; i < n; ++i) {
            char c = buffer[i];
            // An unescaped hash starts a new packet and drops an unfinished one. Bytes before the
            // first hash are ignored because the line is still empty.
            if (c == '#' && (line.empty() || line.back() != '\\'))
                line.assign(1, '#');
            else if (c == '\n' || c == '\r') {
                CameraSimPacket packet;
                if (parseLine(line, packet)) {
                    packet.at = std::chrono::steady_clock::now();
                    {
                        // The lock ends before handle runs, since handle takes the same
                        // non-recursive mutex. The packet is stored before it is answered, so
                        // waitFor can return before the reply has gone out.
                        std::lock_guard<std::mutex> guard(m_mutex);
                        m_received.push_back(packet);
                    }
                    m_changed.notify_all();
                    handle(packet);
                }
                line.clear();
            } else if (!line.empty()) {
                line += c;
            }
        }
    }
}

// Takes no lock itself: handle calls it with m_mutex held, and locking again would deadlock. A
// parameter without a stored value reads as its own name when the third character of its "t" field
// is 4, as in "1/4", and otherwise as "0".
std::string CameraSimulator::currentValue(const CameraSimRow& row) const
{
    std::string const name = row.name;
    auto it = m_scenario.values.find(name);
    if (it != m_scenario.values.end())
        return it->second;
    return row.field("t").size() == 3 && row.field("t")[2] == '4' ? name : "0";
}

// Unlike currentValue this gives no fallback, so an empty result can mean that nothing was stored.
std::string CameraSimulator::value(const std::string& name) const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    auto it = m_scenario.values.find(name);
    return it == m_scenario.values.end() ? std::string() : it->second;
}

// Transfers and reports get the first chance at a packet; what neither takes is matched against
// the parameter table. A packet that matches nothing gets no answer.
void CameraSimulator::handle(const CameraSimPacket& p)
{
    char versionText[16];
    // Major and minor share one number, major above the low 16 bits: 6.50 becomes 6 * 65536 + 50 =
    // 393266.
    std::snprintf(versionText, sizeof versionText, "%u", m_scenario.major * 65536u + m_scenario.minor);
    if (m_transfers.handle(p) || m_reports.handle(p))
        return;
    if (p.type == "G" && p.name == "CAMINFO") {
        reply("C", "CAMINFO", {"PIN0001", "Simulated", "K7", "0", std::to_string(m_scenario.cameraInterface),
                               m_scenario.controlEnabled ? "1" : "0"});
        return;
    }
    if (p.type == "G" && p.name == "MVNVER") {
        reply("C", "MVNVER", {std::to_string(m_scenario.protocolVersion)});
        return;
    }
    if (p.type == "G" && p.name == "MVNPSVER") {
        reply("C", "MVNPSVER", {versionText});
        return;
    }
    if (p.type == "G" || p.type == "S" || p.type == "J" || p.type == "U") {
        // A default query (J) names the parameter by its set token, so it shares the lookup with
        // S.
        std::string const key = p.type == "G" ? "get" : p.type == "U" ? "rel" : "set";
        std::vector<const CameraSimRow*> rows = m_table.withToken(key, p.name);
        // Rows with a target value take their sets and gets by the target tokens.
        bool target = false;
        if (rows.empty() && (key == "set" || key == "get")) {
            rows = m_table.withToken(key == "set" ? "tset" : "tget", p.name);
            target = !rows.empty();
        }
        if (rows.empty() && key == "rel") {
            // Relative tokens carry their version after "@".
            for (const CameraSimRow& r : m_table.rows())
                if (r.field("rel").rfind(p.name + "@", 0) == 0)
                    rows.push_back(&r);
        }
        for (const CameraSimRow* row : rows) {
            // Rows of an indexed parameter can share a token, and the first packet token selects
            // the row. Tokens "2" and "5" in a set store "5" for the row with index 2, and the
            // reply repeats the index before the value.
            bool const indexed = row->index >= 0;
            if (indexed && (p.tokens.empty() || p.tokens[0] != std::to_string(row->index)))
                continue;
            std::string const current = row->field("cur");
            if (p.type == "S" && !p.tokens.empty()) {
                {
                    std::lock_guard<std::mutex> guard(m_mutex);
                    m_scenario.values[row->name] = p.tokens.back();
                }
                if (m_scenario.printSets) {
                    std::printf("set %s %s\n", row->name.c_str(), p.tokens.back().c_str());
                    std::fflush(stdout);
                }
                // The value is already stored as "1" here, so the "0" written by the recording
                // thread at its end comes after it.
                if (row->name == "RECORD_STATE_BASE" && p.tokens.back() == "1" &&
                    m_scenario.streamsRecordings)
                    startRecordingStream();
            } else if (p.type == "U" && !p.tokens.empty()) {
                std::lock_guard<std::mutex> guard(m_mutex);
                long long v = std::stoll(currentValue(*row)) + std::stoll(p.tokens[0]);
                m_scenario.values[row->name] = std::to_string(v);
            }
            // The answer starts with "1" and the default, or is a lone "0" when the scenario has
            // none. It comes before the check for unanswered parameters, which holds back gets
            // only.
            if (p.type == "J") {
                auto it = m_scenario.defaults.find(row->name);
                if (it == m_scenario.defaults.end())
                    reply("E", current, {"0"});
                else
                    reply("E", current, {"1", std::to_string(it->second)});
                return;
            }
            if (current.empty() || (p.type == "G" && m_scenario.unanswered.count(row->name)))
                return;
            std::string value;
            {
                // The value is copied under the lock and sent after it, so a slow socket does not
                // hold up readers of the state.
                std::lock_guard<std::mutex> guard(m_mutex);
                value = currentValue(*row);
            }
            // A target is reported by its own token; a set of it also changes the value the camera runs at.
            if (target && !row->field("tcur").empty())
                reply("C", row->field("tcur"), {value});
            // A get of a target ends with the target's report; a set goes on to report the current
            // value as well.
            if (target && p.type == "G")
                return;
            if (indexed)
                reply("C", current, {std::to_string(row->index), value});
            else
                reply("C", current, {value});
            return;
        }
        return;
    }
    if (p.type == "H") {
        for (const CameraSimRow* row : m_table.withToken("lget", p.name)) {
            auto it = m_scenario.lists.find(row->name);
            reply("D", row->field("lcur"), {it == m_scenario.lists.end() ? std::string("0|-1|") : it->second});
            return;
        }
    }
}

// The state is stored and reported before the stream starts, so the final "0" cannot be overtaken
// by this "1".
void CameraSimulator::pressRecord()
{
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_scenario.values["RECORD_STATE_BASE"] = "1";
    }
    if (const CameraSimRow* row = m_table.byName("RECORD_STATE_BASE"))
        sendPacket("C", row->field("cur"), {"1"});
    // The button streams even when streamsRecordings is off, since only the host's record set
    // checks that option.
    startRecordingStream(true);
}

void CameraSimulator::startRecordingStream(bool fromButton)
{
    // The exchange tests and claims the flag in one step, so two starts at once give one recording
    // and the later one is ignored.
    if (m_streaming.exchange(true))
        return;
    // The previous recording has cleared its flag but its thread is still joinable, and assigning
    // over a joinable std::thread terminates the process.
    if (m_recordThread.joinable())
        m_recordThread.join();
    // The thread works on its own copy of the options, with the camera's address as the source.
    CameraSimStreamOptions options = m_scenario.recordStream;
    options.from = m_scenario.address;
    options.autoStart = options.autoStart || fromButton;
    m_recordThread = std::thread([this, options] {
        // The recording takes the camera's one stream from any push under way.
        m_transfers.takeStream();
        // A failed stream is only printed; the record state still returns to "0" and the stream is
        // released.
        if (CameraSimStreamer(options).run() != 0)
            std::fprintf(stderr, "camera-sim: the recording did not reach the host\n");
        m_transfers.releaseStream();
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_scenario.values["RECORD_STATE_BASE"] = "0";
        }
        // The recording has ended: the camera says so as it would after a stop.
        if (const CameraSimRow* row = m_table.byName("RECORD_STATE_BASE"); row && !m_stop)
            sendPacket("C", row->field("cur"), {"0"});
        // Cleared last, because from here a new start may join this thread and replace it.
        m_streaming = false;
    });
}

void CameraSimulator::reply(const std::string& type, const std::string& name, const std::vector<std::string>& tokens)
{
    // With badChecksums at 2, the first two replies go out twice, first with a wrong checksum and
    // then with a right one; the third goes out once.
    bool const good = m_repliesSent >= m_scenario.badChecksums;
    std::string bytes;
    if (m_scenario.oversizedFirst && m_repliesSent == 0)
        bytes.append("#$CAM1:C:ISO:").append(9000, '7');
    if (m_scenario.junkBetweenPackets)
        bytes += "junk:*$@\r\n";
    if (!good)
        bytes += writePacket(type, name, tokens, false); // the camera repeats it below
    bytes += writePacket(type, name, tokens, true);
    ++m_repliesSent;
    // Injected bytes and packet go out in one call, so no other thread's packet lands between
    // them.
    sendRaw(bytes);
}

void CameraSimulator::sendPacket(const std::string& type, const std::string& name,
                                 const std::vector<std::string>& tokens)
{
    sendRaw(writePacket(type, name, tokens));
}

void CameraSimulator::sendRaw(const std::string& bytes)
{
    int fd = m_clientFd;
    if (fd < 0)
        return;
    // The serving thread, the recording thread and outside callers all write here. The lock covers
    // the whole loop, so split packets do not mix.
    std::lock_guard<std::mutex> guard(m_writeMutex);
    // Zero means one piece. With splitWrites at 4, ten bytes go out as 4, 4 and 2.
    size_t const piece = m_scenario.splitWrites ? m_scenario.splitWrites : bytes.size();
    for (size_t i = 0; i < bytes.size(); i += piece) {
        if (!writeAll(fd, bytes.data() + i, std::min(piece, bytes.size() - i)))
            return;
        if (m_scenario.splitWrites)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

// shutdown wakes serve, whose recv then ends the session, and run closes the descriptor. The
// camera goes on listening, so the host can connect again.
void CameraSimulator::dropConnection()
{
    int const fd = m_clientFd;
    if (fd >= 0)
        ::shutdown(fd, SHUT_RDWR);
}

std::vector<CameraSimPacket> CameraSimulator::received() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_received;
}

// The whole history is searched, and before any waiting. A packet that came earlier satisfies the
// call at once, so this does not wait for a second one of the same name.
bool CameraSimulator::waitFor(const std::string& type, const std::string& name, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        for (const CameraSimPacket& p : m_received)
            if (p.type == type && p.name == name)
                return true;
        return false;
    });
}

std::string CameraSimulator::connectSession() const
{
    std::string out;
    char version[16];
    std::snprintf(version, sizeof version, "%u", m_scenario.major * 65536u + m_scenario.minor);
    out += writePacket("C", "CAMINFO", {"PIN0001", "Simulated", "K7", "0", "1", m_scenario.controlEnabled ? "1" : "0"});
    out += writePacket("C", "MVNVER", {std::to_string(m_scenario.protocolVersion)});
    out += writePacket("C", "MVNPSVER", {version});
    out += writePacket("C", "HWCAP", {"FFFFFFFF", "FFFFFFFF", "FFFFFFFF", "FFFFFFFF"});
    for (const char* name : {"RECORD_STATE_BASE", "TEST_PATTERN", "MAGNIFY_STATE", "PLAYBACK_STATE",
                             "PLAYBACK_FILE_FORMAT", "RAW_MODE", "VIDEO_SOURCE", "OUTPUT_TRANSFORM", "COLOR_SCIENCE",
                             "SIDE_UI_NAME"}) {
        // A name the table does not have is skipped.
        if (const CameraSimRow* row = m_table.byName(name))
            out += writePacket("C", row->field("cur"), {currentValue(*row)});
    }
    for (const char* name : {"POWER_IN_LIST", "POWER_OUT_LIST", "MONITOR_LIST"}) {
        if (const CameraSimRow* row = m_table.byName(name)) {
            auto it = m_scenario.lists.find(name);
            out += writePacket("D", row->field("lcur"), {it == m_scenario.lists.end() ? "0|0|31|A|31|B|" : it->second});
        }
    }
    return out;
}

// The output is the same on each call, since rows and values follow from the counter alone. It is
// empty when no row qualifies.
std::string CameraSimulator::valueReports(size_t count) const
{
    std::string out;
    std::vector<const CameraSimRow*> numbers;
    for (const CameraSimRow& row : m_table.rows())
        if (row.field("t") == "1/1" && !row.field("cur").empty() && row.index < 0)
            numbers.push_back(&row);
    for (size_t i = 0; i < count && !numbers.empty(); ++i) {
        // 7919 is prime, so the steps visit every row before repeating unless the row count is a
        // multiple of it. With 10 rows the order starts 0, 9, 8, 7.
        const CameraSimRow* row = numbers[(i * 7919) % numbers.size()];
        out += writePacket("C", row->field("cur"), {std::to_string(int(i % 1000))});
        // List packets come on top of count: for 64 reports, steps 0, 16, 32 and 48 add one if
        // their row has a list token.
        if (i % 16 == 0 && !row->field("lcur").empty())
            out += writePacket("D", row->field("lcur"), {"0|1|0|Off|1|On|2|Auto|"});
    }
    return out;
}
