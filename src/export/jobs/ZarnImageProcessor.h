#pragma once

#include <QString>

class ExportJob;

// One frame exporter of a job's chain. The kinds that write files derive from it; the job tells each its
// owner and cancels them when it is aborted or fails.
class ZarnImageProcessor
{
public:
    virtual ~ZarnImageProcessor() = default;

    virtual void setExportJob(ExportJob* job) { mExportJob = job; }
    ExportJob* exportJob() const { return mExportJob; }
    virtual void setExporterData(QString const& data) { mExporterData = data; }
    QString exporterData() const { return mExporterData; }
    // Abandons the output: a kind removes what it wrote partly.
    virtual void cancel() {}

private:
    ExportJob* mExportJob = nullptr;
    QString mExporterData;
};
