#pragma once

#include "project/RelinkItem.h"

#include <QObject>

#include <boost/shared_ptr.hpp>

class QByteArray;
class QDomDocument;
class QIODevice;
class QString;
class XmlProjectLoader;

// Reads a legacy single-file project or preset file: plain XML, or "PLX" followed by the document in
// Base64. Failures throw the kinds of XmlProjectError. Must outlive its load calls, which relay the
// loader's relink list through this object's signal.
class XmlProject : public QObject
{
    Q_OBJECT

public:
    XmlProject();

    boost::shared_ptr<XmlProjectLoader> load(QString const& path);
    boost::shared_ptr<XmlProjectLoader> load(QDomDocument& document, QIODevice& device);
    boost::shared_ptr<XmlProjectLoader> loadString(QByteArray const& bytes);

signals:
    void projectOnLoadFileMap(const ZarnProject::RelinkItemList& items);
};
