// White-space separated tokens and the numbers they may hold. Carriage returns, line feeds,
// blanks and tabs (and the other C white-space characters) all separate tokens alike: a row of
// the matrix may span lines, and two counts may share one.
//
// A number has the form: optional sign, digits with an optional decimal point and fraction
// (at least one digit in all), optional exponent (e or E, optional sign, digits). "inf", "nan"
// and hexadecimal forms are not numbers. Conversion rounds correctly; single-precision values
// are converted from the text straight to float, never through double.
//
// A token is never grown beyond MaxTokenLength bytes: a file without white space (or a stray
// binary file, or a sparse one of a terabyte) must neither take the memory of the machine nor
// be read to its end, so the reader stops as soon as a token passes the bound and says it was
// cut; whoever reads on refuses there.
//
// A UTF-8 byte-order mark (EF BB BF), which many editors put at the start of a text file, is
// no part of the first token. The reader counts line breaks (CR LF, a lone CR and a lone LF
// each end one line), so that a message can name the line of a token and the matrix loading
// can see whether every line holds as many tokens.
#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

namespace clustering {

bool isWhiteSpace(char c);

inline constexpr std::size_t MaxTokenLength = std::size_t{1} << 20;

enum class TokenRead {
  Token,    // a whole token
  TooLong,  // a token longer than MaxTokenLength: `token` holds its first MaxTokenLength bytes,
            // and the reader stands inside the token
  End,      // no token before the end of the input; `token` is untouched
};

class TokenReader {
 public:
  explicit TokenReader(std::istream& in) : in_(in) {}
  TokenRead next(std::string& token);

  // The line, counted from 1, of the token last read.
  std::size_t line() const { return line_; }

  // The number of tokens each line holds that holds a token read, when it is the same for all
  // (blank lines hold none and do not count). The line of the last token read is counted to
  // its end, without keeping what it holds, and no further: when it runs on beyond what the
  // lines before it hold, or beyond `mostOnALoneLine` tokens where no line came before, or holds
  // a token longer than MaxTokenLength, nothing is known. Asked once, after the last token.
  std::optional<std::size_t> tokensOnEveryLine(std::size_t mostOnALoneLine);

 private:
  void closeLine();
  std::optional<std::size_t> countRestOfLine(std::size_t most);

  std::istream& in_;
  bool atStart_ = true;  // nothing read yet: a byte-order mark may come
  std::size_t line_ = 1;
  std::size_t tokensOnLine_ = 0;   // of the line of the last token read, so far
  std::size_t tokensPerLine_ = 0;  // of the first line that holds tokens, once it is complete
  bool linesAlike_ = true;
};

enum class NumberParse { Ok, NotANumber, OutOfRange };

NumberParse parseNumber(std::string_view text, double& value);
NumberParse parseNumber(std::string_view text, float& value);
// A whole number with optional sign that fits a signed 32-bit integer.
NumberParse parseWholeNumber(std::string_view text, int& value);

}  // namespace clustering
