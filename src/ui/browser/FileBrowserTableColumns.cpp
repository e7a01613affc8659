/*
 * Supplies the file browser's table with one object per column, each of which turns a lazy clip
 * into a cell value. Columns that need only the path answer at once; the others go through
 * openedClip and give an empty value until the lazy clip holds an opened clip. Two columns give no
 * value of their own, as the model answers for them by name. FileBrowserTableColumns builds the
 * list in a fixed order, owns the columns and hands them out by index.
 */
#include "ui/browser/FileBrowserTableColumns.h"

#include "clip/Clip.h"
#include "clip/ClipMetadataStore.h"
#include "clip/ClipPath.h"
#include "clip/kinds/LazyClip.h"
#include "ui/bins/model/BinTableColumns.h"

#include <QSize>

namespace {

// The held clip when it opened; the model asks only once the lazy clip holds it.
boost::shared_ptr<TOVA::Clip> openedClip(TOVA::LazyClip& lazy)
{
    // Tested before getClip, so that reading a cell never sets off a load on the calling thread.
    if (!lazy.isClipLoaded())
        return {};
    boost::shared_ptr<TOVA::Clip> const clip = lazy.getClip();
    return clip && clip->is_loaded() ? clip : boost::shared_ptr<TOVA::Clip>();
}

class FileBrowserTableColumnBase : public BrowserTableColumn
{
public:
    explicit FileBrowserTableColumnBase(QString name) : m_name(std::move(name)) {}
    QString name() const override { return m_name; }
    bool isEnabled() const override { return m_enabled; }
    void setEnabled(bool enabled) override { m_enabled = enabled; }
    bool setData(TOVA::LazyClip&, QVariant const&, int) override { return false; }
    Qt::ItemFlags flags() const override
    {
        return Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;
    }
    // With true, the model loads the clip in the background first and calls data only once it is
    // there.
    bool requiresClip() const override { return true; }

private:
    QString const m_name;
    bool m_enabled = true;
};

class FilenameColumn final : public FileBrowserTableColumnBase
{
public:
    FilenameColumn() : FileBrowserTableColumnBase(QStringLiteral("Filename")) {}
    QVariant data(TOVA::LazyClip& lazy, int) override
    {
        return TOVA::ClipPath::parseFileName(lazy.getPath());
    }
    // The name is cut from the path, so it shows before any clip is loaded.
    bool requiresClip() const override { return false; }
};

class FilepathColumn final : public FileBrowserTableColumnBase
{
public:
    FilepathColumn() : FileBrowserTableColumnBase(QStringLiteral("Path")) {}
    QVariant data(TOVA::LazyClip& lazy, int) override { return lazy.getPath(); }
    bool requiresClip() const override { return false; }
};

class ResolutionColumn final : public FileBrowserTableColumnBase
{
public:
    ResolutionColumn() : FileBrowserTableColumnBase(QStringLiteral("Resolution")) {}
    QVariant data(TOVA::LazyClip& lazy, int) override
    {
        boost::shared_ptr<TOVA::Clip> const clip = openedClip(lazy);
        if (!clip)
            return {};
        // A source of 1920 by 1080 reads "1920x1080"; a zero or negative side gives an empty text.
        QSize const size = clip->source_size();
        // Folders and other files have no picture size.
        if (size.width() <= 0 || size.height() <= 0)
            return QString();
        return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    }
};

// Format and Duration: the model answers them from the thumbnail handler.
class GenericNameColumn final : public FileBrowserTableColumnBase
{
public:
    using FileBrowserTableColumnBase::FileBrowserTableColumnBase;
    QVariant data(TOVA::LazyClip&, int) override { return {}; }
};

class MetadataColumn final : public FileBrowserTableColumnBase
{
public:
    MetadataColumn(QString name, ClipMetadata::Key key)
        : FileBrowserTableColumnBase(std::move(name)), m_key(key)
    {
    }
    QVariant data(TOVA::LazyClip& lazy, int) override
    {
        boost::shared_ptr<TOVA::Clip> const clip = openedClip(lazy);
        boost::shared_ptr<ClipMetadataStore> const store = clip ? clip->getMetadata() : nullptr;
        // A clip that is not open, has no metadata store or lacks this key gives an empty string,
        // so the caller need not tell these cases apart.
        if (!store || !store->items.contains(m_key))
            return QVariant(QString());
        QVariant const value = store->getItem(m_key).value;
        // A rate reads as the bins show it: 23.976 or 59.94, not 23.976024627685547.
        return m_key == ClipMetadata::Framerate ? BinTableColumns::rateValue(value) : value;
    }

private:
    ClipMetadata::Key const m_key;
};

} // namespace

FileBrowserTableColumns::FileBrowserTableColumns()
{
    // The order must match the Index enum, whose values are positions in this list. The names
    // matter as well: the model picks out "Format" and "Duration" by name and enables columns by
    // name, so a renamed column has to be renamed there too.
    addColumn(new FilenameColumn);
    addColumn(new ResolutionColumn);
    addColumn(new GenericNameColumn(QStringLiteral("Format")));
    addColumn(new MetadataColumn(QStringLiteral("Project Time Base"), ClipMetadata::Framerate));
    addColumn(new MetadataColumn(QStringLiteral("Frames"), ClipMetadata::VideoFrameCount));
    addColumn(new GenericNameColumn(QStringLiteral("Duration")));
    addColumn(new MetadataColumn(QStringLiteral("Camera Audio Channels"), ClipMetadata::AudioChannelCount));
    addColumn(new FilepathColumn);
}

// Any index is allowed: a negative one, or one past the end such as 8 with eight columns, gives a
// null pointer, which the model's data and headerData test for.
boost::shared_ptr<BrowserTableColumn> FileBrowserTableColumns::get(int index) const
{
    return index >= 0 && index < m_columns.size() ? m_columns.at(index)
                                                  : boost::shared_ptr<BrowserTableColumn>();
}

void FileBrowserTableColumns::addColumn(BrowserTableColumn* column)
{
    // The shared pointer deletes the column with its last holder, so the caller must neither
    // delete it nor add it twice.
    m_columns.append(boost::shared_ptr<BrowserTableColumn>(column));
}
