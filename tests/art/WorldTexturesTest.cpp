/*
 * Decodes the world's texture images and measures their texels: size and depth, blackness,
 * continuity across edges, transparent borders and soft rims. Each test reads its own files
 * through Tex and shares no state with the others, so their order does not matter. Within a test
 * the decode is asserted first, because the loops that follow take their bounds from the picture's
 * width, height and rgba. A texel is four bytes, with alpha in the fourth.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "ArtFiles.h"

using arttest::Picture;

namespace {

std::string Tex(const std::string& name) { return arttest::WorldDir() + "/453/Texture/" + name; }

// Mean absolute colour step across one column (or row) pair: from index a to index b.
double ColumnStep(const Picture& p, int a, int b) {
  double sum = 0;
  for (int y = 0; y < p.height; ++y)
    for (int c = 0; c < 3; ++c) sum += std::abs(int(p.At(a, y)[c]) - int(p.At(b, y)[c]));
  // The mean runs over rows and the three colour channels, in byte levels: if one channel differs
  // by 6 in every row and the others agree, the result is 2.
  return sum / (p.height * 3.0);
}

// Averages over the width instead of the height. The two indices need not be adjacent: the seam
// check passes the last and the first.
double RowStep(const Picture& p, int a, int b) {
  double sum = 0;
  for (int x = 0; x < p.width; ++x)
    for (int c = 0; c < 3; ++c) sum += std::abs(int(p.At(x, a)[c]) - int(p.At(x, b)[c]));
  return sum / (p.width * 3.0);
}

}  // namespace

TEST(WorldTextures, EveryTextureHasItsFormatAndSize) {
  // The depth is what the reader reports in bits, not the layout in memory: a 24-bit picture is
  // still walked four bytes at a time.
  struct Case { const char* name; int width, height, bits; };
  const Case cases[] = {
      {"Terra/forest_lightdirt.jpg", 512, 512, 24}, {"Terra/forestfloor.jpg", 512, 512, 24},
      {"Terra/forestfloor_dark.jpg", 512, 512, 24}, {"Terra/greyish_mud.jpg", 512, 512, 24},
      {"Terra/Black.bmp", 64, 64, 24},
      {"grass5.tga", 256, 256, 32}, {"smoke.tga", 128, 128, 32}, {"corona.tga", 256, 256, 32},
      {"coronacircle.tga", 128, 128, 32}, {"coronaringa.tga", 128, 128, 32},
      {"water.tga", 256, 256, 32}, {"water3.tga", 256, 256, 32},
      {"SkyBox/valley_day_bk.jpg", 1024, 1024, 24}, {"SkyBox/valley_day_ft.jpg", 1024, 1024, 24},
      {"SkyBox/valley_day_rt.jpg", 1024, 1024, 24}, {"SkyBox/valley_day_lf.jpg", 1024, 1024, 24},
      {"SkyBox/valley_day_up.jpg", 2048, 2048, 24}, {"SkyBox/valley_day_dn.jpg", 512, 512, 24},
      {"bark_pine.jpg", 512, 512, 24}, {"bark_birch.jpg", 512, 512, 24}, {"bark_oak.jpg", 512, 512, 24},
      {"pine_branches.tga", 256, 256, 32}, {"birch_leaves.tga", 256, 256, 32}, {"oak_leaves.tga", 256, 256, 32},
      {"forest_bgtrees2.tga", 1024, 256, 32}, {"fern.tga", 256, 256, 32}, {"thickshrub.tga", 256, 256, 32},
      {"rockred.jpg", 512, 512, 24}, {"rockgrey.jpg", 512, 512, 24}, {"stump.jpg", 512, 512, 24},
      {"house_logs.jpg", 512, 512, 24}, {"house_roof.jpg", 512, 512, 24}, {"house_stone.jpg", 512, 512, 24},
      {"house_window.jpg", 512, 512, 24},
      {"bridge_planks.jpg", 512, 512, 24},
      {"bird.tga", 256, 128, 32}, {"moth.tga", 256, 128, 32}, {"dragonfly.tga", 256, 128, 32},
  };
  for (const Case& c : cases) {
    Picture p = arttest::ReadPicture(Tex(c.name));
    // A file that fails to decode ends the whole test, so the rows after it go unchecked; a wrong
    // size or depth below is recorded and the loop goes on.
    ASSERT_TRUE(p.ok) << c.name;
    EXPECT_EQ(p.width, c.width) << c.name;
    EXPECT_EQ(p.height, c.height) << c.name;
    EXPECT_EQ(p.bits, c.bits) << c.name;
    EXPECT_FALSE(p.progressive) << c.name << ": the loader decodes baseline JPEG only";
  }
}

TEST(WorldTextures, BlackLayerIsBlack) {
  Picture p = arttest::ReadBmp(Tex("Terra/Black.bmp"));
  ASSERT_TRUE(p.ok);
  // The OR is zero only when all three colour bytes are zero. Alpha is not looked at, and the
  // number printed is the texel index.
  for (size_t i = 0; i < p.rgba.size(); i += 4) ASSERT_EQ(p.rgba[i] | p.rgba[i + 1] | p.rgba[i + 2], 0) << i / 4;
}

// A tiling texture's last column leads into its first no more abruptly than the roughest step between
// neighbouring columns inside it (rows likewise); a texture that does not tile shows a step there far
// larger than anywhere inside.
TEST(WorldTextures, TilingTexturesContinueAcrossTheirEdges) {
  // A false flag means that direction is not examined, not that a seam is required there.
  struct Case { const char* name; bool acrossU, acrossV; };
  const Case cases[] = {
      {"Terra/forest_lightdirt.jpg", true, true}, {"Terra/forestfloor.jpg", true, true},
      {"Terra/forestfloor_dark.jpg", true, true}, {"Terra/greyish_mud.jpg", true, true},
      {"bark_pine.jpg", true, true}, {"bark_birch.jpg", true, true}, {"bark_oak.jpg", true, true},
      {"rockred.jpg", true, true}, {"rockgrey.jpg", true, true}, {"house_logs.jpg", true, true},
      {"house_roof.jpg", true, true}, {"house_stone.jpg", true, true}, {"bridge_planks.jpg", true, true},
      {"water.tga", true, false}, {"water3.tga", true, false}, {"forest_bgtrees2.tga", true, false},
  };
  for (const Case& c : cases) {
    Picture p = arttest::ReadPicture(Tex(c.name));
    ASSERT_TRUE(p.ok) << c.name;
    if (c.acrossU) {
      double inside = 0;
      // Stops before the wrap-around pair. Were the seam part of this maximum, it would be
      // compared with itself and could never fail.
      for (int x = 0; x + 1 < p.width; ++x) inside = std::max(inside, ColumnStep(p, x, x + 1));
      // The slack is a tenth plus one level: a roughest inner step of 10 allows a seam of 12, and
      // a flat picture still allows 1.
      EXPECT_LE(ColumnStep(p, p.width - 1, 0), 1.1 * inside + 1.0) << c.name << " across u";
    }
    if (c.acrossV) {
      // Rows get a maximum of their own, so that roughness between columns cannot excuse a seam
      // between rows.
      double inside = 0;
      for (int y = 0; y + 1 < p.height; ++y) inside = std::max(inside, RowStep(p, y, y + 1));
      EXPECT_LE(RowStep(p, p.height - 1, 0), 1.1 * inside + 1.0) << c.name << " across v";
    }
  }
}

// Cards are alpha tested: their content stays inside the square, and the colour of the transparent
// texels next to the content is the content's own (bled), so filtering shows no dark halo.
TEST(WorldTextures, CardsHaveTransparentBordersAndBledColour) {
  // True demands that the edge hold no texel with alpha above zero; sides covers left and right
  // together.
  struct Case { const char* name; bool top, bottom, sides; };
  const Case cases[] = {
      {"pine_branches.tga", true, true, true}, {"birch_leaves.tga", true, true, true},
      {"oak_leaves.tga", true, true, true},   {"fern.tga", true, false, true},
      {"thickshrub.tga", true, false, true},  {"forest_bgtrees2.tga", true, false, false},
      {"grass5.tga", true, false, false},     {"bird.tga", true, true, true},
      {"moth.tga", true, true, true},         {"dragonfly.tga", true, true, true},
  };
  for (const Case& c : cases) {
    Picture p = arttest::ReadTga(Tex(c.name));
    ASSERT_TRUE(p.ok) << c.name;
    int opaque = 0, clear = 0;
    // Starts at the first alpha byte. Partly transparent texels count as neither opaque nor clear.
    for (size_t i = 3; i < p.rgba.size(); i += 4) {
      opaque += p.rgba[i] == 255;
      clear += p.rgba[i] == 0;
    }
    // For a 256 by 256 card the floors are 655 opaque texels (one in a hundred) and 3276 clear
    // ones (one in twenty).
    EXPECT_GT(opaque, int(p.rgba.size() / 4 / 100)) << c.name << " has almost no solid texels";
    EXPECT_GT(clear, int(p.rgba.size() / 4 / 20)) << c.name << " has almost no holes";
    int topSolid = 0, bottomSolid = 0, sideSolid = 0;
    for (int x = 0; x < p.width; ++x) {
      topSolid += p.At(x, 0)[3] != 0;
      bottomSolid += p.At(x, p.height - 1)[3] != 0;
    }
    for (int y = 0; y < p.height; ++y) sideSolid += (p.At(0, y)[3] != 0) + (p.At(p.width - 1, y)[3] != 0);
    EXPECT_EQ(c.top ? topSolid : 0, 0) << c.name << ": content on the top edge";
    EXPECT_EQ(c.bottom ? bottomSolid : 0, 0) << c.name << ": content on the bottom edge";
    EXPECT_EQ(c.sides ? sideSolid : 0, 0) << c.name << ": content on a side edge";
    // Clear texels beside solid ones: their brightness is close to the solid neighbour's.
    double ratio = 0;
    int pairs = 0;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x + 1 < p.width; ++x) {
        const uint8_t* a = p.At(x, y);
        const uint8_t* b = p.At(x + 1, y);
        // Only a fully opaque texel directly beside a fully clear one in the same row makes a
        // pair; an edge softened by partial alpha gives none.
        const uint8_t* solid = a[3] == 255 && b[3] == 0 ? a : (b[3] == 255 && a[3] == 0 ? b : nullptr);
        if (!solid) continue;
        const uint8_t* hole = solid == a ? b : a;
        // Adding one avoids division by zero and makes black beside black a ratio of 1. A solid
        // sum of 299 beside a hole of 209 gives 210 / 300 = 0.7.
        double ls = solid[0] + solid[1] + solid[2] + 1.0, lh = hole[0] + hole[1] + hole[2] + 1.0;
        ratio += lh / ls;
        ++pairs;
      }
    // Without pairs the mean would be 0 / 0, which fails every comparison.
    if (pairs > 0) {
      EXPECT_GT(ratio / pairs, 0.6) << c.name << ": holes beside the content are dark";
    }
  }
}

// Glow and smoke are blended softly: no hard edge, nothing at the rim, brightest in the middle.
TEST(WorldTextures, SoftSpritesFadeToNothingAtTheRim) {
  for (const char* name : {"smoke.tga", "corona.tga", "coronacircle.tga", "coronaringa.tga"}) {
    Picture p = arttest::ReadTga(Tex(name));
    ASSERT_TRUE(p.ok) << name;
    int maxRim = 0, maxAll = 0;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        int a = p.At(x, y)[3];
        maxAll = std::max(maxAll, a);
        // The rim is the outermost ring, one texel wide, and only its alpha is judged.
        if (x == 0 || y == 0 || x == p.width - 1 || y == p.height - 1) maxRim = std::max(maxRim, a);
      }
    EXPECT_LE(maxRim, 2) << name;
    // Keeps a wholly transparent picture from passing on its empty rim alone.
    EXPECT_GE(maxAll, 60) << name;
  }
  Picture corona = arttest::ReadTga(Tex("corona.tga"));
  // At 256 by 256, the size the format table expects, this is one of the four texels around the
  // centre.
  EXPECT_GE(corona.At(128, 128)[3], 250);
}
