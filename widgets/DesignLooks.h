#pragma once

#include "LabelLook.h"

// The looks the window's labels carry before anything is read from the settings file, and which
// the turn counters keep for good.

// "楷体_GB2312" at 36 points in the window-text colour, with a shadow and a gradient from dark red
// to purple, and the texture (if a picture is ever given) centred.
LabelLook DesignLook();
// The first top title: the gradient runs from navy to maroon, with a trace of noise.
LabelLook DesignLookTitle1();
// The second top title: the shadow falls 1 pixel right and 3 down.
LabelLook DesignLookTitle2();
