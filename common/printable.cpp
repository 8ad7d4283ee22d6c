#include "common/printable.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

namespace clustering {

namespace {

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

struct CodeRange {
  std::uint32_t first;
  std::uint32_t last;
};

// Characters that draw nothing or reorder what follows: the format characters (soft hyphen,
// zero-width spaces and joiners, bidirectional overrides and isolates, the byte-order mark,
// tag characters ...) and the separators other than the plain blank (no-break and other
// spaces, the line and paragraph separators).
constexpr std::array<CodeRange, 24> Invisible{{
    {0xA0, 0xA0},       {0xAD, 0xAD},       {0x600, 0x605},     {0x61C, 0x61C},     {0x6DD, 0x6DD},
    {0x70F, 0x70F},     {0x890, 0x891},     {0x8E2, 0x8E2},     {0x1680, 0x1680},   {0x180E, 0x180E},
    {0x2000, 0x200F},   {0x2028, 0x202F},   {0x205F, 0x2064},   {0x2066, 0x206F},   {0x3000, 0x3000},
    {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F},
    {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
}};

bool isInvisible(std::uint32_t code) {
  const auto after = std::upper_bound(Invisible.begin(), Invisible.end(), code,
                                      [](std::uint32_t c, const CodeRange& range) { return c < range.first; });
  return after != Invisible.begin() && code <= std::prev(after)->last;
}

// The character that starts `text`: its length in bytes, and whether it shows as it is or
// each of its bytes as \xNN. Escaped are controls, DEL, the C1 controls, invisible characters,
// and a byte that starts no valid UTF-8 character (a stray continuation, an overlong form, a
// surrogate, a value above U+10FFFF), which counts as a character of one byte.
struct Character {
  std::size_t length = 1;
  bool shown = false;
};

Character characterAt(std::string_view text) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = at(0);
  if (lead < 0x20 || lead == 0x7F) return {};
  if (lead < 0x80) return {1, true};
  std::size_t length = 0;
  unsigned char low = 0x80;  // the range the second byte must lie in
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {};
  }
  if (text.size() < length || at(1) < low || at(1) > high) return {};
  std::uint32_t code = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if (!isContinuation(at(i))) return {};
    code = (code << 6) | (at(i) & 0x3F);
  }
  const bool c1Control = code < 0xA0;
  return {length, !c1Control && !isInvisible(code)};
}

// Appends the printable form of `text` up to `limit` of its bytes; returns the bytes taken.
std::size_t appendPrintable(std::string& out, std::string_view text, std::size_t limit) {
  static constexpr char Hex[] = "0123456789abcdef";
  std::size_t i = 0;
  while (i < text.size()) {
    const Character character = characterAt(text.substr(i));
    if (i + character.length > limit) break;
    if (character.shown) {
      out.append(text.substr(i, character.length));
    } else {
      for (std::size_t k = i; k < i + character.length; ++k) {
        const auto byte = static_cast<unsigned char>(text[k]);
        out += "\\x";
        out += Hex[byte >> 4];
        out += Hex[byte & 0xF];
      }
    }
    i += character.length;
  }
  return i;
}

}  // namespace

std::string shortenedText(std::string_view text, std::size_t limit) {
  std::string out;
  if (appendPrintable(out, text, limit) < text.size()) out += "...";
  return out;
}

std::string quotedText(std::string_view text, std::size_t limit) {
  std::string out = "\"";
  const std::size_t taken = appendPrintable(out, text, limit);
  out += '"';
  if (taken < text.size()) out += "...";
  return out;
}

}  // namespace clustering
