// CodePage: the single-byte texts of the program, turned into UTF-8 where they leave it.
//
// The program keeps its texts as the bytes the resources hold (Windows-1252 for the interface,
// Windows-1251 for the two default-settings messages). Only the layer that hands a text to SDL or GTK
// converts it, naming the code page the text was written in. Bytes a code page leaves undefined become
// U+FFFD, so the result is always valid UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace platform {

enum class CodePage { Windows1252, Windows1251 };

std::string ToUtf8(std::string_view bytes, CodePage page);

}  // namespace platform
