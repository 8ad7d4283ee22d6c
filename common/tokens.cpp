#include "common/tokens.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>

namespace clustering {

namespace {

constexpr int EndOfInput = std::char_traits<char>::eof();
constexpr unsigned char ByteOrderMark[] = {0xEF, 0xBB, 0xBF};

// What a byte is to the reader, looked up at once: most bytes read are token bytes, which
// would otherwise be compared with every white-space character.
enum class Kind : unsigned char { Token, Blank, LineBreak };

constexpr std::array<Kind, 256> Kinds = [] {
  std::array<Kind, 256> kinds{};
  for (unsigned char c : {' ', '\t', '\v', '\f'}) kinds[c] = Kind::Blank;
  kinds['\n'] = Kind::LineBreak;
  kinds['\r'] = Kind::LineBreak;
  return kinds;
}();

// `c` is a byte read, or EndOfInput, which looks like a token byte: loops test for it first.
Kind kindOf(int c) { return Kinds[static_cast<unsigned char>(c)]; }

}  // namespace

bool isWhiteSpace(char c) { return kindOf(c) != Kind::Token; }

TokenRead TokenReader::next(std::string& token) {
  std::streambuf* buffer = in_.rdbuf();
  if (buffer == nullptr) return TokenRead::End;
  int c = buffer->sgetc();
  std::size_t markBytes = 0;  // the bytes of a byte-order mark taken at the start
  if (atStart_) {
    atStart_ = false;
    while (markBytes < std::size(ByteOrderMark) && c == ByteOrderMark[markBytes]) {
      c = buffer->snextc();
      ++markBytes;
    }
    if (markBytes == std::size(ByteOrderMark)) markBytes = 0;
  }
  if (markBytes == 0) {
    std::size_t line = line_;
    bool afterCarriageReturn = false;  // a token, a mark or the start of the input lies before `c`
    for (; c != EndOfInput; c = buffer->snextc()) {
      const Kind kind = kindOf(c);
      if (kind == Kind::Token) break;
      if (kind == Kind::LineBreak && (c == '\r' || !afterCarriageReturn)) ++line;
      afterCarriageReturn = c == '\r';
    }
    if (c == EndOfInput) return TokenRead::End;  // the line stays the last token's
    if (line != line_) {
      closeLine();
      line_ = line;
    }
    token.clear();
  } else {
    // Only the start of a mark: its bytes begin the first token.
    token.assign(reinterpret_cast<const char*>(ByteOrderMark), markBytes);
  }
  ++tokensOnLine_;
  while (c != EndOfInput && kindOf(c) == Kind::Token) {
    if (token.size() == MaxTokenLength) return TokenRead::TooLong;
    token += static_cast<char>(c);
    c = buffer->snextc();
  }
  return TokenRead::Token;
}

void TokenReader::closeLine() {
  if (tokensOnLine_ == 0) return;
  if (tokensPerLine_ == 0) {
    tokensPerLine_ = tokensOnLine_;
  } else if (tokensOnLine_ != tokensPerLine_) {
    linesAlike_ = false;
  }
  tokensOnLine_ = 0;
}

std::optional<std::size_t> TokenReader::tokensOnEveryLine(std::size_t mostOnALoneLine) {
  if (!linesAlike_) return std::nullopt;
  if (tokensOnLine_ > 0) {
    const std::size_t most = tokensPerLine_ != 0 ? tokensPerLine_ : mostOnALoneLine;
    if (tokensOnLine_ > most) return std::nullopt;
    const std::optional<std::size_t> rest = countRestOfLine(most - tokensOnLine_);
    if (!rest) return std::nullopt;
    tokensOnLine_ += *rest;
    closeLine();
  }
  if (!linesAlike_ || tokensPerLine_ == 0) return std::nullopt;
  return tokensPerLine_;
}

// How many tokens lie between the reader's place and the end of its line, counted without
// keeping them; nothing when there are more than `most`, or one is longer than MaxTokenLength.
std::optional<std::size_t> TokenReader::countRestOfLine(std::size_t most) {
  std::streambuf* buffer = in_.rdbuf();
  if (buffer == nullptr) return 0;
  int c = buffer->sgetc();
  std::size_t count = 0;
  for (;;) {
    while (c != EndOfInput && kindOf(c) == Kind::Blank) c = buffer->snextc();
    if (c == EndOfInput || kindOf(c) == Kind::LineBreak) return count;
    if (count == most) return std::nullopt;
    ++count;
    for (std::size_t length = 0; c != EndOfInput && kindOf(c) == Kind::Token; ++length) {
      if (length == MaxTokenLength) return std::nullopt;
      c = buffer->snextc();
    }
  }
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Checks the decimal form; on success `body` is the text without a leading '+'.
bool hasDecimalForm(std::string_view text, std::string_view& body) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponentDigits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++exponentDigits;
    if (exponentDigits == 0) return false;
  }
  if (i != text.size()) return false;
  body = (text[0] == '+') ? text.substr(1) : text;
  return true;
}

template <typename Real>
NumberParse parseReal(std::string_view text, Real& value) {
  std::string_view body;
  if (!hasDecimalForm(text, body)) return NumberParse::NotANumber;
  Real parsed{};
  auto result = std::from_chars(body.data(), body.data() + body.size(), parsed);
  if (result.ec == std::errc() && result.ptr == body.data() + body.size()) {
    value = parsed;
    return NumberParse::Ok;
  }
  // from_chars reports underflow and overflow alike; the C library tells them apart and still
  // rounds correctly, so a value that merely underflows to zero or a subnormal is kept.
  std::string copy(body);
  errno = 0;
  Real fallback{};
  if constexpr (std::is_same_v<Real, float>) {
    fallback = std::strtof(copy.c_str(), nullptr);
  } else {
    fallback = std::strtod(copy.c_str(), nullptr);
  }
  if (std::isinf(fallback)) return NumberParse::OutOfRange;
  value = fallback;
  return NumberParse::Ok;
}

}  // namespace

NumberParse parseNumber(std::string_view text, double& value) { return parseReal(text, value); }
NumberParse parseNumber(std::string_view text, float& value) { return parseReal(text, value); }

NumberParse parseWholeNumber(std::string_view text, int& value) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (i == text.size()) return NumberParse::NotANumber;
  for (std::size_t k = i; k < text.size(); ++k) {
    if (!isDigit(text[k])) return NumberParse::NotANumber;
  }
  long long parsed = 0;
  for (std::size_t k = i; k < text.size(); ++k) {
    parsed = parsed * 10 + (text[k] - '0');
    if (parsed > static_cast<long long>(std::numeric_limits<int>::max()) + 1) return NumberParse::OutOfRange;
  }
  if (text[0] == '-') parsed = -parsed;
  if (parsed < std::numeric_limits<int>::min() || parsed > std::numeric_limits<int>::max()) {
    return NumberParse::OutOfRange;
  }
  value = static_cast<int>(parsed);
  return NumberParse::Ok;
}

}  // namespace clustering
