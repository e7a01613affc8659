#pragma once

namespace colorspace {

// Display-referred shaping curves on a signal in [0, 1] with the pivot at 0.5, single precision.
float lowContrast(float d);
float lowContrastInverse(float d);
float lowContrast3(float d);
float lowContrastInverse3(float d);
float lowContrast4(float d);
float lowContrastInverse4(float d);
float lowContrast5(float d);
float lowContrastInverse5(float d);
float lowContrast6(float d);
float lowContrastInverse6(float d);
float bump(float d);
float bumpInverse(float d);

float gammaLikeLog(float x, float b);
float gammaLikeLogInv(float y, float b);
float reformedGamma(float x, float g);
float reformedGammaInverse(float y, float g);
float modifiedDeGammaGeneral(float x, float p, float k);
float modifiedReGammaGeneral(float y, float p, float k);

} // namespace colorspace
