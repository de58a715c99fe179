// Paint: the small drawing vocabulary shared by the texture jobs (shapes with antialiased edges,
// colour helpers, height-field shading), on top of assetkit::Image.
//
// Shapes blend with source-over; a `wrap` flag draws across the edges as on a torus, which is how a
// tiling texture places things near its borders. Pure functions of their arguments: no randomness
// inside, callers pass their own Rng.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "tools/assetkit/Image.h"
#include "tools/assetkit/Noise.h"
#include "tools/assetkit/Rng.h"

namespace artgen {

using assetkit::Color;
using assetkit::Image;
using assetkit::Rng;

constexpr double kPi = 3.14159265358979323846;

Color Rgb(int r, int g, int b, double a = 1.0);
Color Jitter(const Color& c, Rng& rng, double amount);  // random brightness and hue wobble
double Luma(const Color& c);

struct Point {
  double x, y;
};

// Filled polygon (even-odd rule), antialiased by scanline coverage.
void FillPolygon(Image& img, const std::vector<Point>& pts, const Color& c, bool wrap = false);
// Rotated ellipse; angle in radians.
void FillEllipse(Image& img, double cx, double cy, double rx, double ry, double angle, const Color& c,
                 bool wrap = false);
// A leaf: a pointed lens from base to tip with the given half-width, plus a faint midrib.
void DrawLeaf(Image& img, Point base, Point tip, double halfWidth, const Color& c, bool wrap = false);

// Fills every texel from a function of its centre in 0..1 coordinates (u right, v down).
void FillFunction(Image& img, const std::function<Color(double u, double v)>& f);

// Shades a colour image by the slope of a height field h (same size, wrapping): light from the upper
// left; strength scales the effect. Used to give ground, bark and stone some relief.
void ShadeByHeight(Image& img, const std::vector<double>& h, double strength, double ambient = 0.55);

// Multiplies every texel's alpha by a factor from the texel's centre (for soft borders).
void ScaleAlpha(Image& img, const std::function<double(double u, double v)>& f);

// Renders text with the given font file (FreeType) into an alpha mask the size of the image and
// blends it in colour c; x, y the baseline start in pixels, size the pixel height. Returns the advance
// width in pixels, or -1 when the font cannot be read (then nothing is drawn).
double DrawText(Image& img, const char* fontFile, const char* utf8, double x, double y, double size,
                const Color& c);
double MeasureText(const char* fontFile, const char* utf8, double size);
// A Gaussian blur of the alpha channel (white, blurred alpha): the soft layer for glows and shadows.
Image BlurredAlpha(const Image& img, double radius);

extern const char* const kFontSans;
extern const char* const kFontSansBold;
extern const char* const kFontSerifBold;

}  // namespace artgen
