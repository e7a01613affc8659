/*
 * Times the life of the object and logs from the destructor, so a step left by an exception is
 * timed too; exactly 500 ms logs nothing.
 */
#include "core/ShutDownStep.h"

#include "core/Logger.h"

ShutDownStep::ShutDownStep(std::string name) : m_name(std::move(name))
{
    m_took.start();
}

ShutDownStep::~ShutDownStep()
{
    qint64 const took = m_took.elapsed();
    if (took > SlowMilliseconds)
        Logger::Instance().log(5, "Shut-down: %s took %.2f s", m_name.c_str(), double(took) / 1000.0);
}
