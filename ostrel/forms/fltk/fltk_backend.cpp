/*
 * Builds and runs the native windows of the forms. createWindows turns one form model into a
 * fixed-size window whose widgets sit at their design places and are filed by control name. Each
 * button and the window itself get a Source record, which their callback hands to deliver; deliver
 * passes a click or a title-bar close to the attached events. show and hide carry a form's focused
 * widget across a hide, so showing the form again gives that focus back. The constructor installs
 * dispatch, which catches Tab before any widget does and sends it to moveFocus, so focus walks the
 * form's focusOrder.
 */
#include "ostrel/forms/fltk/fltk_backend.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Image.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Editor.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <list>
#include <stdexcept>
#include <vector>

#include "ostrel/forms/fltk/captions.h"
#include "ostrel/forms/fltk/file_dialog.h"
#include "ostrel/forms/fltk/message_box.h"
#include "ostrel/forms/fltk/pictures.h"
#include "ostrel/forms/fltk/window_hints.h"

namespace ostrel::forms::fltk {

namespace {

constexpr int InputTextSize = 11;

// Captions always sit inside their control at the given placement; wrapping is added only when
// captionWraps finds the caption needs it at this height and size.
Fl_Align captionAlign(Fl_Align placement, ControlKind kind, int height, int size) {
  return placement | FL_ALIGN_INSIDE | (captionWraps(kind, height, size) ? FL_ALIGN_WRAP : 0);
}

// A group box: an engraved frame with its caption set into the top line.
class FrameGroup : public Fl_Group {
 public:
  FrameGroup(int x, int y, int w, int h, const std::string& caption) : Fl_Group(x, y, w, h) {
    copy_label(caption.c_str());
    align(FL_ALIGN_INSIDE);  // the parent must not draw the caption outside; draw() does
    end();
  }

 protected:
  void draw() override {
    // The background, the line and the caption are repainted only for damage other than to a
    // child; draw_children below runs either way.
    if (damage() & ~FL_DAMAGE_CHILD) {
      fl_color(color());
      fl_rectf(x(), y(), w(), h());
      fl_font(labelfont(), labelsize());
      const int captionHeight = fl_height();
      // The engraved line starts half a caption height below the top, so the caption's text is
      // centred on it: with a caption 14 pixels high the line runs 7 pixels down.
      const int lineTop = y() + captionHeight / 2;
      fl_draw_box(FL_ENGRAVED_FRAME, x(), lineTop, w(), h() - (lineTop - y()), color());
      if (label() != nullptr && *label() != '\0') {
        const int captionWidth = static_cast<int>(fl_width(label()));
        fl_color(color());
        // A strip of background two pixels wider than the caption on each side covers the line, so
        // the caption stands in a gap.
        fl_rectf(x() + FrameCaptionInset - 2, y(), captionWidth + 4, captionHeight);
        fl_color(labelcolor());
        fl_draw(label(), x() + FrameCaptionInset, y() + captionHeight - fl_descent());
      }
    }
    draw_children();
  }
};

// A picture box: a sunken border, the picture drawn unscaled from the inner corner and cut off
// where the box ends. It takes the focus like any other stop of the tab order.
class PictureView : public Fl_Widget {
 public:
  PictureView(int x, int y, int w, int h, const Fl_RGB_Image* picture) : Fl_Widget(x, y, w, h), picture_(picture) {
    box(FL_DOWN_BOX);
    color(FL_BACKGROUND_COLOR);
  }

 protected:
  void draw() override {
    draw_box();
    // The picture starts inside the border's thickness, and the clip stops it from drawing over
    // the border or past the box.
    const int inset = Fl::box_dx(box());
    if (picture_ != nullptr) {
      fl_push_clip(x() + inset, y() + inset, w() - 2 * inset, h() - 2 * inset);
      // Fl_Image::draw is not a const member, so the stored const pointer is cast for the call.
      const_cast<Fl_RGB_Image*>(picture_)->draw(x() + inset, y() + inset);
      fl_pop_clip();
    }
    if (Fl::focus() == this) draw_focus();
  }
  // Answering 1 to FL_FOCUS is how an FLTK widget accepts the focus; the redraw makes the focus
  // box appear or vanish, and a click takes the focus.
  int handle(int event) override {
    switch (event) {
      case FL_FOCUS:
      case FL_UNFOCUS:
        redraw();
        return 1;
      case FL_PUSH:
        take_focus();
        return 1;
      default:
        return Fl_Widget::handle(event);
    }
  }

 private:
  const Fl_RGB_Image* picture_;
};

// The window of one form, of the fixed size of its design. A close request by the title bar is
// passed on; Escape, which FLTK would also treat as a close, is not one.
class FormWindow : public Fl_Double_Window {
 public:
  FormWindow(int w, int h, const std::string& caption) : Fl_Double_Window(w, h) {
    copy_label(caption.c_str());
    end();
    keepFixedSize(*this);
  }
  void show() override {
    Fl_Double_Window::show();
    offerNoMaximise(*this);  // FLTK writes its own hints as it makes the window: ours come after
  }
};

// The multi-line text box: the text wraps at the box's inner edge, a word wider than the box
// breaking where the edge is, so that nothing ever scrolls sideways; a scroll bar appears only
// when the text is taller than the box.
class WrappingTextBox : public Fl_Text_Editor {
 public:
  // The box owns its buffer; the destructor detaches it before deleting it, so the editor never
  // holds a freed buffer.
  WrappingTextBox(int x, int y, int w, int h) : Fl_Text_Editor(x, y, w, h), buffer_(new Fl_Text_Buffer()) {
    buffer(buffer_);
    wrap_mode(WRAP_AT_BOUNDS, 0);
    textsize(InputTextSize);
  }
  ~WrappingTextBox() override {
    buffer(nullptr);
    delete buffer_;
  }
  std::string text() const {
    // Fl_Text_Buffer::text returns a malloc'd copy, which is freed once it has been copied into
    // the string.
    char* copy = buffer_->text();
    std::string text(copy);
    std::free(copy);
    return text;
  }
  void text(const std::string& text) { buffer_->text(text.c_str()); }

 private:
  Fl_Text_Buffer* buffer_;
};

// The backend that dispatch sends Tab to; it is set by the constructor and cleared by the
// destructor only while it still names that backend.
FltkBackend* activeBackend = nullptr;

// Tab and Shift+Tab are taken before any widget or group sees them, so that the focus follows
// the tab indices of the design rather than the order in which the widgets are drawn.
int dispatch(int event, Fl_Window* window) {
  // Every window being shown passes through windowShown before FLTK's normal handling.
  if (event == FL_SHOW && window != nullptr) windowShown(*window);
  if (event == FL_KEYBOARD && Fl::event_key() == FL_Tab && !Fl::event_state(FL_CTRL | FL_ALT | FL_META) &&
      activeBackend != nullptr) {
    // The focus window is the window around the focused widget, or that widget itself when it is a
    // window; with no focus it is the event's window.
    Fl_Window* focusWindow = Fl::focus() != nullptr ? Fl::focus()->window() : window;
    if (Fl::focus() != nullptr && Fl::focus()->as_window() != nullptr) focusWindow = Fl::focus()->as_window();
    // When moveFocus declines (a window of no form, or an empty focus order), Tab falls through to
    // FLTK's own handling.
    if (activeBackend->moveFocus(focusWindow, Fl::event_state(FL_SHIFT) != 0)) return 1;
  }
  return Fl::handle_(event, window);
}

}  // namespace

// sources is a std::list so that the addresses given to callbacks stay valid as more records are
// pushed. The pixel buffers stay beside the icon images built over them.
struct FltkBackend::FormWindows {
  struct Source {  // what a widget's callback reports
    FltkBackend* backend;
    std::string form;
    std::string control;
  };
  const FormModel* model = nullptr;
  std::unique_ptr<FormWindow> window;
  std::map<std::string, Fl_Widget*> widgets;
  std::list<Source> sources;
  std::vector<std::vector<unsigned char>> iconPixels;
  std::vector<std::unique_ptr<Fl_RGB_Image>> icons;
  Fl_Widget* lastFocus = nullptr;  // given back when the form is shown again
};

std::string FltkBackend::openDisplay() {
  // An already open display is accepted as it is; an unset or empty DISPLAY and a failed
  // connection each give a message, and a working connection is handed to FLTK.
  if (fl_display != nullptr) return "";
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') return "no display to open the windows on: DISPLAY is not set";
  Display* display = XOpenDisplay(name);
  if (display == nullptr) return std::string("cannot open the display \"") + name + "\"";
  fl_open_display(display);
  return "";
}

FltkBackend::FltkBackend() {
  fl_open_display();
  nameWindowClass();
  Fl::visible_focus(1);
  // Dispatch is installed for all events, so Tab reaches this backend from any window.
  activeBackend = this;
  Fl::event_dispatch(dispatch);
}

FltkBackend::~FltkBackend() {
  // The hook goes first so no event reaches a backend being torn down; every window is hidden
  // before clearing forms_ frees them.
  Fl::event_dispatch(nullptr);
  if (activeBackend == this) activeBackend = nullptr;
  for (auto& [name, form] : forms_) form->window->hide();
  forms_.clear();
}

FltkBackend::FormWindows& FltkBackend::windows(const std::string& form) const {
  auto found = forms_.find(form);
  if (found == forms_.end()) throw std::logic_error("no windows were made for " + form);
  return *found->second;
}

Fl_Window* FltkBackend::window(const std::string& form) const { return windows(form).window.get(); }

Fl_Widget* FltkBackend::widget(const std::string& form, const std::string& control) const {
  const FormWindows& made = windows(form);
  auto found = made.widgets.find(control);
  if (found == made.widgets.end()) throw std::logic_error(form + " has no widget " + control);
  return found->second;
}

void FltkBackend::createWindows(const FormModel& form) {
  auto made = std::make_unique<FormWindows>();
  made->model = &form;
  const int captionSize = fltk::captionSize(form);
  // No open group may adopt the new window; widgets are then added explicitly through parent->add.
  Fl_Group::current(nullptr);
  made->window = std::make_unique<FormWindow>(toPixels(form.clientWidth), toPixels(form.clientHeight), form.caption);
  FormWindow& window = *made->window;

  // report adds a Source for the control and returns its address as the callback data; "" stands
  // for the window.
  auto report = [&](const std::string& control) -> void* {
    made->sources.push_back(FormWindows::Source{this, form.name, control});
    return &made->sources.back();
  };
  auto reported = [](Fl_Widget*, void* data) {
    auto* source = static_cast<FormWindows::Source*>(data);
    source->backend->deliver(source->form, source->control);
  };

  for (const ControlModel& control : form.controls) {
    int left = toPixels(control.bounds.left);
    int top = toPixels(control.bounds.top);
    Fl_Group* parent = &window;
    // Bounds of a control inside a frame count from the frame, while FLTK places widgets from the
    // window, so the frame's offset is added; each is converted to pixels on its own. The frame
    // has to come earlier in controls, since widgets.at throws for a name not yet made.
    if (!control.container.empty()) {
      const ControlModel& frame = form.control(control.container);
      left += toPixels(frame.bounds.left);
      top += toPixels(frame.bounds.top);
      parent = dynamic_cast<Fl_Group*>(made->widgets.at(control.container));
    }
    const int width = toPixels(control.bounds.width);
    const int height = toPixels(control.bounds.height);

    Fl_Widget* native = nullptr;
    switch (control.kind) {
      case ControlKind::Button: {
        auto* button = new Fl_Button(left, top, width, height);
        button->copy_label(control.caption.c_str());
        button->box(ButtonBox);
        button->align(captionAlign(FL_ALIGN_CENTER, control.kind, height, captionSize));
        // Only buttons report clicks; text boxes, labels, frames and pictures have no callback.
        button->callback(reported, report(control.name));
        native = button;
        break;
      }
      case ControlKind::TextBox: {
        auto* input = new Fl_Input(left, top, width, height);
        input->textsize(InputTextSize);
        input->value(control.caption.c_str());
        native = input;
        break;
      }
      case ControlKind::MultiLineTextBox: {
        auto* box = new WrappingTextBox(left, top, width, height);
        box->text(control.caption);
        native = box;
        break;
      }
      case ControlKind::Label: {
        auto* label = new Fl_Box(left, top, width, height);
        label->box(FL_NO_BOX);
        label->copy_label(control.caption.c_str());
        label->align(captionAlign(FL_ALIGN_TOP_LEFT, control.kind, height, captionSize));
        native = label;
        break;
      }
      case ControlKind::Frame:
        native = new FrameGroup(left, top, width, height, control.caption);
        break;
      case ControlKind::PictureBox:
        native = new PictureView(left, top, width, height, control.picture ? picture(control.picture->name) : nullptr);
        break;
    }
    // Every control gets the caption font and size, including text boxes whose typed text uses
    // InputTextSize.
    native->labelfont(CaptionFont);
    native->labelsize(captionSize);
    // Added to its parent group, the widget is deleted with that group when the window goes.
    parent->add(native);
    made->widgets[control.name] = native;
  }

  window.callback(
      [](Fl_Widget*, void* data) {
        // Escape reaches the window callback as FL_SHORTCUT and is ignored. Any other call is a
        // title-bar close, reported with an empty control, and the window stays shown unless the
        // runtime hides it.
        if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
        auto* source = static_cast<FormWindows::Source*>(data);
        source->backend->deliver(source->form, "");
      },
      report(""));

  // Only a form whose icon resource is "ostrel" gets icons: RGBA images of 16 and 32 pixels.
  if (form.iconResource == "ostrel") {
    const Fl_RGB_Image* sizes[2];
    int count = 0;
    for (int size : {16, 32}) {
      made->iconPixels.push_back(iconPixels(size));
      made->icons.push_back(std::make_unique<Fl_RGB_Image>(made->iconPixels.back().data(), size, size, 4));
      sizes[count++] = made->icons.back().get();
    }
    window.icons(sizes, count);
  }
  forms_[form.name] = std::move(made);
}

void FltkBackend::show(const FormModel& form) {
  FormWindows& made = windows(form.name);
  made.window->show();
  // Focus is restored after showing, since a hidden window cannot take it.
  if (made.lastFocus != nullptr) made.lastFocus->take_focus();
}

void FltkBackend::hide(const FormModel& form) {
  FormWindows& made = windows(form.name);
  // The focus is remembered only when it lies inside this form's window.
  if (Fl::focus() != nullptr && made.window->contains(Fl::focus())) made.lastFocus = Fl::focus();
  made.window->hide();
}

std::string FltkBackend::text(const FormModel& form, const std::string& textBox) {
  Fl_Widget* native = widget(form.name, textBox);
  if (auto* box = dynamic_cast<WrappingTextBox*>(native)) return box->text();
  auto* input = dynamic_cast<Fl_Input*>(native);
  if (input == nullptr) throw std::logic_error(form.name + "." + textBox + " is not a text box");
  return input->value();
}

void FltkBackend::setText(const FormModel& form, const std::string& textBox, const std::string& text) {
  Fl_Widget* native = widget(form.name, textBox);
  if (auto* box = dynamic_cast<WrappingTextBox*>(native)) {
    box->text(text);
    return;
  }
  auto* input = dynamic_cast<Fl_Input*>(native);
  if (input == nullptr) throw std::logic_error(form.name + "." + textBox + " is not a text box");
  input->value(text.data(), static_cast<int>(text.size()));
}

void FltkBackend::setFocus(const FormModel& form, const std::string& control) {
  FormWindows& made = windows(form.name);
  Fl_Widget* target = widget(form.name, control);
  // Recording the target as lastFocus makes it the focus on the next show even when the window is
  // hidden now.
  made.lastFocus = target;
  target->take_focus();
}

bool FltkBackend::moveFocus(Fl_Window* window, bool backwards) {
  for (auto& [name, made] : forms_) {
    if (made->window.get() != window) continue;
    const std::vector<std::string> order = focusOrder(*made->model);
    if (order.empty()) return false;
    const int count = static_cast<int>(order.size());
    // current is the index in the focus order of the focused widget, or -1 when none of the form's
    // widgets has the focus.
    int current = -1;
    for (int i = 0; i < count; ++i) {
      if (made->widgets.at(order[i]) == Fl::focus()) current = i;
    }
    for (int step = 1; step <= count; ++step) {
      // With no current widget, forward tries 0, 1, 2... and backward count-1, count-2...;
      // otherwise it steps with wraparound, e.g. count 4, current 0, backward step 1 gives
      // ((0-1)%4+4)%4 = 3.
      int next = current < 0 ? (backwards ? count - step : step - 1)
                             : ((current + (backwards ? -step : step)) % count + count) % count;
      Fl_Widget* candidate = made->widgets.at(order[next]);
      // Hidden, inactive or refusing widgets are passed over, and each index is tried at most
      // once.
      if (candidate->visible_r() && candidate->active_r() && candidate->take_focus()) return true;
    }
    // Tab is taken even when no widget accepted the focus, so FLTK never moves it in drawing order
    // on a form window.
    return true;
  }
  return false;
}

std::optional<std::string> FltkBackend::runFileDialog(const FileDialogRequest& request) {
  return runFileChooser(request);
}

void FltkBackend::messageBox(const std::string& title, const std::string& message) {
  showMessageBox(title, message);
}

void FltkBackend::runEventLoop() {
  while (!quit_) {
    // The loop ends when quit sets the flag or Fl::wait reports a negative value.
    if (Fl::wait() < 0) break;
  }
}

void FltkBackend::quit() {
  quit_ = true;
  // After quit, deliver drops every further event, and every window is hidden.
  for (auto& [name, made] : forms_) made->window->hide();
}

void FltkBackend::deliver(const std::string& form, const std::string& control) {
  // Events arriving before attach or after quit are dropped.
  if (events_ == nullptr || quit_) return;
  // Nothing may unwind through FLTK's own frames: whatever the runtime lets escape ends the
  // program with its message shown.
  try {
    if (control.empty()) {
      events_->closedByTitleBar(form);
    } else {
      events_->clicked(form, control);
    }
  } catch (const std::exception& error) {
    messageBox("ostrel", error.what());
    quit();
  }
}

}  // namespace ostrel::forms::fltk
