/*
 * Turns .cube text into an edge x edge x edge lattice of colours, interpolates in it, writes it
 * back as text and keeps loaded lattices for reuse. Loading a file bounds the line length while
 * reading, then hands the whole text to the parser, which returns a lattice only once the entry
 * count and domain are checked. Lookup relies on those checks and does none of its own on the
 * lattice. The registry puts a mutex around its list of loaded lattices and hands out raw pointers
 * that it alone keeps alive.
 */
#include "k7q/CubeLut.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <locale>
#include <sstream>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace k7q {

// The lower clamp to 2 also keeps the step s finite: edge 2 gives s = 1 and the lattice values 0
// and 1.
CubeLut::CubeLut(int edge, std::string title) : edge_(std::clamp(edge, 2, kMaxEdge)), title_(std::move(title))
{
    data_.resize(size_t(edge_) * edge_ * edge_);
    const float s = 1.0f / float(edge_ - 1);
    for (int b = 0; b < edge_; ++b)
        for (int g = 0; g < edge_; ++g)
            for (int r = 0; r < edge_; ++r)
                at(r, g, b) = {r * s, g * s, b * s};
}

std::shared_ptr<CubeLut> CubeLut::load(const std::string& path, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return nullptr;
    }
    // Streamed: a line longer than any of a cube's is refused there, neither held nor read to its end.
    std::string text;
    // Index in `text` where the current line begins. The newline is appended after this is
    // updated, hence the + 1: for "ab\n" the size is still 2 and the next line begins at 3.
    std::size_t lineStart = 0;
    int lineNo = 1;
    std::streambuf* const buffer = in.rdbuf();
    for (int c = buffer->sbumpc(); c != std::char_traits<char>::eof(); c = buffer->sbumpc()) {
        if (c == '\n') {
            lineStart = text.size() + 1;
            ++lineNo;
        } else if (text.size() - lineStart >= kMaxLineBytes) {
            // Reached when 4096 bytes of the line are held and another that is no newline arrives.
            error = "line " + std::to_string(lineNo) + " is longer than " +
                    std::to_string(kMaxLineBytes / 1024) + " KB, longer than any line of a cube";
            return nullptr;
        }
        text.push_back(static_cast<char>(c));
    }
    auto lut = parse(text, error);
    if (lut)
        lut->path_ = path;
    return lut;
}

namespace {

// Three numbers at the start of a data line, as a stream reads them (a sign, digits, a point, an exponent)
// but without a stream per line: a 65-point cube has 274,625 lines and is read while the user waits.
bool readTriple(const char* p, const char* end, Vec3& v)
{
    for (int c = 0; c < 3; ++c) {
        while (p < end && (*p == ' ' || *p == '\t'))
            ++p;
        // from_chars accepts a minus sign but no leading plus.
        if (p < end && *p == '+')
            ++p;
        const auto result = std::from_chars(p, end, v[c], std::chars_format::general);
        if (result.ec != std::errc())
            return false;
        p = result.ptr;
        // Numbers must be parted by a blank, or "0.5.5" would pass as 0.5 and 0.5. Text after the
        // third number is not looked at.
        if (c < 2 && p < end && *p != ' ' && *p != '\t')
            return false;
    }
    return true;
}

} // namespace

std::shared_ptr<CubeLut> CubeLut::parse(const std::string& text, std::string& error)
{
    // Editors on some systems begin a text file with a UTF-8 byte order mark.
    const std::string_view bom = "\xEF\xBB\xBF";
    std::istringstream in(std::string_view(text).substr(0, 3) == bom ? text.substr(3) : text);
    std::string line;
    int edge = 0;
    std::string title;
    Vec3 dmin{0, 0, 0}, dmax{1, 1, 1};
    std::shared_ptr<CubeLut> lut;
    // Both the count of entries read and the next index in data_: the file and the array are red
    // fastest, so no coordinates are needed.
    size_t filled = 0;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // getline drops only the '\n'. A '\r' left on a blank line of a CRLF file would be taken
        // for data.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        // A letter opens a keyword, anything else is data. Data ahead of LUT_3D_SIZE fails because
        // there is no lattice yet, and the finite checks matter because from_chars also reads
        // "inf" and "nan".
        if (!std::isalpha(static_cast<unsigned char>(line[first]))) {
            Vec3 v;
            if (!lut || !readTriple(line.data() + first, line.data() + line.size(), v) ||
                !std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2])) {
                error = "bad data on line " + std::to_string(lineNo);
                return nullptr;
            }
            if (filled >= lut->data_.size()) {
                error = "more entries than LUT_3D_SIZE allows";
                return nullptr;
            }
            lut->data_[filled++] = v;
            continue;
        }
        std::istringstream ls(line.substr(first));
        // The file's numbers are read the same under any process locale.
        ls.imbue(std::locale::classic());
        std::string key;
        ls >> key;
        if (key == "TITLE") {
            // From the first quote to the last, so quotes inside a title survive; with no quote or
            // just one the title is empty.
            const size_t q1 = line.find('"');
            const size_t q2 = line.rfind('"');
            title = (q1 != std::string::npos && q2 > q1) ? line.substr(q1 + 1, q2 - q1 - 1) : std::string();
        } else if (key == "LUT_3D_SIZE") {
            // The range is checked here because the constructor would clamp 300 to 256 without an
            // error. A second size line is refused too, as it would discard the entries read so
            // far.
            if (lut || !(ls >> edge) || edge < 2 || edge > kMaxEdge) {
                error = "bad LUT_3D_SIZE on line " + std::to_string(lineNo);
                return nullptr;
            }
            lut = std::make_shared<CubeLut>(edge, title);
        } else if (key == "LUT_1D_SIZE") {
            error = "a 1D LUT where a 3D LUT is expected";
            return nullptr;
        } else if (key == "LUT_3D_INPUT_RANGE") {
            // Another program's way to write one domain for all three channels.
            float lo = 0, hi = 0;
            if (!(ls >> lo >> hi)) {
                error = "bad " + key + " on line " + std::to_string(lineNo);
                return nullptr;
            }
            dmin = {lo, lo, lo};
            dmax = {hi, hi, hi};
        } else if (key == "DOMAIN_MIN" || key == "DOMAIN_MAX") {
            Vec3& d = key == "DOMAIN_MIN" ? dmin : dmax;
            if (!(ls >> d[0] >> d[1] >> d[2])) {
                error = "bad " + key + " on line " + std::to_string(lineNo);
                return nullptr;
            }
        } else {
            error = "unknown keyword " + key + " on line " + std::to_string(lineNo);
            return nullptr;
        }
    }
    if (!lut) {
        error = "no LUT_3D_SIZE";
        return nullptr;
    }
    // Without this, a short file would keep the constructor's identity values in its remaining
    // entries.
    if (filled != lut->data_.size()) {
        error = "expected " + std::to_string(lut->data_.size()) + " entries, found " + std::to_string(filled);
        return nullptr;
    }
    // Keeps the divisor in sample() above zero on each channel.
    for (int c = 0; c < 3; ++c)
        if (!(dmax[c] > dmin[c])) {
            error = "empty domain";
            return nullptr;
        }
    // Set at the end so that TITLE and the domain lines may also come after LUT_3D_SIZE.
    lut->title_ = title;
    lut->domainMin_ = dmin;
    lut->domainMax_ = dmax;
    return lut;
}

Vec3 CubeLut::sample(const Vec3& in) const
{
    const float n = float(edge_ - 1);
    int i0[3];
    float f[3];
    for (int c = 0; c < 3; ++c) {
        float p = (in[c] - domainMin_[c]) / (domainMax_[c] - domainMin_[c]) * n;
        // A NaN would pass through clamp, and converting it to int is undefined.
        p = std::isnan(p) ? 0.0f : std::clamp(p, 0.0f, n);
        // The cell's lower corner stops at edge - 2 so that corner + 1 exists. With edge 33 over
        // [0, 1], input 0.5 gives p = 16, cell 16, fraction 0; input 1 gives p = 32, cell 31,
        // fraction 1.
        i0[c] = std::min(int(p), edge_ - 2);
        f[c] = p - float(i0[c]);
    }
    Vec3 out{0, 0, 0};
    for (int corner = 0; corner < 8; ++corner) {
        // The bits of `corner` choose the upper neighbour per axis: 5 is red and blue up, green
        // down, weighted f[0] * (1 - f[1]) * f[2]. The eight weights sum to 1, up to rounding.
        const int dr = corner & 1, dg = (corner >> 1) & 1, db = corner >> 2;
        const float w = (dr ? f[0] : 1 - f[0]) * (dg ? f[1] : 1 - f[1]) * (db ? f[2] : 1 - f[2]);
        const Vec3& v = at(i0[0] + dr, i0[1] + dg, i0[2] + db);
        for (int c = 0; c < 3; ++c)
            out[c] += w * v[c];
    }
    return out;
}

namespace {

// Three numbers with a decimal point whatever the process locale (printf takes the locale's separator),
// then a line end.
void appendTriple(std::string& s, const Vec3& v, std::chars_format format, int precision)
{
    char buf[64];
    for (int c = 0; c < 3; ++c) {
        const auto result =
            std::to_chars(buf, buf + sizeof buf, static_cast<double>(v[c]), format, precision);
        // to_chars writes no terminating zero, so the end comes from its result.
        s.append(buf, result.ptr);
        s += c < 2 ? ' ' : '\n';
    }
}

} // namespace

std::string CubeLut::toText() const
{
    std::string s;
    if (!title_.empty())
        s += "TITLE \"" + title_ + "\"\n";
    s += "LUT_3D_SIZE " + std::to_string(edge_) + "\n";
    s += "DOMAIN_MIN ";
    // Six significant digits here, seven decimals for the entries: 0.1 is written as "0.1" in the
    // domain and "0.1000000" in the data.
    appendTriple(s, domainMin_, std::chars_format::general, 6);
    s += "DOMAIN_MAX ";
    appendTriple(s, domainMax_, std::chars_format::general, 6);
    for (const Vec3& v : data_)
        appendTriple(s, v, std::chars_format::fixed, 7);
    return s;
}

bool CubeLut::save(const std::string& path, std::string& error) const
{
    // Beside the target, so the rename stays within one directory.
    const std::string tmp = path + ".part";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = "cannot write " + path;
            return false;
        }
        out << toText();
        // Pushes out buffered bytes so that a full disk shows in the stream's state before the old
        // file is replaced.
        out.flush();
        if (!out) {
            out.close();
            ::unlink(tmp.c_str());
            error = "write failed for " + path;
            return false;
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        error = "cannot replace " + path;
        return false;
    }
    return true;
}

const CubeLut* LutRegistry::load(const std::string& path, std::string& error)
{
    struct stat st
    {
    };
    if (::stat(path.c_str(), &st) != 0) {
        error = "cannot open " + path;
        return nullptr;
    }
    // In nanoseconds, so two writes within one second can still give different keys.
    const int64_t mtime = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    {
        std::lock_guard lock(mutex_);
        for (const auto& e : entries_)
            if (e.path == path && e.mtime == mtime)
                return e.lut.get();
    }
    // Parsed without the lock, so a large file does not hold up contains() or loads of other
    // files.
    auto lut = CubeLut::load(path, error);
    if (!lut)
        return nullptr;
    std::lock_guard lock(mutex_);
    // Another thread may have added the same file meanwhile. Its entry wins and this copy is
    // dropped, so both callers get one handle.
    for (const auto& e : entries_)
        if (e.path == path && e.mtime == mtime)
            return e.lut.get();
    // Entries for earlier modification times stay, which keeps their handles alive. Growth of the
    // vector moves the shared pointers, not the lattices they point to.
    entries_.push_back({path, mtime, lut});
    return lut.get();
}

// Compares addresses without dereferencing, so a pointer to something else may be passed.
bool LutRegistry::contains(const void* handle) const
{
    std::lock_guard lock(mutex_);
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.lut.get() == handle; });
}

// Releases the references that keep the lattices alive, so pointers from load() must not be used
// afterwards.
void LutRegistry::clear()
{
    std::lock_guard lock(mutex_);
    entries_.clear();
}

} // namespace k7q
