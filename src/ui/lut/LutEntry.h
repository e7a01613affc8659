#pragma once

#include <QMimeData>
#include <QString>

// One LUT of a LUT list: the shown name (the file name up to its first dot) and the file's path.
struct LutEntry
{
    QString name;
    QString path;

    LutEntry() = default;
    LutEntry(QString name, QString path);
    static LutEntry fromPath(QString const& path);

    // Renames the file to <folder>/<newName>.cube; false (logged) when that fails.
    bool rename(QString const& newName);

    // By name alone, collated with digit runs compared by value.
    bool operator<(LutEntry const& other) const;
    bool operator==(LutEntry const& other) const;
};

// Compares LUT names as the lists and the generator's menus show them.
int compareLutNames(QString const& a, QString const& b);
// The same, ignoring case: the generator's menus.
int compareMenuNames(QString const& a, QString const& b);

// The drag object of one entry; it carries the entry itself, so a drop is understood only inside the
// running application.
class LutMimeData : public QMimeData
{
    Q_OBJECT
public:
    static constexpr char const* Format = "application/tova/lutentry";

    explicit LutMimeData(LutEntry const& entry);
    LutEntry entry() const { return LutEntry(m_name, m_path); }

private:
    QString m_name;
    QString m_path;
};
