/*
 * Reads registry text into sections of typed values, and changes single values inside existing
 * text without rewriting the rest. Parse and EditRegistryText both walk the text through
 * ForEachLine, which joins continued lines and reports the byte range each logical line came from.
 * Both then sort lines with SectionOf and ParseValueLine, so a value that Parse ignores is also
 * one the editor will not replace. Parse keeps the decoded values, while the editor keeps only the
 * byte ranges and splices in lines made by FormatValueLine. Whatever FormatValueLine writes must
 * therefore be readable by ParseValueLine.
 */
#include "platform/RegistryText.h"

#include <algorithm>
#include <cstdio>

namespace platform {

namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// Folds only the ASCII letters, whatever the locale; the bytes of other UTF-8 characters must
// match exactly.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Gives -1 for anything but a hex digit, on which the callers refuse the whole value.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A carriage return is dropped only at the end, where a CRLF line leaves it once the text is cut
// at the newline. The result is a view into the same bytes.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// A quoted string with \\ and \" escapes; on success `s` is left just past the closing quote.
bool ParseQuoted(std::string_view& s, std::string* out) {
  if (s.empty() || s.front() != '"') return false;
  out->clear();
  for (size_t i = 1; i < s.size(); ++i) {
    // A backslash takes the next character as it stands, whatever it is: \" gives a quote, and \n
    // gives the letter n, not a line break.
    if (s[i] == '\\' && i + 1 < s.size()) {
      out->push_back(s[++i]);
    } else if (s[i] == '"') {
      s.remove_prefix(i + 1);
      return true;
    } else {
      out->push_back(s[i]);
    }
  }
  // No closing quote was found: `s` is unchanged, but `out` may already hold part of the text.
  return false;
}

// An empty list is valid and gives no bytes, and an item may have one digit or two: "1,0a" gives
// 01 0a. On failure `out` may hold the bytes read so far, so the caller must drop it.
bool ParseHexBytes(std::string_view s, std::vector<uint8_t>* out) {
  out->clear();
  s = Trim(s);
  while (!s.empty()) {
    size_t comma = s.find(',');
    std::string_view item = Trim(s.substr(0, comma));
    if (item.empty() || item.size() > 2) return false;
    int v = 0;
    for (char c : item) {
      const int d = HexDigit(c);
      if (d < 0) return false;
      v = v * 16 + d;
    }
    out->push_back(uint8_t(v));
    if (comma == std::string_view::npos) break;
    s.remove_prefix(comma + 1);
    // A comma with nothing after it means the list was cut off, as when a continuation line is
    // missing. The value is refused rather than stored short.
    if (Trim(s).empty()) return false;
  }
  return true;
}

// The line must be trimmed and not empty, since its first character is read unchecked. On failure
// `value` may be partly filled, so callers use it only after true.
bool ParseValueLine(std::string_view line, RegistryValue* value) {
  if (line.front() == '@') {
    // The key's default value is held under an empty name, which FormatValueLine turns back into
    // @.
    value->name.clear();
    line.remove_prefix(1);
  } else if (!ParseQuoted(line, &value->name)) {
    return false;
  }
  line = Trim(line);
  if (line.empty() || line.front() != '=') return false;
  line = Trim(line.substr(1));
  value->data.clear();
  if (line.size() >= 6 && EqualNoCase(line.substr(0, 6), "dword:")) {
    const std::string_view digits = line.substr(6);
    // Eight hex digits fill 32 bits exactly, so the shifts below cannot lose any.
    if (digits.empty() || digits.size() > 8) return false;
    uint32_t v = 0;
    for (char c : digits) {
      const int d = HexDigit(c);
      if (d < 0) return false;
      v = v << 4 | uint32_t(d);
    }
    value->type = kRegDword;
    // The data is kept as little-endian bytes whatever the machine: dword:0000000a becomes 0a 00
    // 00 00.
    for (int i = 0; i < 4; ++i) value->data.push_back(uint8_t(v >> (8 * i)));
    return true;
  }
  if (line.size() >= 4 && EqualNoCase(line.substr(0, 4), "hex:")) {
    value->type = kRegBinary;
    return ParseHexBytes(line.substr(4), &value->data);
  }
  if (line.size() >= 5 && EqualNoCase(line.substr(0, 4), "hex(")) {
    const size_t close = line.find("):");
    // The type's digits start at index 4, so a closing parenthesis at 5 to 12 means one to eight
    // digits, which fit in 32 bits. In "hex(7):" it is at 5.
    if (close == std::string_view::npos || close <= 4 || close > 12) return false;
    uint32_t type = 0;
    for (char c : line.substr(4, close - 4)) {
      const int d = HexDigit(c);
      if (d < 0) return false;
      type = type << 4 | uint32_t(d);
    }
    value->type = type;
    return ParseHexBytes(line.substr(close + 2), &value->data);
  }
  if (line.front() == '"') {
    std::string text;
    // Only blanks may follow the closing quote; a comment behind the text makes the line
    // unreadable.
    if (!ParseQuoted(line, &text) || !Trim(line).empty()) return false;
    value->type = kRegSz;
    value->data.assign(text.begin(), text.end());
    // The terminating zero is part of the data and its size: "ab" is stored as three bytes.
    // FormatValueLine expects it there.
    value->data.push_back(0);
    return true;
  }
  return false;
}

RegistryValue* FindValue(std::vector<RegistryValue>& values, std::string_view name) {
  for (RegistryValue& v : values) {
    if (EqualNoCase(v.name, name)) return &v;
  }
  return nullptr;
}

// A value already present keeps its place and the spelling of its name; only type and data change.
void Upsert(std::vector<RegistryValue>& values, const RegistryValue& value) {
  if (RegistryValue* v = FindValue(values, value.name)) {
    v->type = value.type;
    v->data = value.data;
  } else {
    values.push_back(value);
  }
}

// The reverse of ParseQuoted. Line breaks are not escaped, so FormatValueLine keeps text data that
// contains them out of here.
std::string Quote(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string FormatValueLine(const RegistryValue& v) {
  std::string out = v.name.empty() ? std::string("@") : Quote(v.name);
  out += '=';
  char hex[16];
  // Text is written in quotes only if reading it back gives the same bytes: it must end in a zero
  // and hold no other zero or line break. Other string data goes out as hex(1):.
  bool plainText = v.type == kRegSz && !v.data.empty() && v.data.back() == 0;
  for (size_t i = 0; plainText && i + 1 < v.data.size(); ++i) {
    const uint8_t c = v.data[i];
    if (c == 0 || c == '\n' || c == '\r') plainText = false;
  }
  // A dword of any other length than four bytes falls through to hex(4):, which keeps its bytes as
  // they are.
  if (v.type == kRegDword && v.data.size() == 4) {
    const uint32_t d = uint32_t(v.data[0]) | uint32_t(v.data[1]) << 8 | uint32_t(v.data[2]) << 16 |
                       uint32_t(v.data[3]) << 24;
    std::snprintf(hex, sizeof hex, "dword:%08x", d);
    out += hex;
  } else if (plainText) {
    out += Quote(std::string_view(reinterpret_cast<const char*>(v.data.data()), v.data.size() - 1));
  } else {
    if (v.type == kRegBinary) {
      out += "hex:";
    } else {
      std::snprintf(hex, sizeof hex, "hex(%x):", v.type);
      out += hex;
    }
    for (size_t i = 0; i < v.data.size(); ++i) {
      std::snprintf(hex, sizeof hex, i == 0 ? "%02x" : ",%02x", v.data[i]);
      out += hex;
    }
  }
  return out;
}

// One line as the reader sees it: trimmed, continuation lines joined. `content` is where the text of
// its last physical line stops (before "\r\n" or "\n"), `end` just past that line's newline.
struct LogicalLine {
  // Points into a buffer that ForEachLine reuses for the next line, so it is valid only during the
  // visit. A kept copy of the struct may be used for its offsets alone.
  std::string_view text;
  size_t begin = 0;
  size_t content = 0;
  size_t end = 0;
};

// What a bracketed line names: the section's path, or nothing for a malformed or deleting one.
bool SectionOf(std::string_view line, std::string_view* path) {
  // The line must not be empty. "[]" is too short to name a section, and "[-" starts a line that
  // deletes one.
  if (line.back() != ']' || line.size() < 3 || line[1] == '-') return false;
  *path = line.substr(1, line.size() - 2);
  return true;
}

// Calls `visit` once for each logical line, in file order. Offsets count from the start of `text`,
// including a UTF-8 mark, so they can be used to cut the original. The joining happens before
// lines are classified, so a comment ending in a backslash takes in the next line too.
template <typename Visit>
void ForEachLine(std::string_view text, Visit&& visit) {
  std::string joined;
  size_t pos = text.substr(0, kUtf8Mark.size()) == kUtf8Mark ? kUtf8Mark.size() : 0;
  while (pos < text.size()) {
    LogicalLine l;
    l.begin = pos;
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    joined.assign(Trim(text.substr(pos, end - pos)));
    pos = end + 1;
    // Each backslash at the end takes in one more line: "hex:01,\" followed by "  02" is seen as
    // "hex:01,02". On the last line of the text the backslash stays, which EditRegistryText relies
    // on to count it.
    while (!joined.empty() && joined.back() == '\\' && pos < text.size()) {
      joined.pop_back();
      end = text.find('\n', pos);
      if (end == std::string_view::npos) end = text.size();
      joined.append(Trim(text.substr(pos, end - pos)));
      pos = end + 1;
    }
    l.content = end > l.begin && text[end - 1] == '\r' ? end - 1 : end;
    l.end = end < text.size() ? end + 1 : text.size();
    l.text = joined;
    visit(l);
  }
}

// True when the text's last line is blank: "a\n\n" and "\n" qualify, "a\n" does not.
bool EndsWithBlankLine(std::string_view t) {
  if (t.empty() || t.back() != '\n') return false;
  t.remove_suffix(1);
  if (!t.empty() && t.back() == '\r') t.remove_suffix(1);
  return t.empty() || t.back() == '\n';
}

}  // namespace

bool RegistryNamesEqual(std::string_view a, std::string_view b) { return EqualNoCase(a, b); }

RegistryDocument RegistryDocument::Parse(std::string_view text) {
  RegistryDocument doc;
  RegistrySection* current = nullptr;
  ForEachLine(text, [&](const LogicalLine& l) {
    const std::string_view line = l.text;
    if (line.empty() || line.front() == ';') return;
    if (line.front() == '[') {
      // Closes the section before looking at the new name, so values below a malformed or deleting
      // header are skipped instead of landing in the section above.
      current = nullptr;
      std::string_view path;
      if (!SectionOf(line, &path)) return;
      // A section that appears twice is merged into its first entry, where later values replace
      // earlier ones.
      current = doc.Find(path);
      if (current == nullptr) {
        doc.sections.push_back({std::string(path), {}});
        current = &doc.sections.back();
      }
      return;
    }
    // This also passes over the file's header line, which stands before any section.
    if (current == nullptr || (line.front() != '"' && line.front() != '@')) return;
    RegistryValue value;
    if (ParseValueLine(line, &value)) Upsert(current->values, value);
  });
  return doc;
}

// Writes only what the document holds, with \n line ends; comments and unreadable lines are not in
// it. That is why existing text goes through the in-place edit instead.
std::string RegistryDocument::Serialize() const {
  std::string out(kHeader);
  out += "\n\n";
  for (const RegistrySection& s : sections) {
    out += "[" + s.path + "]\n";
    for (const RegistryValue& v : s.values) out += FormatValueLine(v) + '\n';
    out += '\n';
  }
  return out;
}

// The pointer is good only until `sections` next grows or shrinks; nullptr means no such section.
RegistrySection* RegistryDocument::Find(std::string_view path) {
  for (RegistrySection& s : sections) {
    if (EqualNoCase(s.path, path)) return &s;
  }
  return nullptr;
}

// Works in two steps: one walk notes where each change belongs, then the edits are spliced into a
// copy. The names in `changes` must differ without regard to case, because two changes of one
// existing value would replace the same bytes.
std::string EditRegistryText(std::string_view text, std::string_view sectionPath,
                             const std::vector<RegistryValue>& changes) {
  if (text.empty()) {
    RegistryDocument doc;
    doc.sections.push_back({std::string(sectionPath), changes});
    return doc.Serialize();
  }
  // New lines end the way the file's lines already do.
  const size_t firstNewline = text.find('\n');
  // Only the first newline is looked at, so a file with mixed line ends gets that kind; text
  // without a newline gets \n.
  const std::string_view newline =
      firstNewline != std::string_view::npos && firstNewline > 0 && text[firstNewline - 1] == '\r' ? "\r\n" : "\n";

  // Where each change's line is (the last one in our section counts), and where new values go.
  std::vector<LogicalLine> replaced(changes.size());
  std::vector<bool> found(changes.size(), false);
  bool inSection = false;
  bool sectionSeen = false;
  LogicalLine insertAfter;
  size_t openContinuations = 0;  // backslashes ending the file's last line, each of which takes a line more
  ForEachLine(text, [&](const LogicalLine& l) {
    const std::string_view line = l.text;
    openContinuations = 0;
    while (openContinuations < line.size() && line[line.size() - 1 - openContinuations] == '\\') ++openContinuations;
    if (line.empty() || line.front() == ';') return;
    if (line.front() == '[') {
      std::string_view path;
      // If the section appears more than once, new values follow its last header or readable
      // value.
      inSection = SectionOf(line, &path) && EqualNoCase(path, sectionPath);
      if (inSection) {
        sectionSeen = true;
        insertAfter = l;
      }
      return;
    }
    RegistryValue value;
    // An unreadable line is never taken as the old value, even if its name matches; the change is
    // then added as a new line and the old one stays.
    if (!inSection || (line.front() != '"' && line.front() != '@') || !ParseValueLine(line, &value)) return;
    insertAfter = l;
    for (size_t i = 0; i < changes.size(); ++i) {
      if (EqualNoCase(changes[i].name, value.name)) {
        // A later line with the same name overwrites the earlier match, as it is also the one that
        // counts for Parse.
        replaced[i] = l;
        found[i] = true;
      }
    }
  });

  // Edits as (from, to, new bytes), applied from the back so that earlier offsets stay valid.
  struct Edit {
    size_t from, to;
    std::string bytes;
  };
  std::vector<Edit> edits;
  std::string added;
  for (size_t i = 0; i < changes.size(); ++i) {
    if (found[i]) {
      // The range runs over all continuation lines but stops before the last newline, so a value
      // spread over three lines becomes one and keeps its line end.
      edits.push_back({replaced[i].begin, replaced[i].content, FormatValueLine(changes[i])});
    } else {
      added += FormatValueLine(changes[i]);
      added += newline;
    }
  }
  if (!added.empty()) {
    if (sectionSeen) {
      // When the insertion point is the end of a text without a final newline, the newline goes
      // before the new values and their last one is dropped. The file then still ends without one.
      const bool lastLineOpen = insertAfter.end == text.size() && text.back() != '\n';
      edits.push_back({insertAfter.end, insertAfter.end,
                       lastLineOpen ? std::string(newline) + added.substr(0, added.size() - newline.size())
                                    : added});
    } else {
      // A blank line before the new section, as a registry editor leaves between sections.
      std::string tail;
      if (text.back() != '\n') tail = newline;
      // Without these blank lines a trailing backslash would join the new header to the old last
      // line. After "hex:01,\" with no newline, the first newline ends that line and one more
      // gives the backslash an empty line to take.
      for (size_t i = 0; i < openContinuations; ++i) tail += newline;
      if (!EndsWithBlankLine(std::string(text) + tail)) tail += newline;
      tail += "[" + std::string(sectionPath) + "]";
      tail += newline;
      tail += added;
      edits.push_back({text.size(), text.size(), tail});
    }
  }
  // The insertion point lies behind every replaced line, so no two edits overlap.
  std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.from > b.from; });
  std::string out(text);
  for (const Edit& e : edits) out.replace(e.from, e.to - e.from, e.bytes);
  return out;
}

}  // namespace platform
