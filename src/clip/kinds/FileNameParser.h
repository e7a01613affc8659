#pragma once

#include <boost/variant.hpp>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Splitting still file names into name, frame identifier and extension, read from the end of the name.
namespace zarn {

struct NilVal
{
    bool operator==(NilVal const&) const { return true; }
};

struct TimeCode
{
    std::int32_t hours = 0;
    std::int32_t minutes = 0;
    std::int32_t seconds = 0;
    std::int32_t frames = 0;

    bool operator==(TimeCode const&) const = default;
};

bool operator<(TimeCode const& a, TimeCode const& b);

// None, a time code, or a text of digits with its leading zeros.
using FrameIdent = boost::variant<NilVal, TimeCode, std::string>;

enum FrameIdentType : int
{
    FrameIdentNone = 0,
    FrameIdentTimeCode = 1,
    FrameIdentDigits = 2,
};

struct FileName
{
    std::string extension;
    std::string suffix;
    FrameIdent frameIdent;
    std::string prefix;
};

// Reverses the lowest n decimal digits; digits above the window stay in the first quotient.
unsigned reverseInt(unsigned value, unsigned n);

// Puts a frame identifier read from the reversed text back into reading order.
struct ReverseVisitor : boost::static_visitor<void>
{
    void operator()(NilVal&) const {}
    void operator()(TimeCode& code) const;
    void operator()(std::string& digits) const;
};

class StillSequenceFileNameGrammar;

// The pool of grammar objects: taking waits while none is free.
class Semaphore
{
public:
    explicit Semaphore(std::size_t count);
    ~Semaphore();
    Semaphore(Semaphore const&) = delete;
    Semaphore& operator=(Semaphore const&) = delete;

    StillSequenceFileNameGrammar* get();
    // Takes `count` objects in one step, waiting until that many are free, so that callers who each need
    // several cannot each hold part of the pool and wait for the rest. `count` is at most capacity().
    std::vector<StillSequenceFileNameGrammar*> get(std::size_t count);
    void relinquish(StillSequenceFileNameGrammar* grammar);
    std::size_t capacity() const { return m_owned.size(); }

private:
    std::mutex m_mutex;
    std::vector<StillSequenceFileNameGrammar*> m_stack;
    std::condition_variable m_condition;
    std::vector<std::unique_ptr<StillSequenceFileNameGrammar>> m_owned;
};

class FileNameParser
{
public:
    // The pool holds `poolSize` grammar objects, all built here.
    explicit FileNameParser(std::size_t poolSize);
    ~FileNameParser();

    // Splits a path. Only the file-name element is matched, so folders may hold any bytes; the folder is
    // joined back into the name. With a null grammar one is taken from the pool for the match. On a
    // mismatch the outputs are left untouched.
    bool parse(std::string const& path, std::string& name, FrameIdent& frameIdent, std::string& extension,
               void* grammar = nullptr) const;
    void* getGrammar() const;
    // `count` grammars taken in one step (see Semaphore::get); at most poolSize().
    std::vector<void*> getGrammars(std::size_t count) const;
    void relinquishGrammar(void* grammar) const;
    std::size_t poolSize() const { return m_pool->capacity(); }

    // The whole grammar result of one text, as the grammar matched it (pieces in reading order). False
    // when the text does not match to its end.
    static bool parseText(std::string const& text, FileName& result,
                          StillSequenceFileNameGrammar const& grammar);

private:
    std::unique_ptr<Semaphore> m_pool;
};

} // namespace zarn

namespace TOVA {

// The kind of a frame identifier: the index of the alternative it holds.
struct FrameIdentTypeFinder : boost::static_visitor<zarn::FrameIdentType>
{
    zarn::FrameIdentType operator()(zarn::NilVal const&) const { return zarn::FrameIdentNone; }
    zarn::FrameIdentType operator()(zarn::TimeCode const&) const { return zarn::FrameIdentTimeCode; }
    zarn::FrameIdentType operator()(std::string const&) const { return zarn::FrameIdentDigits; }
};

zarn::FrameIdentType frameIdentType(zarn::FrameIdent const& ident);

// The process's parser, made on first use (never during static initialisation) with a pool of the
// hardware thread count plus 5 grammars.
zarn::FileNameParser const& static_parser();

// The machine's hardware thread count, at least 1.
unsigned hardwareThreadCount();

} // namespace TOVA
