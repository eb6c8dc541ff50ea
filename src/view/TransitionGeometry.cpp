/*
 * Computes where the old and the new picture stand at one moment of a transition, with no state
 * between calls, so moments may be asked for in any order. The linear progress is eased first;
 * then two pictures at rest get just the values that the kind moves, fades or turns. Progress
 * below 0 or above 1 counts as the nearer end.
 */
#include "view/TransitionGeometry.h"

#include <algorithm>
#include <cmath>

namespace tessera {

double easeIn(double progress) {
    if (progress <= 0) {
        return 0;
    }
    if (progress >= 1) {
        return 1;
    }
    double t = progress;
    // Bezier curve through (0,0), (0.42,0), (1,1), (1,1): solve x(s) = t for s, return y(s).
    constexpr double x1 = 0.42;
    constexpr double x2 = 1.0;
    auto x = [&](double s) {
        double u = 1 - s;
        return 3 * u * u * s * x1 + 3 * u * s * s * x2 + s * s * s;
    };
    auto y = [](double s) {
        double u = 1 - s;
        return 3 * u * s * s + s * s * s;
    };
    double low = 0;
    double high = 1;
    double s = t;
    // x rises steadily from 0 to 1, so halving the interval closes in on the one s that belongs to
    // t; 40 halvings leave a width of 2^-40. For t = 0.6575 it finds s = 0.5, and y gives 0.5.
    for (int i = 0; i < 40; ++i) {
        s = (low + high) / 2;
        if (x(s) < t) {
            low = s;
        } else {
            high = s;
        }
    }
    return y(s);
}

TransitionFrame transitionFrameAt(TransitionKind kind, double progress, Size size) {
    double p = easeIn(progress);
    TransitionFrame frame;
    switch (kind) {
        case TransitionKind::None:
            frame.oldPicture.visible = false;
            break;
        case TransitionKind::PushFromLeft:
            frame.newPicture.translateX = -size.width * (1 - p);
            frame.oldPicture.translateX = size.width * p;
            break;
        // Both pictures stay one width apart: at width 320 and p = 0.25 the new one stands at 240
        // and the old one at -80.
        case TransitionKind::PushFromRight:
            frame.newPicture.translateX = size.width * (1 - p);
            frame.oldPicture.translateX = -size.width * p;
            break;
        case TransitionKind::PushFromBottom:
            frame.newPicture.translateY = size.height * (1 - p);
            frame.oldPicture.translateY = -size.height * p;
            break;
        case TransitionKind::PushFromTop:
            frame.newPicture.translateY = -size.height * (1 - p);
            frame.oldPicture.translateY = size.height * p;
            break;
        case TransitionKind::Fade:
            frame.oldPicture.opacity = 1 - p;
            break;
        case TransitionKind::FlipFromLeft:
        case TransitionKind::FlipFromRight: {
            // The old picture turns away for the first half, the new one turns in for the
            // second; from the left the left edge comes towards the viewer.
            double direction = kind == TransitionKind::FlipFromLeft ? 1 : -1;
            // The pictures swap when edge-on. From the left, the old one turns from 0 towards 90
            // degrees, then the new one from -90 to 0; p = 0.75 gives -45.
            if (p < 0.5) {
                frame.oldPicture.rotateYDegrees = direction * 180 * p;
                frame.newPicture.visible = false;
            } else {
                frame.oldPicture.visible = false;
                frame.newPicture.rotateYDegrees = -direction * 180 * (1 - p);
            }
            break;
        }
    }
    // Without this the old picture would still count as visible at the end, moved out of the view
    // by a push or at opacity 0 after a fade.
    if (progress >= 1) {
        frame.oldPicture.visible = false;
        frame.newPicture = PictureFrame{};
    }
    return frame;
}

}  // namespace tessera
