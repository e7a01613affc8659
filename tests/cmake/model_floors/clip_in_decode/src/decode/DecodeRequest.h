#pragma once
#include <clip/Clip.h>
