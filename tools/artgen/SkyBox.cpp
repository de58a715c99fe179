// The six sky-box faces. Each texel is coloured by the sky function at the direction in which the box
// shows it: the face's plane and its texture mapping (positions and u, v of its corners, with texture
// coordinates running from 0.0025 to 0.9975 across the face) give the point on the box for every u, v.
// Neighbouring faces therefore agree along their shared edges by construction.
#include <cmath>
#include <string>
#include <vector>

#include "tools/artgen/Jobs.h"
#include "tools/artgen/Sky.h"
#include "tools/assetkit/Rng.h"

namespace artgen {

namespace {

constexpr double kLo = 0.0025, kHi = 0.9975;
constexpr double kX = 1000, kY = 750, kZ = 1000;

// Point on the box for a face and texture coordinates. s and t go from 0 at texture coordinate lo to
// 1 at hi (texels outside that band extrapolate, which is what the filtering at the edge sees).
Vec3 FacePoint(int face, double u, double v) {
  double s = (u - kLo) / (kHi - kLo), t = (v - kLo) / (kHi - kLo);
  switch (face) {
    case 0: return {kX - 2 * kX * s, kY - 2 * kY * t, kZ};    // z = +Z, u runs toward -x
    case 1: return {-kX + 2 * kX * s, kY - 2 * kY * t, -kZ};  // z = -Z, u runs toward +x
    case 2: return {-kX, kY - 2 * kY * t, kZ - 2 * kZ * s};   // x = -X, u runs toward -z
    case 3: return {kX, kY - 2 * kY * t, -kZ + 2 * kZ * s};   // x = +X, u runs toward +z
    case 4: return {-kX + 2 * kX * t, kY, -kZ + 2 * kZ * s};  // y = +Y, u toward +z, v toward +x
    default: return {-kX + 2 * kX * s, -kY, kZ - 2 * kZ * t}; // y = -Y, u toward +x, v toward -z
  }
}

}  // namespace

void MakeSkyFace(ArtOutput& out, int face) {
  static const char* const kSuffix[6] = {"bk", "ft", "rt", "lf", "up", "dn"};
  {
    // The sides carry the horizon, where detail shows. Overhead the sky is a smooth gradient, which
    // block compression turns into visible steps: a large face makes the blocks small on the screen,
    // and a faint grain breaks up the steps' straight edges. Underfoot stays plain.
    int size = face == 4 ? 2048 : face == 5 ? 512 : 1024;
    Image img(size, size);
    // On a side face every column shares one azimuth; the skyline is worked out once per column.
    std::vector<Skyline> columns;
    if (face < 4)
      for (int x = 0; x < size; ++x) columns.push_back(SkylineAt(AzimuthOf(FacePoint(face, (x + 0.5) / size, 0.5))));
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        double u = (x + 0.5) / size, v = (y + 0.5) / size;
        Vec3 p = FacePoint(face, u, v);
        double dist = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        // One texel spans about 2000 / size units of the face, seen from dist away.
        double pixelAngle = (2 * kX / size) / dist;
        Color c = face < 4 ? SkyColor(p, pixelAngle, columns[size_t(x)]) : SkyColor(p, pixelAngle);
        if (face == 4) {
          const double grain = (assetkit::HashInts(x, y, 704) & 0xff) / 255.0 - 0.5;
          c.r += grain * 4 / 255, c.g += grain * 4 / 255, c.b += grain * 4 / 255;
        }
        img.Set(x, y, c);
      }
    out.WriteImage(std::string("453/Texture/SkyBox/valley_day_") + kSuffix[face] + ".jpg", img, 90);
  }
}

}  // namespace artgen
