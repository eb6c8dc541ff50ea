/*
 * Plain value types for positions, extents and colours, compared member by member with exact
 * floating-point equality.
 */
#pragma once

namespace tessera {

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    Point origin() const { return {x, y}; }
    Size size() const { return {width, height}; }
    // The far edge is x plus width: x 10 and width 20 give 30.
    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// A default colour is black with alpha 1, whereas clear() has alpha 0, so the two compare unequal.
struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    static Color clear() { return {0, 0, 0, 0}; }
    friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace tessera
