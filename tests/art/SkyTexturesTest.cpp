#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "ArtFiles.h"

namespace {

constexpr double X = 1000, Y = 750, Z = 1000, lo = 0.0025, hi = 0.9975;

struct Vertex {
  double x, y, z, u, v;
};

// The box the scene builds, face by face in the order of the sky-box file's names.
const Vertex kBox[6][6] = {
    {{-X, -Y, Z, hi, hi}, {-X, Y, Z, hi, lo}, {X, Y, Z, lo, lo}, {X, Y, Z, lo, lo}, {X, -Y, Z, lo, hi}, {-X, -Y, Z, hi, hi}},
    {{-X, Y, -Z, lo, lo}, {-X, -Y, -Z, lo, hi}, {X, Y, -Z, hi, lo}, {X, -Y, -Z, hi, hi}, {X, Y, -Z, hi, lo}, {-X, -Y, -Z, lo, hi}},
    {{-X, -Y, -Z, hi, hi}, {-X, Y, -Z, hi, lo}, {-X, Y, Z, lo, lo}, {-X, Y, Z, lo, lo}, {-X, -Y, Z, lo, hi}, {-X, -Y, -Z, hi, hi}},
    {{X, Y, -Z, lo, lo}, {X, -Y, -Z, lo, hi}, {X, Y, Z, hi, lo}, {X, Y, Z, hi, lo}, {X, -Y, -Z, lo, hi}, {X, -Y, Z, hi, hi}},
    {{-X, Y, -Z, lo, lo}, {X, Y, -Z, lo, hi}, {X, Y, Z, hi, hi}, {X, Y, Z, hi, hi}, {-X, Y, Z, hi, lo}, {-X, Y, -Z, lo, lo}},
    {{X, -Y, -Z, hi, hi}, {-X, -Y, -Z, lo, hi}, {X, -Y, Z, hi, lo}, {X, -Y, Z, hi, lo}, {-X, -Y, -Z, lo, hi}, {-X, -Y, Z, lo, lo}},
};
const char* const kNames[6] = {"bk", "ft", "rt", "lf", "up", "dn"};

// Texture coordinates of a point on a face: on an axis-aligned face u and v are each linear in the
// two in-plane coordinates; the coefficients come from the face's own vertices.
struct FaceMap {
  int axis;           // the constant coordinate: 0 x, 1 y, 2 z
  double cu[3], cv[3];  // u = cu0 + cu1 a + cu2 b, with (a, b) the in-plane coordinates
};

void InPlane(int axis, const double p[3], double& a, double& b) {
  a = axis == 0 ? p[1] : p[0];
  b = axis == 2 ? p[1] : p[2];
}

FaceMap MapOf(int face) {
  const Vertex* f = kBox[face];
  FaceMap m{};
  double first[3] = {f[0].x, f[0].y, f[0].z};
  for (int axis = 0; axis < 3; ++axis) {
    bool constant = true;
    for (int i = 0; i < 6; ++i) {
      double p[3] = {f[i].x, f[i].y, f[i].z};
      constant &= p[axis] == first[axis];
    }
    if (constant) m.axis = axis;
  }
  // Solve u = c0 + c1 a + c2 b from three corners that are not in a line.
  double A[3][3], U[3], V[3];
  int used = 0;
  for (int i = 0; i < 6 && used < 3; ++i) {
    double p[3] = {f[i].x, f[i].y, f[i].z}, a, b;
    InPlane(m.axis, p, a, b);
    bool repeat = false;
    for (int k = 0; k < used; ++k) repeat |= A[k][1] == a && A[k][2] == b;
    if (repeat) continue;
    if (used == 2) {
      double cross = (A[1][1] - A[0][1]) * (b - A[0][2]) - (A[1][2] - A[0][2]) * (a - A[0][1]);
      if (cross == 0) continue;
    }
    A[used][0] = 1;
    A[used][1] = a;
    A[used][2] = b;
    U[used] = f[i].u;
    V[used] = f[i].v;
    ++used;
  }
  // Cramer's rule.
  auto det = [](double M[3][3]) {
    return M[0][0] * (M[1][1] * M[2][2] - M[1][2] * M[2][1]) - M[0][1] * (M[1][0] * M[2][2] - M[1][2] * M[2][0]) +
           M[0][2] * (M[1][0] * M[2][1] - M[1][1] * M[2][0]);
  };
  double d = det(A);
  for (int k = 0; k < 3; ++k) {
    double Mu[3][3], Mv[3][3];
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) {
        Mu[r][c] = c == k ? U[r] : A[r][c];
        Mv[r][c] = c == k ? V[r] : A[r][c];
      }
    m.cu[k] = det(Mu) / d;
    m.cv[k] = det(Mv) / d;
  }
  return m;
}

void UvAt(const FaceMap& m, const double p[3], double& u, double& v) {
  double a, b;
  InPlane(m.axis, p, a, b);
  u = m.cu[0] + m.cu[1] * a + m.cu[2] * b;
  v = m.cv[0] + m.cv[1] * a + m.cv[2] * b;
}

class SkyBoxFaces : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (int f = 0; f < 6; ++f) {
      faces_[f] = arttest::ReadJpeg(arttest::WorldDir() + "/453/Texture/SkyBox/valley_day_" + kNames[f] + ".jpg");
      maps_[f] = MapOf(f);
    }
  }
  static std::array<arttest::Picture, 6> faces_;
  static std::array<FaceMap, 6> maps_;
};
std::array<arttest::Picture, 6> SkyBoxFaces::faces_;
std::array<FaceMap, 6> SkyBoxFaces::maps_;

}  // namespace

// Where two faces share an edge of the box, both textures show the same colour at every point of it.
TEST_F(SkyBoxFaces, NeighbouringFacesAgreeAlongSharedEdges) {
  for (int f = 0; f < 6; ++f) ASSERT_TRUE(faces_[f].ok) << kNames[f];
  const double corners[8][3] = {{-X, -Y, -Z}, {X, -Y, -Z}, {-X, Y, -Z}, {X, Y, -Z},
                                {-X, -Y, Z},  {X, -Y, Z},  {-X, Y, Z},  {X, Y, Z}};
  auto onFace = [](int face, const double p[3]) {
    for (int i = 0; i < 6; ++i)
      if (kBox[face][i].x == p[0] && kBox[face][i].y == p[1] && kBox[face][i].z == p[2]) return true;
    return false;
  };
  int edges = 0;
  for (int i = 0; i < 8; ++i)
    for (int j = i + 1; j < 8; ++j) {
      int differing = (corners[i][0] != corners[j][0]) + (corners[i][1] != corners[j][1]) + (corners[i][2] != corners[j][2]);
      if (differing != 1) continue;  // not an edge of the box
      int shared[2], n = 0;
      for (int f = 0; f < 6; ++f)
        if (onFace(f, corners[i]) && onFace(f, corners[j]) && n < 2) shared[n++] = f;
      ASSERT_EQ(n, 2);
      ++edges;
      double sum = 0, worst = 0;
      const int samples = 64;
      for (int s = 1; s < samples; ++s) {
        double t = double(s) / samples, p[3];
        for (int k = 0; k < 3; ++k) p[k] = corners[i][k] + (corners[j][k] - corners[i][k]) * t;
        double colour[2][4];
        for (int k = 0; k < 2; ++k) {
          double u, v;
          UvAt(maps_[shared[k]], p, u, v);
          EXPECT_NEAR(std::min({u, v, 1 - u, 1 - v}), lo, 1e-9) << "the edge lies on the face's rim";
          faces_[shared[k]].Sample(u, v, colour[k]);
        }
        double d = (std::abs(colour[0][0] - colour[1][0]) + std::abs(colour[0][1] - colour[1][1]) +
                    std::abs(colour[0][2] - colour[1][2])) / 3;
        sum += d;
        worst = std::max(worst, d);
      }
      EXPECT_LT(sum / (samples - 1), 6.0) << kNames[shared[0]] << "/" << kNames[shared[1]];
      EXPECT_LT(worst, 28.0) << kNames[shared[0]] << "/" << kNames[shared[1]];
    }
  EXPECT_EQ(edges, 12);
}

// The sky's brightest spot (the middle of the saturated glow) is where the scene places its sun:
// azimuth 225 degrees from +X toward +Z, 20 degrees up.
TEST_F(SkyBoxFaces, SunGlowStandsWhereTheSceneDrawsTheSun) {
  const double deg = 3.14159265358979 / 180;
  const double sun[3] = {std::cos(20 * deg) * std::cos(225 * deg), std::sin(20 * deg),
                         std::cos(20 * deg) * std::sin(225 * deg)};
  // Direction of a texel: invert the face map from (u, v) back to a point on the face.
  auto direction = [](int f, const arttest::Picture& p, int x, int y, double out[3]) {
    const FaceMap& m = maps_[f];
    double u = (x + 0.5) / p.width, v = (y + 0.5) / p.height;
    double det = m.cu[1] * m.cv[2] - m.cu[2] * m.cv[1];
    double a = ((u - m.cu[0]) * m.cv[2] - m.cu[2] * (v - m.cv[0])) / det;
    double b = (m.cu[1] * (v - m.cv[0]) - (u - m.cu[0]) * m.cv[1]) / det;
    double q[3];
    q[m.axis] = m.axis == 0 ? kBox[f][0].x : m.axis == 1 ? kBox[f][0].y : kBox[f][0].z;
    q[m.axis == 0 ? 1 : 0] = a;
    q[m.axis == 2 ? 1 : 2] = b;
    double len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
    for (int k = 0; k < 3; ++k) out[k] = q[k] / len;
  };
  double best = 0;
  for (int f = 0; f < 6; ++f) {
    ASSERT_TRUE(faces_[f].ok);
    for (size_t i = 0; i < faces_[f].rgba.size(); i += 4)
      best = std::max(best, double(faces_[f].rgba[i] + faces_[f].rgba[i + 1] + faces_[f].rgba[i + 2]));
  }
  EXPECT_GT(best, 720);
  double centre[3] = {0, 0, 0};
  int count = 0;
  for (int f = 0; f < 6; ++f) {
    const arttest::Picture& p = faces_[f];
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        const uint8_t* c = p.At(x, y);
        if (c[0] + c[1] + c[2] < best - 6) continue;
        double d[3];
        direction(f, p, x, y, d);
        for (int k = 0; k < 3; ++k) centre[k] += d[k];
        ++count;
      }
  }
  double len = std::sqrt(centre[0] * centre[0] + centre[1] * centre[1] + centre[2] * centre[2]);
  double angle = std::acos((centre[0] * sun[0] + centre[1] * sun[1] + centre[2] * sun[2]) / len) / deg;
  EXPECT_LT(angle, 1.0) << count << " brightest texels centred at (" << centre[0] / len << ", " << centre[1] / len
                        << ", " << centre[2] / len << ")";
}

// Sky overhead, ground below: the up face is bright and blue-ish, the down face dark.
TEST_F(SkyBoxFaces, UpIsSkyAndDownIsGround) {
  auto mean = [](const arttest::Picture& p, int c) {
    double s = 0;
    for (size_t i = size_t(c); i < p.rgba.size(); i += 4) s += p.rgba[i];
    return s / (p.rgba.size() / 4);
  };
  EXPECT_GT(mean(faces_[4], 2), 150);
  EXPECT_GT(mean(faces_[4], 2), mean(faces_[4], 0));
  EXPECT_LT(mean(faces_[5], 1), 90);
}
