// The dice strip (data files 06 and 07): 32 frames of an ivory die tumbling from face to
// face, ray-marched as a rounded cube with dimpled pips, lit from the upper left and
// composed with its shadow over the tray.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "art_game.h"
#include "builder.h"

namespace builder::table_art {

namespace {

// Renders the tumbling die by marching rays through a distance field and writes the frames out as
// one sheet. BuildDiceStrip first checks that the face frames agree with the rotations, then has
// RenderDieFrame draw each frame from the pose of DieOrientation and the ray colours of Trace. A
// pose takes die axes to viewer axes; Trace carries ray points back into die space, where the cube
// stands still, and turns normals forward again for lighting. Shading is computed in linear light
// but handed back as display values.
struct Vec {
    double x = 0, y = 0, z = 0;
};
Vec operator+(Vec a, Vec b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec operator-(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec operator*(Vec a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
double Dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
double Length(Vec a) {
    return std::sqrt(Dot(a, a));
}
Vec Normalise(Vec a) {
    return a * (1.0 / Length(a));
}
double Component(Vec v, int axis) {
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

Vec Apply(const Matrix& m, Vec v) {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
            m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}
// For a rotation the transpose is the inverse, so this takes viewer coordinates back to the die's
// own.
Vec ApplyTransposed(const Matrix& m, Vec v) {
    return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z,
            m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
            m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
}
// The right factor acts first: Multiply(turn, m) poses the die by m and then turns it about a
// viewer axis. Swapped arguments would turn it about its own axes.
Matrix Multiply(const Matrix& a, const Matrix& b) {
    Matrix r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
    return r;
}

// A turn about the viewer's x (axis 0) or y (axis 1) axis.
Matrix Rotation(int axis, double radians) {
    const double c = std::cos(radians), s = std::sin(radians);
    if (axis == 0) return Matrix{{{1, 0, 0}, {0, c, -s}, {0, s, c}}};
    return Matrix{{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
}

// The die's own faces: +x 2, -x 5, +y 3, -y 4, +z 1, -z 6 (opposites add up to 7, and
// 1, 2, 3 run counter-clockwise around their corner as on a western die).
int FaceOnAxis(int axis, bool positive) {
    static constexpr int faces[3][2] = {{5, 2}, {4, 3}, {6, 1}};
    return faces[axis][positive ? 1 : 0];
}

// Eight quarter turns, four frames each, that bring 6, 3, 5, 4, 1, 3, 2, 4 to the front
// in turn and end where they began, so the strip loops in both directions.
struct QuarterTurn {
    int axis;
    int sign;
};
// Each turn starts from the pose the earlier ones left, so a changed entry also changes the faces
// that follow it, and FaceFrames has to agree.
constexpr QuarterTurn Turns[8] = {{0, 1}, {1, -1}, {1, -1}, {0, 1},
                                  {0, 1}, {1, -1}, {1, -1}, {0, 1}};
constexpr Matrix StartOrientation{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};  // 6 in front

// Geometry in the die's own units: a cube of half size 1.
constexpr double CornerRadius = 0.26;
constexpr double PipOffset = 0.5;
// The sphere is centred at 1.12, so it cuts down to 0.90, a tenth below the face, and opens a
// circle of radius sqrt(0.22 * 0.22 - 0.12 * 0.12), about 0.18.
constexpr double PipSphereRadius = 0.22;
constexpr double PipSphereHeight = 0.12;  // above the face: a shallow dimple

struct Pips {
    int count;
    double at[6][2];
};
// The face must be 1 to 6, since it becomes an index unchecked. Positions are given along the u
// and v axes that PipDistance chooses.
const Pips& PipsOf(int face) {
    static const Pips pips[6] = {
        {1, {{0, 0}}},
        {2, {{-PipOffset, -PipOffset}, {PipOffset, PipOffset}}},
        {3, {{-PipOffset, -PipOffset}, {0, 0}, {PipOffset, PipOffset}}},
        {4,
         {{-PipOffset, -PipOffset},
          {PipOffset, -PipOffset},
          {-PipOffset, PipOffset},
          {PipOffset, PipOffset}}},
        {5,
         {{-PipOffset, -PipOffset},
          {PipOffset, -PipOffset},
          {0, 0},
          {-PipOffset, PipOffset},
          {PipOffset, PipOffset}}},
        {6,
         {{-PipOffset, -PipOffset},
          {-PipOffset, 0},
          {-PipOffset, PipOffset},
          {PipOffset, -PipOffset},
          {PipOffset, 0},
          {PipOffset, PipOffset}}},
    };
    return pips[face - 1];
}

double RoundedBox(Vec p) {
    const double inner = 1.0 - CornerRadius;
    const Vec q{std::fabs(p.x) - inner, std::fabs(p.y) - inner, std::fabs(p.z) - inner};
    const Vec outside{std::max(q.x, 0.0), std::max(q.y, 0.0), std::max(q.z, 0.0)};
    // Distance to an inner cube of half size 0.74, less the radius that swells it; negative means
    // inside. For p = (1, 0, 0), q is (0.26, -0.74, -0.74) and the result 0.26 + 0 - 0.26 = 0, on
    // the face.
    return Length(outside) + std::min(std::max({q.x, q.y, q.z}), 0.0) - CornerRadius;
}

// Distance to the nearest pip sphere of the face that p lies nearest to.
double PipDistance(Vec p) {
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (std::fabs(Component(p, a)) > std::fabs(Component(p, axis))) axis = a;
    const bool positive = Component(p, axis) > 0;
    const Pips& pips = PipsOf(FaceOnAxis(axis, positive));
    // Cyclic order gives the two axes in the face's plane: for axis 1 (y), u is z and v is x.
    const int uAxis = (axis + 1) % 3, vAxis = (axis + 2) % 3;
    double best = 1e9;
    for (int i = 0; i < pips.count; ++i) {
        double c[3];
        c[axis] = (positive ? 1 : -1) * (1.0 + PipSphereHeight);
        c[uAxis] = pips.at[i][0];
        c[vAxis] = pips.at[i][1];
        best = std::min(best, Length(p - Vec{c[0], c[1], c[2]}) - PipSphereRadius);
    }
    return best;
}

// Carves the pips out: the maximum is negative only where p is inside the box and outside the pip
// spheres of its nearest face.
double DieDistance(Vec p) {
    return std::max(RoundedBox(p), -PipDistance(p));
}

double ToLinear(double c) {
    return std::pow(c, 2.2);
}
double ToDisplay(double c) {
    return std::pow(std::clamp(c, 0.0, 1.0), 1.0 / 2.2);
}

struct Sample {
    bool hit = false;
    Vec colour;  // display values 0..1
};

constexpr double CameraDistance = 7.0;

// The direction must have unit length, because the sphere formula relies on it and t counts as
// distance. A ray that misses, leaves the sphere or uses up its steps returns hit false.
Sample Trace(const Matrix& orientation, Vec direction) {
    const Vec eye{0, 0, CameraDistance};
    // Only the die's bounding sphere is worth marching through.
    const double bound = std::sqrt(3.0) + 0.01;
    const double b = Dot(eye, direction);
    const double disc = b * b - (Dot(eye, eye) - bound * bound);
    if (disc < 0) return {};
    // Straight ahead b is -7 and disc about 3.03, so the march runs from t = 5.26 to 8.74.
    double t = -b - std::sqrt(disc);
    const double tEnd = -b + std::sqrt(disc);
    for (int step = 0; step < 160 && t < tEnd; ++step) {
        const Vec world = eye + direction * t;
        const Vec local = ApplyTransposed(orientation, world);
        const double d = DieDistance(local);
        if (d < 0.0005) {
            constexpr double e = 0.002;
            const Vec gradient{
                DieDistance(local + Vec{e, 0, 0}) - DieDistance(local - Vec{e, 0, 0}),
                DieDistance(local + Vec{0, e, 0}) - DieDistance(local - Vec{0, e, 0}),
                DieDistance(local + Vec{0, 0, e}) - DieDistance(local - Vec{0, 0, e})};
            // The light and the eye are fixed in viewer space, so the normal must be turned there
            // too; otherwise the lighting would tumble with the die.
            const Vec normal = Normalise(Apply(orientation, Normalise(gradient)));
            // On a carved surface this distance is about zero; the margin is wider than the hit
            // tolerance, so the whole dimple turns dark.
            const bool pip = PipDistance(local) < 0.01;
            const Vec light = Normalise(Vec{-0.5, 0.55, 0.67});
            const Vec view = direction * -1.0;
            const double diffuse = std::max(Dot(normal, light), 0.0);
            const Vec half = Normalise(light + view);
            const double gloss = std::pow(std::max(Dot(normal, half), 0.0), 40.0);
            const double ambient = 0.36 + 0.08 * normal.y;
            const Vec base =
                pip ? Vec{ToLinear(34 / 255.0), ToLinear(30 / 255.0), ToLinear(44 / 255.0)}
                    : Vec{ToLinear(palette::Ivory.r), ToLinear(palette::Ivory.g),
                          ToLinear(palette::Ivory.b)};
            const double lit = ambient + 0.68 * diffuse;
            const double shine = gloss * (pip ? 0.12 : 0.30);
            Sample s;
            s.hit = true;
            s.colour = Vec{ToDisplay(base.x * lit + shine), ToDisplay(base.y * lit + shine),
                           ToDisplay(base.z * lit + shine * 0.95)};
            return s;
        }
        // The lower limit keeps grazing rays moving, where tiny distances would use up the step
        // count.
        t += std::max(d, 0.0008);
    }
    return {};
}

}  // namespace

// Replays the finished quarter turns and adds the share of the current one: frame 6 is turn 0 in
// full and half of turn 1, -45 degrees about y.
Matrix DieOrientation(int frame) {
    // The second remainder wraps negative frames, so -1 becomes 31, and whole stays within the
    // eight entries of Turns.
    frame = ((frame % DieFrameCount) + DieFrameCount) % DieFrameCount;
    Matrix m = StartOrientation;
    const int whole = frame / 4;
    for (int i = 0; i < whole; ++i)
        m = Multiply(Rotation(Turns[i].axis, Turns[i].sign * M_PI / 2), m);
    const double part = (frame % 4) / 4.0;
    if (part > 0) m = Multiply(Rotation(Turns[whole].axis, Turns[whole].sign * part * M_PI / 2), m);
    return m;
}

int FrontFace(const Matrix& m) {
    // The die axis that the orientation turns onto the viewer's z is its third row.
    for (int axis = 0; axis < 3; ++axis) {
        const double z = m[2][axis];
        // The tolerance absorbs rounding in the sines and cosines. Halfway through a turn, as at
        // frame 2, the row is about (0, 0.71, -0.71) and no axis passes.
        if (std::fabs(std::fabs(z) - 1.0) < 1e-6) return FaceOnAxis(axis, z > 0);
    }
    return 0;
}

// The caller owns the returned surface.
cairo_surface_t* RenderDieFrame(int frame, int size) {
    const Matrix orientation = DieOrientation(frame);
    // An upright face spans about 32 pixels of a 44 pixel frame; the die stands a little
    // up and left of the middle to leave room for its shadow.
    const double focal = size * 95.0 / 44.0;
    // For size 44 the focal length is 95 and the front face, 2 units wide at distance 6, projects
    // to 95 * 2 / 6, about 31.7 pixels, around a centre at 21.
    const double centre = size / 2.0 - 1.0;
    constexpr int Grid = 4;
    std::vector<double> coverage(size_t(size) * size, 0.0);
    std::vector<Vec> colour(size_t(size) * size);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            int hits = 0;
            Vec sum;
            for (int sy = 0; sy < Grid; ++sy) {
                for (int sx = 0; sx < Grid; ++sx) {
                    const double x = px + (sx + 0.5) / Grid - centre;
                    const double y = py + (sy + 0.5) / Grid - centre;
                    // Pixel rows run down while the viewer's y runs up, hence the minus sign.
                    const Sample s = Trace(orientation, Normalise(Vec{x / focal, -y / focal, -1}));
                    if (!s.hit) continue;
                    ++hits;
                    sum = sum + s.colour;
                }
            }
            const size_t i = size_t(py) * size + px;
            coverage[i] = double(hits) / (Grid * Grid);
            // Averaging over the hits alone keeps the tray out of an edge pixel's colour: with 4
            // hits of 16 it is the mean of those 4, and a coverage of 0.25 mixes in the tray
            // later.
            if (hits) colour[i] = sum * (1.0 / hits);
        }
    }

    // The shadow: the silhouette moved down-right and softened.
    constexpr int ShadowDx = 2, ShadowDy = 3;
    constexpr double ShadowAlpha = 0.5;
    // The weights add up to 1, so the blur keeps the shadow's full strength in its middle.
    // Positions outside the frame count as empty.
    static constexpr double Kernel[5] = {0.06, 0.24, 0.40, 0.24, 0.06};
    std::vector<double> moved(coverage.size(), 0.0), blurred(coverage.size(), 0.0),
        shadow(coverage.size(), 0.0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int sx = x - ShadowDx, sy = y - ShadowDy;
            if (sx >= 0 && sy >= 0) moved[size_t(y) * size + x] = coverage[size_t(sy) * size + sx];
        }
    // Rows are blurred first and columns after, each pass into its own buffer so that it reads no
    // value it has already changed.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double v = 0;
            for (int k = -2; k <= 2; ++k) {
                const int xx = x + k;
                if (xx >= 0 && xx < size) v += Kernel[k + 2] * moved[size_t(y) * size + xx];
            }
            blurred[size_t(y) * size + x] = v;
        }
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double v = 0;
            for (int k = -2; k <= 2; ++k) {
                const int yy = y + k;
                if (yy >= 0 && yy < size) v += Kernel[k + 2] * blurred[size_t(yy) * size + x];
            }
            shadow[size_t(y) * size + x] = v * ShadowAlpha;
        }

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, size, size);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < size; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < size; ++x) {
            const size_t i = size_t(y) * size + x;
            // The shadow dims only the tray, to half at most. The die is laid over it by coverage,
            // so its edge pixels blend with the shaded tray.
            const double keep = 1.0 - shadow[i];
            Vec c{TrayColour.r * keep, TrayColour.g * keep, TrayColour.b * keep};
            c = c * (1.0 - coverage[i]) + colour[i] * coverage[i];
            auto byte = [](double v) {
                return uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255));
            };
            row[x] = 0xFF000000u | (byte(c.x) << 16) | (byte(c.y) << 8) | byte(c.z);
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

namespace {

constexpr int DieObjectFirst = 1001;

bool BuildDiceStrip(const Context& ctx) {
    const Rect die = ObjectRect(ctx, GameTableForm, DieObjectFirst);
    if (die.w != die.h) {
        Error("the dice of form 1000 must be square (die 1001 is %d x %d)", die.w, die.h);
        return false;
    }
    // The game finds its faces by frame number; a strip that shows another face there
    // would score dice the player never saw.
    for (int face = 1; face <= 6; ++face) {
        if (FrontFace(DieOrientation(FaceFrames[face - 1])) != face) {
            Error("dice strip: frame %d does not show face %d", FaceFrames[face - 1], face);
            return false;
        }
    }
    std::vector<cairo_surface_t*> frames;
    for (int f = 0; f < DieFrameCount; ++f) frames.push_back(RenderDieFrame(f, die.w));
    const bool ok = WriteSheet(ctx, DataName(7), DataName(6), frames);
    // The surfaces belong to this function and are released whether or not the sheet was written.
    for (cairo_surface_t* f : frames) cairo_surface_destroy(f);
    return ok;
}

}  // namespace

BUILDER_STEP("60-dice", BuildDiceStrip);

}  // namespace builder::table_art
