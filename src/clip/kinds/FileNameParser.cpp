/*
 * Splits still file names by matching a Spirit grammar against the reversed text, so the extension
 * comes first and the free-form rest last. parse() sets the folder aside, borrows a grammar from
 * the pool unless the caller brings one, and calls parseText(), which matches the text and turns
 * each piece back into reading order. The pool keeps ownership of the grammars it lends as raw
 * pointers. Each one taken has to be handed back, or later takers may wait forever.
 */
#include "clip/kinds/FileNameParser.h"

#include "platform/os/UsableCpuCount.h"

#include <boost/fusion/include/adapt_struct.hpp>
#include <boost/spirit/include/qi.hpp>

#include <algorithm>
#include <stdexcept>
#include <thread>

// Spirit fills the fields in the order listed here, so it must follow the order of the grammar's
// pieces. In a time code the first number of the reversed text lands in hours, though it is the
// frames; ReverseVisitor puts that right.
BOOST_FUSION_ADAPT_STRUCT(zarn::TimeCode, hours, minutes, seconds, frames)
BOOST_FUSION_ADAPT_STRUCT(zarn::FileName, extension, suffix, frameIdent, prefix)

namespace zarn {

namespace qi = boost::spirit::qi;
using Iterator = std::string::const_iterator;

// The grammar over the reversed name: extension, dot, suffix letters, an optional identifier with an
// optional dot, and the printable rest.
class StillSequenceFileNameGrammar : public qi::grammar<Iterator, FileName()>
{
public:
    // For "shot.0012.dpx" the input is "xpd.2100.tohs": extension "xpd", empty suffix, digits
    // "2100", a dropped dot, and the rest "tohs".
    StillSequenceFileNameGrammar() : StillSequenceFileNameGrammar::base_type(start)
    {
        using qi::char_;
        using qi::lit;
        // The literals carry no attribute of their own; raw yields the matched characters, so the
        // extension keeps its case.
        extension = qi::as_string[qi::raw[qi::no_case[lit("ffit")] | qi::no_case[lit("fit")] |
                                          qi::no_case[lit("xpd")]]];
        suffix = *(char_("a-zA-Z") | char_('.'));
        // A number too large for 32 bits fails this rule, so the time code fails and the run is
        // tried as digits.
        integer = qi::int_parser<std::int32_t, 10, 1, -1>();
        separator = lit('.') | lit(':') | lit(';') | lit('\\') | lit('-');
        timecode = integer >> separator >> integer >> separator >> integer >> separator >> integer;
        digits = qi::as_string[+char_("0-9")];
        // The time code has to come first: alternatives are taken in order, and digits would be
        // content with its first field.
        identifier = timecode | digits;
        // The attr branch consumes nothing and always succeeds, leaving a NilVal.
        optionalIdentifier = (identifier >> -lit('.')) | qi::attr(FrameIdent());
        // A byte outside the printable ASCII range stops the match here, and parseText() then
        // rejects the name.
        rest = *char_(' ', '~');
        start = extension >> lit('.') >> suffix >> optionalIdentifier >> rest;
    }

private:
    // Rules refer to each other by reference, so they are members that live as long as start.
    qi::rule<Iterator, std::string()> extension;
    qi::rule<Iterator, std::string()> suffix;
    qi::rule<Iterator, std::int32_t()> integer;
    qi::rule<Iterator> separator;
    qi::rule<Iterator, TimeCode()> timecode;
    qi::rule<Iterator, std::string()> digits;
    qi::rule<Iterator, FrameIdent()> identifier;
    qi::rule<Iterator, FrameIdent()> optionalIdentifier;
    qi::rule<Iterator, std::string()> rest;
    qi::rule<Iterator, FileName()> start;
};

bool operator<(TimeCode const& a, TimeCode const& b)
{
    return std::tie(a.hours, a.minutes, a.seconds, a.frames) <
           std::tie(b.hours, b.minutes, b.seconds, b.frames);
}

unsigned reverseInt(unsigned value, unsigned n)
{
    if (n == 0)
        return 0;
    unsigned power = 1;
    // Ends as the weight of the window's top digit: 10 for n = 2.
    for (unsigned k = 1; k < n; ++k)
        power *= 10;
    unsigned result = 0;
    unsigned place = 1;
    for (unsigned k = 0; k < n; ++k) {
        // With n = 2, 40 gives 4 * 1 + 0 * 10 = 4, and 1 counts as "01" and gives 10.
        result += (value / power) * place;
        value %= power;
        power /= 10;
        place *= 10;
    }
    return result;
}

// "01:02:03:04" is read backwards as 40, 30, 20, 10; swapping the fields and their digits restores
// 1, 2, 3, 4.
void ReverseVisitor::operator()(TimeCode& code) const
{
    auto swap = [](std::int32_t v) {
        return static_cast<std::int32_t>(reverseInt(static_cast<std::uint32_t>(v), 2));
    };
    // A copy is needed because hours is overwritten before frames takes its value.
    TimeCode const read = code;
    code.hours = swap(read.frames);
    code.minutes = swap(read.seconds);
    code.seconds = swap(read.minutes);
    code.frames = swap(read.hours);
}

void ReverseVisitor::operator()(std::string& digits) const
{
    std::reverse(digits.begin(), digits.end());
}

Semaphore::Semaphore(std::size_t count)
{
    m_owned.reserve(count);
    // Room for every grammar is reserved now, so handing one back does not allocate.
    m_stack.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        m_owned.push_back(std::make_unique<StillSequenceFileNameGrammar>());
        m_stack.push_back(m_owned.back().get());
    }
}

Semaphore::~Semaphore() = default;

StillSequenceFileNameGrammar* Semaphore::get()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_condition.wait(lock, [this] { return !m_stack.empty(); });
    StillSequenceFileNameGrammar* grammar = m_stack.back();
    m_stack.pop_back();
    return grammar;
}

std::vector<StillSequenceFileNameGrammar*> Semaphore::get(std::size_t count)
{
    // Such a request could never be met and would wait forever.
    if (count > capacity())
        throw std::invalid_argument("more grammar objects asked for than the pool holds");
    std::unique_lock<std::mutex> lock(m_mutex);
    m_condition.wait(lock, [this, count] { return m_stack.size() >= count; });
    std::vector<StillSequenceFileNameGrammar*> taken(m_stack.end() - std::ptrdiff_t(count), m_stack.end());
    m_stack.resize(m_stack.size() - count);
    return taken;
}

// Hand each grammar back once: pushed twice, it could go to two takers at the same time.
void Semaphore::relinquish(StillSequenceFileNameGrammar* grammar)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stack.push_back(grammar);
    }
    // Waiters may want different counts: the one that can go now is not necessarily the first.
    m_condition.notify_all();
}

// An empty pool would make get() wait forever, so it holds at least one grammar.
FileNameParser::FileNameParser(std::size_t poolSize)
    : m_pool(std::make_unique<Semaphore>(std::max<std::size_t>(poolSize, 1)))
{
}

FileNameParser::~FileNameParser() = default;

void* FileNameParser::getGrammar() const
{
    return m_pool->get();
}

std::vector<void*> FileNameParser::getGrammars(std::size_t count) const
{
    std::vector<StillSequenceFileNameGrammar*> const taken = m_pool->get(count);
    return std::vector<void*>(taken.begin(), taken.end());
}

void FileNameParser::relinquishGrammar(void* grammar) const
{
    m_pool->relinquish(static_cast<StillSequenceFileNameGrammar*>(grammar));
}

bool FileNameParser::parseText(std::string const& text, FileName& result,
                               StillSequenceFileNameGrammar const& grammar)
{
    std::string const reversed(text.rbegin(), text.rend());
    FileName parsed;
    Iterator first = reversed.begin();
    // qi::parse also succeeds when it matches only the beginning, hence the check that the input
    // is used up.
    if (!qi::parse(first, reversed.end(), grammar, parsed) || first != reversed.end())
        return false;
    std::reverse(parsed.prefix.begin(), parsed.prefix.end());
    boost::apply_visitor(ReverseVisitor(), parsed.frameIdent);
    std::reverse(parsed.suffix.begin(), parsed.suffix.end());
    std::reverse(parsed.extension.begin(), parsed.extension.end());
    result = std::move(parsed);
    return true;
}

namespace {

// The stem of the last element of the prefix read as a path.
std::string lastElementStem(std::string const& prefix)
{
    std::string element;
    if (prefix == "/")
        element = prefix;
    else if (!prefix.empty() && prefix.back() == '/')
        element = ".";
    else
        element =
            prefix.substr(prefix.find_last_of('/') == std::string::npos ? 0 : prefix.find_last_of('/') + 1);
    // Returned before the dot is cut, which would turn "." into an empty text and ".." into ".".
    if (element == "." || element == "..")
        return element;
    std::size_t const dot = element.find_last_of('.');
    return dot == std::string::npos ? element : element.substr(0, dot);
}

} // namespace

bool FileNameParser::parse(std::string const& path, std::string& name, FrameIdent& frameIdent,
                           std::string& extension, void* grammar) const
{
    // The folder is left out of the match and joined back; "./" keeps the name rule of a full path.
    std::size_t const slash = path.find_last_of('/');
    std::string const folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string const text = slash == std::string::npos ? path : "./" + path.substr(slash + 1);

    auto* own = static_cast<StillSequenceFileNameGrammar*>(grammar);
    bool const borrowed = own == nullptr;
    if (borrowed)
        own = m_pool->get();
    FileName parsed;
    bool const matched = parseText(text, parsed, *own);
    // Given back before the result is looked at, so a mismatch returns it too; a caller's own
    // grammar stays with the caller.
    if (borrowed)
        m_pool->relinquish(own);
    if (!matched)
        return false;

    // In "a/shot.dpx" the suffix rule takes all of "shot" and leaves the prefix "./", so the name
    // is the suffix.
    if (lastElementStem(parsed.prefix) == ".") {
        name = parsed.suffix;
    } else if (!folder.empty()) {
        // Only the rest rule accepts a slash, so the prefix still starts with the added "./":
        // "a/shot.0012.dpx" gives "./shot" and the name "a/shot".
        name = folder + parsed.prefix.substr(2);
    } else {
        name = parsed.prefix;
    }
    frameIdent = parsed.frameIdent;
    extension = parsed.extension;
    return true;
}

} // namespace zarn

namespace TOVA {

zarn::FrameIdentType frameIdentType(zarn::FrameIdent const& ident)
{
    return boost::apply_visitor(FrameIdentTypeFinder(), ident);
}

unsigned hardwareThreadCount()
{
    return zarn::os::usableCpuCount();
}

zarn::FileNameParser const& static_parser()
{
    // A local static is initialised once, even when several threads arrive together.
    static zarn::FileNameParser const parser(hardwareThreadCount() + 5);
    return parser;
}

} // namespace TOVA
