#include "platform/CodePage.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace {

// The C library's converter is an independent opinion on every byte of both code pages.
std::string Iconv(const char* from, unsigned char byte) {
  iconv_t cd = iconv_open("UTF-8", from);
  if (cd == iconv_t(-1)) return "?";
  char in[1] = {char(byte)};
  char out[8] = {};
  char* pin = in;
  char* pout = out;
  size_t inLeft = 1, outLeft = sizeof out;
  const size_t r = iconv(cd, &pin, &inLeft, &pout, &outLeft);
  iconv_close(cd);
  if (r == size_t(-1)) return "\xEF\xBF\xBD";  // undefined in that code page
  return std::string(out, sizeof out - outLeft);
}

TEST(CodePage, EveryByteAgreesWithTheSystemConverter) {
  const struct {
    platform::CodePage page;
    const char* name;
  } pages[] = {{platform::CodePage::Windows1252, "CP1252"}, {platform::CodePage::Windows1251, "CP1251"}};
  for (const auto& p : pages) {
    for (int b = 1; b < 256; ++b) {
      const std::string one(1, char(b));
      EXPECT_EQ(platform::ToUtf8(one, p.page), Iconv(p.name, uint8_t(b))) << p.name << " byte " << b;
    }
  }
}

TEST(CodePage, TextsOfTheProgramConvert) {
  // "Lautstärke" in 1252 and "Не найден" in 1251.
  EXPECT_EQ(platform::ToUtf8("Lautst\xE4rke", platform::CodePage::Windows1252), "Lautst\xC3\xA4rke");
  EXPECT_EQ(platform::ToUtf8("\xCD\xE5 \xED\xE0\xE9\xE4\xE5\xED", platform::CodePage::Windows1251),
            "\xD0\x9D\xD0\xB5 \xD0\xBD\xD0\xB0\xD0\xB9\xD0\xB4\xD0\xB5\xD0\xBD");
}

}  // namespace
