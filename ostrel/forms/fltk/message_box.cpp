/*
 * Shows a modal message box sized to its text and to the screen under the pointer. wrapLines
 * splits the message at newlines and wraps each paragraph at blanks, cutting a word wider than the
 * width at whole UTF-8 characters. showMessageBox limits the text to two thirds of the work area's
 * height and to messageBoxWidthLimit in width. When the lines are too tall it wraps them again,
 * narrower by a scroll bar, and it places the box so its button lies under the pointer where the
 * screen allows. It waits in its own loop until the box is hidden.
 */
#include "ostrel/forms/fltk/message_box.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Scroll.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cmath>

#include "ostrel/forms/fltk/window_hints.h"

namespace ostrel::forms::fltk {

namespace {

constexpr Fl_Font TextFont = FL_HELVETICA;
constexpr int TextSize = 14;  // the toolkit's normal size, as its own dialogs use
constexpr int Margin = 10;
constexpr int SignSize = 50;
constexpr int TextLeft = Margin + SignSize + Margin;
constexpr int ButtonHeight = 25;
// Room kept for a window manager's frame, so that the title bar stays on the screen too.
constexpr int TitleBarAllowance = 32;
constexpr int FrameAllowance = 8;

// UTF-8 continuation bytes have the form 10xxxxxx; no cut falls before one.
bool continuesCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The longest start of `word` that fits, whole characters only, at least one character.
std::size_t fittingStart(std::string_view word, double width, const std::function<double(std::string_view)>& measure) {
  // The first whole character is taken without measuring, so every call makes progress even when
  // one character is wider than the width.
  std::size_t fits = 0;
  for (std::size_t end = 1; end <= word.size(); ++end) {
    if (end < word.size() && continuesCharacter(word[end])) continue;
    if (fits != 0 && measure(word.substr(0, end)) > width) break;
    fits = end;
  }
  return fits;
}

void wrapParagraph(std::string_view paragraph, double width, const std::function<double(std::string_view)>& measure,
                   std::vector<std::string>& lines) {
  std::string line;
  std::size_t at = 0;
  while (at < paragraph.size()) {
    const std::size_t wordStart = std::min(paragraph.find_first_not_of(' ', at), paragraph.size());
    // Blanks between words stay as typed within a line, but those before a word that starts a new
    // line are dropped.
    if (wordStart == paragraph.size()) break;  // blanks at the end show nothing
    const std::size_t wordEnd = std::min(paragraph.find(' ', wordStart), paragraph.size());
    const std::string_view blanks = paragraph.substr(at, wordStart - at);
    std::string_view word = paragraph.substr(wordStart, wordEnd - wordStart);
    at = wordEnd;
    std::string longer = line;
    longer.append(blanks).append(word);
    if (measure(longer) <= width) {
      line = std::move(longer);
      continue;
    }
    // A word that does not fit ends the current line; while the word is too wide, fitting starts
    // are cut off as lines of their own, and the rest starts the next line.
    if (!line.empty()) lines.push_back(std::move(line));
    while (measure(word) > width) {
      const std::size_t cut = fittingStart(word, width, measure);
      // A whole word only comes back when it is a single character wider than the width; it then
      // stands on its own line.
      if (cut == word.size()) break;
      lines.emplace_back(word.substr(0, cut));
      word.remove_prefix(cut);
    }
    line.assign(word);
  }
  // The last line is always pushed, so an empty paragraph, as between two newlines, gives one
  // empty line.
  lines.push_back(std::move(line));
}

// The message, line by line, in the box's text font.
class MessageText : public Fl_Widget {
 public:
  // The widget is as tall as all its lines, which gives the scroll view its content height.
  MessageText(int x, int y, int w, std::vector<std::string> lines)
      : Fl_Widget(x, y, w, static_cast<int>(lines.size()) * lineHeight()), lines_(std::move(lines)) {}

  static int lineHeight() {
    fl_font(TextFont, TextSize);
    return fl_height();
  }

 protected:
  void draw() override {
    fl_font(TextFont, TextSize);
    fl_color(FL_FOREGROUND_COLOR);
    const int height = fl_height();
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      // The plain form of fl_draw: an '@' in a path is a character, not a symbol.
      fl_draw(lines_[i].c_str(), x(), y() + static_cast<int>(i + 1) * height - fl_descent());
    }
  }

 private:
  std::vector<std::string> lines_;
};

std::vector<std::string> wrapForBox(const std::string& message, int width) {
  // fl_width measures in the current font, so the box's font is set before measuring.
  fl_font(TextFont, TextSize);
  return wrapLines(message, width, [](std::string_view text) { return fl_width(text.data(), static_cast<int>(text.size())); });
}

int widestLine(const std::vector<std::string>& lines) {
  fl_font(TextFont, TextSize);
  double widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, fl_width(line.c_str()));
  return static_cast<int>(std::ceil(widest));
}

void closeBox(Fl_Widget* widget, void*) { widget->window()->hide(); }

}  // namespace

// The smaller of MessageBoxWidest and two thirds of the screen's width: a 1200-pixel screen allows
// at most 800.
int messageBoxWidthLimit(int screenWidth) { return std::min(MessageBoxWidest, screenWidth * 2 / 3); }

std::vector<std::string> wrapLines(const std::string& text, double width,
                                   const std::function<double(std::string_view)>& measure) {
  std::vector<std::string> lines;
  const std::string_view all(text);
  std::size_t start = 0;
  while (true) {
    const std::size_t end = all.find('\n', start);
    // A text ending in '\n' gives a final empty paragraph, so "a\n" wraps to two lines, "a" and
    // "".
    wrapParagraph(all.substr(start, end == std::string_view::npos ? end : end - start), width, measure, lines);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

void showMessageBox(const std::string& title, const std::string& message) {
  int pointerX = 0;
  int pointerY = 0;
  Fl::get_mouse(pointerX, pointerY);
  int screenX = 0, screenY = 0, screenW = 0, screenH = 0;
  Fl::screen_work_area(screenX, screenY, screenW, screenH, pointerX, pointerY);

  fl_font(TextFont, TextSize);
  // The button is at least 75 pixels wide, or its caption plus 30.
  const int buttonWidth = std::max(75, static_cast<int>(fl_width(fl_close)) + 30);
  const int chrome = Margin + ButtonHeight + Margin;  // below the text
  // The text gets at least two lines of height, otherwise two thirds of the work area less the
  // button row and top margin.
  const int textRoom = std::max(2 * MessageText::lineHeight(), screenH * 2 / 3 - chrome - Margin);
  const int widthRoom = std::max(buttonWidth, messageBoxWidthLimit(screenW) - TextLeft - Margin);

  std::vector<std::string> lines = wrapForBox(message, widthRoom);
  const bool scrolls = static_cast<int>(lines.size()) * MessageText::lineHeight() > textRoom;
  const int scrollBarRoom = scrolls ? Fl::scrollbar_size() + Margin / 2 : 0;  // the bar and a gap before it
  // The text is wrapped again narrower, by the scroll bar and half a margin of gap, so no line
  // runs under the bar; the box scrolls even if the new lines change in number.
  if (scrolls) lines = wrapForBox(message, widthRoom - scrollBarRoom);
  const int textWidth = widestLine(lines) + scrollBarRoom;
  const int textHeight = std::min(static_cast<int>(lines.size()) * MessageText::lineHeight(), textRoom);
  // The content is at least as tall as the sign, and shorter text is centred beside it.
  const int contentHeight = std::max(SignSize, textHeight);
  const int width = std::max(TextLeft + textWidth, TextLeft + buttonWidth) + Margin;
  const int height = Margin + contentHeight + chrome;

  Fl_Group::current(nullptr);
  Fl_Double_Window box(width, height, title.c_str());
  Fl_Box sign(Margin, Margin, SignSize, SignSize, "i");
  sign.box(FL_THIN_UP_BOX);
  sign.color(FL_WHITE);
  sign.labelfont(FL_TIMES_BOLD);
  sign.labelsize(34);
  sign.labelcolor(FL_BLUE);
  // A short text stands beside the middle of the sign.
  const int textTop = Margin + (contentHeight - textHeight) / 2;
  Fl_Scroll view(TextLeft, textTop, textWidth, textHeight);
  view.type(Fl_Scroll::VERTICAL);
  view.box(FL_FLAT_BOX);
  // Made while the view is the current group, the text widget is owned and deleted by the view.
  new MessageText(TextLeft, textTop, textWidth - scrollBarRoom, std::move(lines));  // the view's
  view.end();
  Fl_Return_Button close(width - Margin - buttonWidth, height - Margin - ButtonHeight, buttonWidth, ButtonHeight,
                         fl_close);
  close.callback(closeBox);
  box.end();
  box.set_modal();
  keepFixedSize(box);

  // The button under the pointer, as far as the screen allows.
  const int left = std::clamp(pointerX - (close.x() + close.w() / 2), screenX + FrameAllowance,
                              std::max(screenX + FrameAllowance, screenX + screenW - FrameAllowance - width));
  const int top = std::clamp(pointerY - (close.y() + close.h() / 2), screenY + TitleBarAllowance,
                             std::max(screenY + TitleBarAllowance, screenY + screenH - FrameAllowance - height));
  box.position(left, top);

  fl_beep(FL_BEEP_MESSAGE);
  box.show();
  // The wait loop returns once the box is hidden, by its button through closeBox or by a close
  // from the title bar.
  close.take_focus();
  while (box.shown()) Fl::wait();
}

}  // namespace ostrel::forms::fltk
