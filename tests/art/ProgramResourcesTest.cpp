/*
 * Checks the generated program resources in the build's world folder: picture sizes and
 * transparency, the digit glyphs and the German interface texts. Pictures go through the arttest
 * readers, and the text table is split by Lines into key lines, each followed by its text. The
 * files have to be generated before these tests run, since a missing one fails its test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ArtFiles.h"

namespace {

std::string Res(const std::string& name) { return arttest::WorldDir() + "/res/" + name; }

// Splits at LF and strips the CR before it. The flag turns false for a bare LF or an unfinished
// last line: "a\r\nb\n" gives a and b, with the flag false. A final CR LF adds no empty line.
std::vector<std::string> Lines(const std::vector<uint8_t>& bytes, bool* allCrLf) {
  std::vector<std::string> lines;
  std::string line;
  *allCrLf = true;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n') {
      // The CR is still at the end of the line here, so this has to be tested before it is
      // removed.
      if (line.empty() || line.back() != '\r') *allCrLf = false;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line += char(bytes[i]);
    }
  }
  if (!line.empty()) {
    lines.push_back(line);
    *allCrLf = false;
  }
  return lines;
}

}  // namespace

TEST(ProgramImages, LoadingScreenBitmapsAndIconHaveTheirFormats) {
  struct Case { const char* file; int width, height, bits; };
  const Case cases[] = {
      {"CustomData_499.jpg", 512, 512, 24}, {"CustomData_493.tga", 256, 128, 32},
      {"CustomData_494.tga", 1, 1, 32},     {"CustomData_495.tga", 1, 1, 32},
      {"CustomData_497.tga", 1, 1, 32},     {"BITMAP_432.bmp", 155, 115, 24},
      {"BITMAP_434.bmp", 190, 144, 24},     {"BITMAP_437.bmp", 70, 70, 24},
      {"ICON_224.bmp", 64, 64, 32},
  };
  for (const Case& c : cases) {
    arttest::Picture p = arttest::ReadPicture(Res(c.file));
    // An unreadable picture ends the test, as its size and texels would mean nothing.
    ASSERT_TRUE(p.ok) << c.file;
    EXPECT_EQ(p.width, c.width) << c.file;
    EXPECT_EQ(p.height, c.height) << c.file;
    EXPECT_EQ(p.bits, c.bits) << c.file;
    // Only the JPEG reader ever sets this flag, so the check has weight for the .jpg row alone.
    EXPECT_FALSE(p.progressive) << c.file;
  }
  // Each of these pictures is a single texel, so alpha 0 there makes the whole picture invisible.
  for (const char* corner : {"CustomData_494.tga", "CustomData_495.tga", "CustomData_497.tga"})
    EXPECT_EQ(arttest::ReadTga(Res(corner)).At(0, 0)[3], 0) << corner;
  // The badge is partly see-through; the icon's corners are transparent, its middle opaque.
  arttest::Picture badge = arttest::ReadTga(Res("CustomData_493.tga"));
  EXPECT_EQ(badge.At(0, 0)[3], 0);
  EXPECT_GT(badge.At(140, 90)[3], 60);
  arttest::Picture icon = arttest::ReadBmp(Res("ICON_224.bmp"));
  EXPECT_EQ(icon.At(0, 0)[3], 0);
  EXPECT_EQ(icon.At(32, 32)[3], 255);
}

// Glyphs are added over the picture after a darkening pass, so they must be light on pure black.
TEST(ProgramImages, DigitGlyphsAreLightOnBlack) {
  const char* const names[15] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "ddot", "dot", "A", "M", "P"};
  for (const char* n : names) {
    std::string file = arttest::WorldDir() + "/452/Digits/digit_" + n + ".JPG";
    arttest::Picture p = arttest::ReadJpeg(file);
    ASSERT_TRUE(p.ok) << file;
    EXPECT_EQ(p.width, 128) << n;
    EXPECT_EQ(p.height, 128) << n;
    int bright = 0, cornerMax = 0;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        // Green stands in for brightness. More than 40 texels above 200 prove that a glyph was
        // drawn at all.
        bright += p.At(x, y)[1] > 200;
        // Looks at the four 8 x 8 corner squares, which no glyph should reach. The limit below is
        // 8 and not 0 because JPEG compression can disturb pure black slightly.
        if ((x < 8 || x >= 120) && (y < 8 || y >= 120)) cornerMax = std::max(cornerMax, int(p.At(x, y)[1]));
      }
    EXPECT_GT(bright, 40) << n;
    EXPECT_LE(cornerMax, 8) << n;
  }
}

TEST(InterfaceTexts, TableLinesEncodingAndKeys) {
  std::vector<uint8_t> bytes = arttest::ReadBytes(Res("CustomData_489.txt"));
  bool crlf = false;
  std::vector<std::string> lines = Lines(bytes, &crlf);
  EXPECT_EQ(lines.size(), 123u);
  EXPECT_TRUE(crlf) << "every line ends in CR LF";
  struct Case { const char* keyLine; const char* text; };
  // Texts are compared as single bytes, such as 0xE4 for a-umlaut and 0xFC for u-umlaut. "\xDC" is
  // split from "ber" because a hex escape takes in every hex digit that follows, and b and e would
  // count as such.
  const Case cases[] = {
      {"#screensaver_configuration#", "Lindmoos 3D Bildschirmschoner Konfiguration"},
      {"#video_mode_selection#", "Videomodus"},
      {"#use_desktop_settings#", "Desktopeinstellungen"},
      {"#sound_control#", "Audio"},
      {"#master_volume:#", "Lautst\xE4rke:"},
      {"#enable_music#", "Musik aktivieren"},
      {"#enable_sfx#", "SFX aktivieren"},
      {"#graphics#", "Grafik"},
      {"#gamma_control:#", "Gammakontrolle:"},
      {"#Fullscreen_antialiasing#", "Vollbild mit Antialias"},
      {"#none#", "Kein"},
      {"#samples#", "Proben"},
      {"#products#", "Produkte"},
      {"#visit_our_official_web-site_for_more_great_3D_screensavers#",
       "Besuchen Sie unsere Website f\xFCr mehr 3D Bildschirmschoner"},
      {"#misc_options#", "Verschiedene Optionen"},
      {"#Show_FPS#", "FPS anzeigen"},
      {"#Show_time#", "Zeit anzeigen"},
      {"#24h_style#", "24 St"},
      {"#12h_style#", "12 St"},
      {"#Exit_on_mouse_move#", "Mit Maus beenden"},
      {"#visit...#", "Besuchen..."},
      {"#About#", "\xDC" "ber"},
      {"#restore_defaults#", "Ursprungseinstellungen"},
      {"#OK#", "OK"},
      {"#Cancel#", "Abbrechen"},
  };
  for (const Case& c : cases) {
    auto it = std::find(lines.begin(), lines.end(), std::string(c.keyLine));
    ASSERT_NE(it, lines.end()) << c.keyLine;
    // A key on the very last line has no text after it, and reading the next element would run
    // past the end.
    ASSERT_NE(it + 1, lines.end()) << c.keyLine;
    EXPECT_EQ(*(it + 1), c.text) << c.keyLine;
  }
  // Only key lines begin with '#', and each is followed by a text line that does not.
  int keys = 0;
  for (size_t i = 0; i < lines.size(); ++i)
    if (!lines[i].empty() && lines[i][0] == '#') {
      // An empty text is accepted, but two key lines in a row are not: the second would be taken
      // for the first one's text.
      ++keys;
      ASSERT_LT(i + 1, lines.size());
      EXPECT_TRUE(lines[i + 1].empty() || lines[i + 1][0] != '#') << lines[i];
    }
  // The 25 keys listed above plus #about_window_text# make 26, so an added or lost key fails here
  // even if the line count still fits.
  EXPECT_EQ(keys, 26);
  auto about = std::find(lines.begin(), lines.end(), std::string("#about_window_text#"));
  ASSERT_NE(about, lines.end());
  // The About text is too long to compare whole, so only its start and its number of percent signs
  // are fixed.
  const std::string& text = *(about + 1);
  EXPECT_EQ(std::count(text.begin(), text.end(), '%'), 6);
  // rfind from position 0 can match only at the start, so this is a prefix test; the first percent
  // sign must directly follow the title.
  EXPECT_EQ(text.rfind("Lindmoos 3D Bildschirmschoner%", 0), 0u);
  // Single-byte text: no UTF-8 sequences slipped in.
  for (uint8_t b : bytes) EXPECT_FALSE(b == 0xC3 || b == 0xC2) << "UTF-8 lead byte in the table";
}
