/*
 * Checks the tokenizer and number parsing. TokenReader splits text at any white space, skips a
 * leading byte-order mark, keeps a line count for messages and stops a token at MaxTokenLength.
 * parseNumber and parseWholeNumber accept only plain decimal forms and report overflow apart from
 * text that is no number. allTokens collects tokens until next reports End.
 */
#include <gtest/gtest.h>

#include <array>
#include <sstream>

#include "common/tokens.h"

using namespace clustering;

namespace {

std::vector<std::string> allTokens(const std::string& text) {
  std::istringstream in(text);
  TokenReader reader(in);
  std::vector<std::string> tokens;
  std::string token;
  while (reader.next(token) != TokenRead::End) tokens.push_back(token);
  return tokens;
}

}  // namespace

TEST(Tokens, AnyWhiteSpaceSeparatesAndLineBreaksCarryNoMeaning) {
  EXPECT_EQ(allTokens("g1\t1.5 \r\n2\n\n  g2 3\r\n"), (std::vector<std::string>{"g1", "1.5", "2", "g2", "3"}));
  EXPECT_TRUE(allTokens(" \r\n\t").empty());
}

TEST(Numbers, DecimalFormsAreNumbers) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {{"0.5", 0.5}, {"-1234.5", -1234.5}, {"+3", 3.0}, {"1.", 1.0}, {".25", 0.25},
               {"1e-7", 1e-7}, {"2E+3", 2000.0}, {"-0", -0.0}, {"0.1", 0.1}};
  for (const Case& c : cases) {
    double value = 99.0;
    EXPECT_EQ(parseNumber(c.text, value), NumberParse::Ok) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

TEST(Numbers, WordsHexAndPartialNumbersAreNot) {
  // On every refusal the target keeps its earlier value, 7.
  for (const char* text : {"NA", "nan", "inf", "-inf", "0x1p3", "1.5x", "", "-", ".", "e5", "1e", "1e+", "1,5", "--1"}) {
    double value = 7.0;
    EXPECT_EQ(parseNumber(text, value), NumberParse::NotANumber) << text;
    EXPECT_EQ(value, 7.0) << text;
  }
}

TEST(Numbers, OverflowIsRefusedAndUnderflowRoundsTowardZero) {
  double value = 0.0;
  EXPECT_EQ(parseNumber("1e400", value), NumberParse::OutOfRange);
  EXPECT_EQ(parseNumber("-1e400", value), NumberParse::OutOfRange);
  // 1e-400 lies below the smallest subnormal and becomes 0; 1e-310 is subnormal and is kept.
  EXPECT_EQ(parseNumber("1e-400", value), NumberParse::Ok);
  EXPECT_EQ(value, 0.0);
  EXPECT_EQ(parseNumber("1e-310", value), NumberParse::Ok);
  EXPECT_EQ(value, 1e-310);
}

TEST(Numbers, SinglePrecisionIsReadStraightFromTheText) {
  // 0.1000000035 rounds to a different float through double than straight from the text only in
  // rare cases; this one is a known double-rounding case for float.
  float value = 0.0f;
  EXPECT_EQ(parseNumber("1.00000005960464477550", value), NumberParse::Ok);
  EXPECT_EQ(value, 1.0000001f);
  // 3.5e38 is above the largest float, about 3.4e38, so the float form refuses it although a
  // double would hold it.
  EXPECT_EQ(parseNumber("3.5e38", value), NumberParse::OutOfRange);
  EXPECT_EQ(parseNumber("0.1", value), NumberParse::Ok);
  EXPECT_EQ(value, 0.1f);
}

TEST(Numbers, WholeNumbersFitThirtyTwoBits) {
  int value = 0;
  EXPECT_EQ(parseWholeNumber("120", value), NumberParse::Ok);
  EXPECT_EQ(value, 120);
  // The range is exactly that of a 32-bit int: -2147483648 fits, 2147483648 does not.
  EXPECT_EQ(parseWholeNumber("-2147483648", value), NumberParse::Ok);
  EXPECT_EQ(value, -2147483647 - 1);
  EXPECT_EQ(parseWholeNumber("2147483648", value), NumberParse::OutOfRange);
  EXPECT_EQ(parseWholeNumber("99999999999999999999", value), NumberParse::OutOfRange);
  EXPECT_EQ(parseWholeNumber("120abc", value), NumberParse::NotANumber);
  // A whole-number field refuses a decimal point, even in 3.0.
  EXPECT_EQ(parseWholeNumber("3.0", value), NumberParse::NotANumber);
  EXPECT_EQ(parseWholeNumber("+", value), NumberParse::NotANumber);
}

namespace {

// A source without end and without white space, as a sparse file of a terabyte reads; it counts
// the bytes taken from it.
struct EndlessToken : std::streambuf {
  // Each call hands out the same 4096 zero bytes again and counts them, so the stream never ends
  // and never holds white space.
  int_type underflow() override {
    handedOut += block.size();
    setg(block.data(), block.data(), block.data() + block.size());
    return traits_type::to_int_type(block[0]);
  }
  std::array<char, 4096> block{};
  std::size_t handedOut = 0;
};

}  // namespace

TEST(Tokens, ATokenIsReadWholeUpToTheBoundAndNotOneBlockBeyondIt) {
  const std::string atBound(MaxTokenLength, '7');
  std::istringstream in(atBound + " next");
  TokenReader reader(in);
  std::string token;
  EXPECT_EQ(reader.next(token), TokenRead::Token);
  EXPECT_EQ(token, atBound);
  EXPECT_EQ(reader.next(token), TokenRead::Token);
  EXPECT_EQ(token, "next");

  EndlessToken endless;
  std::istream source(&endless);
  TokenReader cut(source);
  EXPECT_EQ(cut.next(token), TokenRead::TooLong);
  // The token is cut at MaxTokenLength zero bytes, and handedOut shows the reader took at most one
  // block past the bound.
  EXPECT_EQ(token, std::string(MaxTokenLength, '\0'));
  EXPECT_LE(endless.handedOut, MaxTokenLength + endless.block.size());
}

TEST(Tokens, AByteOrderMarkAtTheStartIsNoPartOfTheFirstToken) {
  EXPECT_EQ(allTokens("\xef\xbb\xbfg1 1\r\n"), (std::vector<std::string>{"g1", "1"}));
  EXPECT_EQ(allTokens("\xef\xbb\xbf\r\n5"), (std::vector<std::string>{"5"}));
  EXPECT_TRUE(allTokens("\xef\xbb\xbf").empty());
  // Only a whole mark, and only at the start.
  EXPECT_EQ(allTokens("\xef\xbbx \xef\xbb\xbf"), (std::vector<std::string>{"\xef\xbbx", "\xef\xbb\xbf"}));
  EXPECT_EQ(allTokens("\xef"), (std::vector<std::string>{"\xef"}));
}

TEST(Tokens, EveryKindOfLineEndEndsOneLine) {
  std::istringstream in("a\r\nb\rc\nd \r\n\r\n\te f\n\rg");
  TokenReader reader(in);
  std::string token;
  std::string lines;
  while (reader.next(token) != TokenRead::End) lines += token + std::to_string(reader.line()) + " ";
  EXPECT_EQ(lines, "a1 b2 c3 d4 e6 f6 g8 ");
}
