#pragma once

#include "util/Geometry.h"
#include "view/View.h"

namespace tessera {

// Where the old and the new picture of a view stand at one moment of a transition.
struct PictureFrame {
    double translateX = 0;
    double translateY = 0;
    double opacity = 1;
    // Rotation about the vertical axis through the centre, in degrees (flips).
    double rotateYDegrees = 0;
    bool visible = true;
};

struct TransitionFrame {
    PictureFrame oldPicture;
    PictureFrame newPicture;
};

// Ease-in timing (the cubic Bezier curve 0.42, 0, 1, 1): starts slowly, speeds up.
double easeIn(double progress);

// The pictures of a transition at a point of its duration (0 start, 1 end), for a view
// of the given size. The end state is the new picture alone, where it belongs.
TransitionFrame transitionFrameAt(TransitionKind kind, double progress, Size size);

}  // namespace tessera
