/*
 * Lets actors query their scene and step its frame rate through an abstract interface alone, so
 * they need no knowledge of the class that implements it.
 */
#pragma once

#include "viewer/render/SceneTypes.h"

#include <boost/shared_ptr.hpp>

namespace SCENE {

class ScreenText;

// What every actor holds of its scene.
class IScene
{
public:
    virtual void getSize(unsigned long& width, unsigned long& height) = 0;
    virtual void autoAdjustFramerate(AutoAdjustFrameRate step) = 0;
    virtual GraphicsCardInfo& getHardwareInfo() = 0;
    virtual void getUnzoomedOrthoMatrix(float* matrix) = 0;
    virtual boost::shared_ptr<ScreenText> screenText() = 0;
    virtual ~IScene() = default;
};

} // namespace SCENE
