#pragma once

#include <boost/shared_ptr.hpp>

class ZarnTovaProject;

// What the project manager asks of the panel that holds the open projects (the bin panel).
class ZarnTovaProjectProvider
{
public:
    virtual ~ZarnTovaProjectProvider() = default;
    virtual boost::shared_ptr<ZarnTovaProject> getActiveProject() const = 0;
    virtual void openProject(boost::shared_ptr<ZarnTovaProject> const& project) = 0;
    // False when nothing is shown or the user cancelled the save question.
    virtual bool closeActiveProject() = 0;
    // The fresh project opened in place of the closed one; empty when nothing closed.
    virtual boost::shared_ptr<ZarnTovaProject> closeActiveProjectAndKeepOneOpen() = 0;
    virtual boost::shared_ptr<ZarnTovaProject>
    closeProjectAndKeepOneOpen(boost::shared_ptr<ZarnTovaProject> const& project) = 0;
};
