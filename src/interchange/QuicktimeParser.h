/*
 * Declares the types that turn a movie file into a tree of atoms and search that tree for a time
 * code. AtomParser returns the atoms of a byte range as shared pointers; TimecodeFinder walks such
 * a list while holding a device of its own for further reads. Kinds of atom with fields of their
 * own take them from the device in init, so those fields keep their defaults until it has run.
 * QuicktimeParser keeps its state behind a pointer and gives its results out as strings.
 */
#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <exception>
#include <vector>

class QIODevice;

// Reads the atom structure of a movie file and the start time code of its first time code track.
namespace QuicktimeParserModule {

class Atom;
typedef boost::shared_ptr<Atom> AtomPtr;
typedef std::vector<AtomPtr> AtomList;

// The tree is held through this interface, which shows no fields of a particular kind: reaching
// offsets or edits takes a cast to the concrete class.
class Atom
{
public:
    virtual ~Atom() = default;
    virtual std::int64_t size() const = 0;
    virtual QString type() const = 0;
    virtual AtomList children() const = 0;
    virtual QString toString() const = 0;
    virtual void init(QIODevice& device) = 0;
};

// Supplies the answers of an atom with nothing to tell: no children, empty text and an init that
// reads nothing. A derived kind overrides just what it has.
class AtomBase : public Atom
{
public:
    // `payload` is the number of bytes the atom holds after its header, within the file.
    AtomBase(std::int64_t size, QString const& type, std::int64_t payload);
    std::int64_t size() const override { return m_size; }
    QString type() const override { return m_type; }
    AtomList children() const override { return AtomList(); }
    QString toString() const override { return QString(); }
    void init(QIODevice& device) override { (void)device; }

protected:
    // The payload, never more than the atom holds.
    QByteArray readPayload(QIODevice& device) const;

private:
    std::int64_t m_size;
    QString m_type;
    // Private, so derived atoms get at their bytes through readPayload, which holds to this bound.
    std::int64_t m_payload;
};

class ContainerAtom : public AtomBase
{
public:
    // Children come in through the constructor and no method adds more, so they must be parsed
    // before their container is built.
    ContainerAtom(std::int64_t size, QString const& type, AtomList const& children);
    AtomList children() const override { return m_children; }
    QString toString() const override;

private:
    AtomList m_children;
};

class LeafAtom : public AtomBase
{
public:
    using AtomBase::AtomBase;
    QString toString() const override;
};

class WLOCAtom : public LeafAtom
{
public:
    using LeafAtom::LeafAtom;
    QString toString() const override;
    void init(QIODevice& device) override;
    std::int16_t x = 0;
    std::int16_t y = 0;
};

class ElstAtom : public LeafAtom
{
public:
    struct Edit
    {
        std::uint32_t trackDuration = 0;
        // The format marks an empty edit with a media time of -1; in this unsigned field that is
        // 4294967295, so a test for less than zero would never find it.
        std::uint32_t mediaTime = 0;
        std::uint32_t mediaRate = 0;
    };
    using LeafAtom::LeafAtom;
    QString toString() const override;
    void init(QIODevice& device) override;
    std::uint8_t version = 0;
    std::vector<boost::shared_ptr<Edit>> edits;
};

class HdlrAtom : public LeafAtom
{
public:
    struct Component
    {
        QByteArray type;
        QByteArray subtype;
        QByteArray manufacturer;
        QByteArray name;
    };
    using LeafAtom::LeafAtom;
    QString toString() const override;
    void init(QIODevice& device) override;
    std::uint8_t version = 0;
    Component component;
};

class StcoAtom : public LeafAtom
{
public:
    using LeafAtom::LeafAtom;
    void init(QIODevice& device) override;
    // Wider than the 32-bit entries of this table, so that these offsets and those of Co64Atom
    // have one type, the one readSample takes.
    std::vector<std::uint64_t> offsets;
};

class Co64Atom : public LeafAtom
{
public:
    using LeafAtom::LeafAtom;
    void init(QIODevice& device) override;
    std::vector<std::uint64_t> offsets;
};

class StsdAtom : public LeafAtom
{
public:
    using LeafAtom::LeafAtom;
    void init(QIODevice& device) override;
    std::vector<QByteArray> descriptions;
};

class ReadError : public std::exception
{
public:
    explicit ReadError(QString const& message) : m_message(message), m_utf8(message.toUtf8()) {}
    char const* what() const noexcept override { return m_utf8.constData(); }
    QString message() const { return m_message; }

private:
    QString m_message;
    // Kept as a member so that the pointer what() returns lives as long as the exception; a
    // temporary made inside what() would leave it dangling.
    QByteArray m_utf8;
};

class AtomParser
{
public:
    // Containers nest no deeper than this; the format sets no bound of its own.
    static constexpr int MaxDepth = 64;

    AtomParser();
    AtomList parseAtoms(QIODevice& device, std::int64_t from, std::int64_t to);

private:
    AtomList parseLevel(QIODevice& device, std::int64_t from, std::int64_t to, int depth);

    char m_size[4] = {};
    char m_type[4] = {};
    char m_extendedSize[8] = {};
    QSet<QString> m_containers;
};

class TmcdParser
{
public:
    bool parse(QIODevice& device);

    bool dropFrame = false;
    bool max24Hour = false;
    bool allowNegative = false;
    bool counter = false;
    bool parsed = false;
    std::int32_t fps = 0;
};

class TimecodeFinder
{
public:
    // The raw pointer is kept and no destructor releases it, so the caller still owns the device
    // and must keep it alive as long as the finder.
    explicit TimecodeFinder(QIODevice* file) : m_file(file) {}

    void parse(AtomList const& atoms);
    void parseMoov(AtomPtr const& atom);
    void parseTrak(AtomPtr const& atom);
    void parseMdia(AtomPtr const& atom);
    bool parseHdlr(AtomPtr const& atom);
    void parseMinf(AtomPtr const& atom);
    void parseStbl(AtomPtr const& atom);
    void parseStco(AtomPtr const& atom);
    void parseCo64(AtomPtr const& atom);
    void parseStsd(AtomPtr const& atom);

    QString timecode() const { return m_timecode; }

private:
    void readSample(std::uint64_t offset);

    bool m_found = false;
    QByteArray m_sample;
    QString m_timecode;
    QIODevice* m_file;
    bool m_dropFrame = false;
    bool m_max24Hour = false;
    bool m_allowNegative = false;
    bool m_counter = false;
    bool m_parsed = false;
    std::int32_t m_fps = 0;
};

class QuicktimeParser
{
public:
    QuicktimeParser();

    bool loadFile(QString const& path, QString& error);
    QString getTimecodeString() const;
    QString getDebugTree() const;

private:
    struct Private;
    // Copying a QuicktimeParser copies this pointer, so both copies share one state.
    boost::shared_ptr<Private> d;
};

} // namespace QuicktimeParserModule
