// Finding the keyboard's focus ring in a screen shot of a whole-program run.
#pragma once

#include <ostream>
#include <string>

#include "screens/shots.h"

namespace ring_test {

// The rectangle the ring stands around; found false when the shot shows none.
struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    bool found = true;
    bool operator==(const Box&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Box& b) {
    if (!b.found) return out << "(no ring)";
    return out << "(" << b.x << ", " << b.y << ", " << b.w << " x " << b.h << ")";
}

// The ring's bright blue, allowing for a 16-bit screen.
inline bool RingBlue(uint32_t rgb) {
    const int r = int(rgb >> 16), g = int((rgb >> 8) & 0xFF), b = int(rgb & 0xFF);
    return r < 60 && g >= 190 && g <= 210 && b >= 240;
}

// The ring is three pixels wide around its rectangle: one dark, two blue.
inline Box FindRing(const std::string& path) {
    Shot shot;
    if (!shot.Load(path)) return Box{0, 0, 0, 0, false};
    int x0 = shot.width, y0 = shot.height, x1 = -1, y1 = -1;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            if (!RingBlue(shot.At(x, y))) continue;
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }
    }
    if (x1 < 0) return Box{0, 0, 0, 0, false};
    // The blue lies one to two pixels outside the rectangle.
    return Box{x0 + 2, y0 + 2, x1 - x0 - 3, y1 - y0 - 3, true};
}

}  // namespace ring_test
