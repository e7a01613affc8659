#pragma once

#include "imaging/core/CDLColorCorrection.h"

#include <QString>
#include <QXmlStreamWriter>

// Writes one colour correction as an ASC CDL file: a decision list of one decision in the format's
// namespace, the correction named by its id (the file's base name when it has none), five decimals.
class CDLSaver : public QXmlStreamWriter
{
public:
    // True when the whole file was written; on any failure the file at the path is left as it was. A value
    // that is not finite writes nothing.
    bool saveCDL(ZarnImageProcessing::CDLColorCorrection correction, const QString& path);

private:
    // Starts an element when made and ends it when destroyed.
    class Element
    {
    public:
        Element(CDLSaver& writer, const QString& name);
        ~Element();
        Element(const Element&) = delete;
        Element& operator=(const Element&) = delete;
        void write(const QString& text);

    private:
        CDLSaver& writer;
    };

    void writeCdl();
    void writeColorDecision();
    void writeColorCorrection();
    void writeSopNode();
    void writeSatNode();
    void writeDescription();
    void writeNode(const QString& name, const float values[3]);
    void writeSaturation();

    ZarnImageProcessing::CDLColorCorrection correction;
};
