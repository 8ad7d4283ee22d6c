// User text made safe to show in a message. Tokens and paths come from files and answers the
// engine does not control: a control byte in them would move the cursor, clear or retitle the
// user's terminal, a right-to-left override would turn the rest of the message around, an
// invisible character would make two different names look alike, and a token of a megabyte
// would fill the terminal. So every byte that is not printable (controls, DEL, bytes that form
// no UTF-8 character, UTF-8 encoded C1 controls) and every byte of an invisible character
// (the format characters such as U+200B, U+202E and U+FEFF, and the separators other than the
// plain blank such as U+00A0 and U+2028) is shown as \xNN, and text is cut after a bound, the
// cut marked by "...". Printable ASCII and the other UTF-8 characters show unchanged, so
// ordinary names read as typed.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace clustering {

// How much of a token a message quotes, and of a path: a path longer than the host's longest
// (4096 bytes) names no file, so nothing of use is lost beyond it.
inline constexpr std::size_t QuotedTokenLimit = 60;
inline constexpr std::size_t QuotedPathLimit = 4096;

// `text` printable; beyond `limit` bytes of it the rest is cut and "..." follows. A character
// is never split by the cut.
std::string shortenedText(std::string_view text, std::size_t limit);

// `text` printable between double quotes, cut as shortenedText cuts it, "..." following the
// closing quote.
std::string quotedText(std::string_view text, std::size_t limit);

inline std::string quotedToken(std::string_view token) { return quotedText(token, QuotedTokenLimit); }
inline std::string quotedPath(const std::filesystem::path& path) { return quotedText(path.native(), QuotedPathLimit); }
inline std::string shortenedPath(const std::filesystem::path& path) {
  return shortenedText(path.native(), QuotedPathLimit);
}

}  // namespace clustering
