// The message box on real windows: the information sign, the message and a "Close" button, which
// Enter, Escape and the title bar's close work as well. The text wraps within a width that fits
// the screen (MessageBoxWidest pixels, or two thirds of a narrower screen): lines break at blanks,
// and a word wider than a line, as a long path is, breaks at any character. A text taller than
// two thirds of the screen scrolls. The box opens with its button under the mouse pointer, moved
// as far as it must be to lie whole on the screen that holds the pointer, title bar included.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::forms::fltk {

inline constexpr int MessageBoxWidest = 600;

// The widest a message box may be, box and sign included, on a screen this many pixels wide.
int messageBoxWidthLimit(int screenWidth);

// The lines of `text` at most `width` wide as `measure` measures them. A line end in the text
// starts a new line; lines break at blanks, which the break swallows; a word wider than `width`
// starts a line of its own and breaks at any character, never inside a UTF-8 sequence. A line
// holds at least one character, however narrow `width` is.
std::vector<std::string> wrapLines(const std::string& text, double width,
                                   const std::function<double(std::string_view)>& measure);

// Modal: returns once the user has closed the box.
void showMessageBox(const std::string& title, const std::string& message);

}  // namespace ostrel::forms::fltk
