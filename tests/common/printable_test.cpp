/*
 * Checks quotedText, which quotes text for messages. It shows printable ASCII and visible UTF-8 as
 * they are, writes every other byte as \xNN, and cuts text longer than the limit at a character
 * boundary, adding ... after the closing quote. It also checks shortenedText, which does the same
 * without the quotes.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/printable.h"

using namespace clustering;

TEST(QuotedText, UnprintableBytesAreEscapedAndLongTextIsCutAtACharacter) {
  struct Case {
    std::string text;
    std::size_t limit;
    std::string quoted;
  };
  const std::string sixty(60, 'a');
  // The limit counts source bytes. 59 a's and a two-byte character make 61, so the character is
  // dropped and ... added. 59 a's and one escape byte make 60, which fits, even though the byte
  // prints as four characters.
  const Case cases[] = {
      {"g1", 60, "\"g1\""},
      {"\x1b[2J\x07\x7f", 60, "\"\\x1b[2J\\x07\\x7f\""},
      {"M\xc3\xbcller \xf0\x9f\x98\x80", 60, "\"M\xc3\xbcller \xf0\x9f\x98\x80\""},  // UTF-8 shows as it is
      {"\xc2\x9b" "1m", 60, "\"\\xc2\\x9b1m\""},                                     // a C1 control
      {"\xff\xc0\xaf\xed\xa0\x80", 60, "\"\\xff\\xc0\\xaf\\xed\\xa0\\x80\""},        // no UTF-8 characters
      {"ab\xe2\x82", 60, "\"ab\\xe2\\x82\""},                                         // cut short in the file
      {sixty, 60, "\"" + sixty + "\""},
      {sixty + "b", 60, "\"" + sixty + "\"..."},
      {std::string(59, 'a') + "\xc3\xa9", 60, "\"" + std::string(59, 'a') + "\"..."},
      {std::string(59, 'a') + "\x1b", 60, "\"" + std::string(59, 'a') + "\\x1b\""},
      // Invisible characters, and their visible neighbours, which show as they are.
      {"ab\xe2\x80\xae" "cd", 60, "\"ab\\xe2\\x80\\xaecd\""},                                // U+202E
      {"\xe2\x80\x8b\xc2\xa0\xe2\x80\xa8\xef\xbb\xbf", 60,                           // U+200B U+00A0 U+2028 U+FEFF
       "\"\\xe2\\x80\\x8b\\xc2\\xa0\\xe2\\x80\\xa8\\xef\\xbb\\xbf\""},
      {"\xc2\xad\xf3\xa0\x80\xa0\xe1\x9a\x80", 60,                                       // U+00AD U+E0020 U+1680
       "\"\\xc2\\xad\\xf3\\xa0\\x80\\xa0\\xe1\\x9a\\x80\""},
      {"\xc2\xa9\xe2\x80\xb0\xe2\x81\xa5\xef\xbf\xbc", 60,                           // U+00A9 U+2030 U+2065 U+FFFC
       "\"\xc2\xa9\xe2\x80\xb0\xe2\x81\xa5\xef\xbf\xbc\""},
      {std::string(58, 'a') + "\xe2\x80\x8b", 60, "\"" + std::string(58, 'a') + "\"..."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(quotedText(c.text, c.limit), c.quoted) << c.text;
  }
}

TEST(ShortenedText, IsQuotedTextWithoutTheQuotes) {
  // Only the escape byte changes; the slashes stay as they are.
  EXPECT_EQ(shortenedText("/drive\x1b/outinfo.txt", 60), "/drive\\x1b/outinfo.txt");
  // 70 characters are cut to 60, with ... and no quotes.
  EXPECT_EQ(shortenedText(std::string(70, 'a'), 60), std::string(60, 'a') + "...");
}
