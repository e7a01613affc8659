#pragma once

#include "effects/ZarnXMLFwd.h"

#include <QString>
#include <QVariant>

#include <boost/shared_ptr.hpp>

namespace ZarnProject {

// A handle on one element of an index document; valid while its IndexXml lives.
class ChildXml
{
public:
    virtual ~ChildXml() = default;
    virtual void setValue(QString const& name, QVariant const& value) = 0;
    virtual QString getValue(QString const& name, QString const& fallback) = 0;
    // The element's tag; the argument is not used.
    virtual QString getName(QString const& unused) = 0;
    virtual boost::shared_ptr<ChildXml> addChild(QString const& name) = 0;
    virtual boost::shared_ptr<ChildXml> getChild(QString const& name) = 0;
    virtual boost::shared_ptr<ChildXml> getFirstChild() = 0;
    virtual boost::shared_ptr<ChildXml> getNextChild() = 0;
};

typedef boost::shared_ptr<ChildXml> ChildXmlPtr;

class ChildXmlElement : public ChildXml
{
public:
    explicit ChildXmlElement(ZarnXML::TiXmlElement* element) : m_element(element) {}
    void setValue(QString const& name, QVariant const& value) override;
    QString getValue(QString const& name, QString const& fallback) override;
    QString getName(QString const& unused) override;
    ChildXmlPtr addChild(QString const& name) override;
    ChildXmlPtr getChild(QString const& name) override;
    ChildXmlPtr getFirstChild() override;
    ChildXmlPtr getNextChild() override;

    // A handle on the element, or an empty pointer for none.
    static ChildXmlPtr wrap(ZarnXML::TiXmlElement* element);

private:
    ZarnXML::TiXmlElement* m_element;
};

// A value's text in an index file: "true"/"false", decimal integers, strings unchanged.
QString variantText(QVariant const& value);

} // namespace ZarnProject
