// The form runtime on its own: forms made once and kept while hidden, focus, file numbers, the
// file dialog's remembered settings, and how run-time errors and the end of the program behave.
#include <gtest/gtest.h>

#include "front_end_fixture.h"
#include "ostrel/forms/model.h"

using namespace ostrel::forms;
using ostreltest::DriveCVariable;
using scripted::ScriptedBackend;
using testsupport::readFile;

namespace {

// A form with a box, a label, a frame and two buttons; the second button fails the way a
// handler meets an error it does not recover from.
class SampleForm : public Form {
 public:
  // The constructor fills in the form's design. Box and Caption name Frame1 as their container.
  // The tab indices run Frame1 0, Caption 1, Ok 2, Box 3, Fail 4. The Ok handler captures this, so
  // it updates the clicks of this very object.
  explicit SampleForm(Runtime& runtime) : Form(runtime) {
    FormModel& form = design();
    form.name = "Sample";
    form.caption = "Sample";
    form.controls = {
        frame("Frame1", "Group", Bounds{0, 0, 3000, 3000}, 0),
        textBox("Box", Bounds{120, 240, 1000, 375}, 3, "Frame1"),
        label("Caption", "Label", Bounds{120, 700, 1000, 375}, 1, "Frame1"),
        button("Ok", "Ok", Bounds{0, 3100, 1000, 375}, 2, [this] { ++clicks; }),
        button("Fail", "Fail", Bounds{0, 3600, 1000, 375}, 4, [] { throw RuntimeError("Overflow"); }),
    };
  }
  using Form::setText;
  using Form::text;
  // This counts the runs of Ok's handler. The last-error test relies on it staying 0 once the
  // program has ended.
  int clicks = 0;
};

// Members are built in declaration order. So sandbox must precede drive, which is made from
// sandbox.driveC(), and backend must precede runtime, which is handed it.
class Runtimes : public ::testing::Test {
 protected:
  Runtimes() : drive(sandbox.driveC()), runtime(backend) {}
  testsupport::EngineRun sandbox;
  DriveCVariable drive;
  ScriptedBackend backend;
  Runtime runtime;
};

}  // namespace

// instance returns the same object on every call. The first call creates the window in the
// backend, hidden, and registers the form under its design name.
TEST_F(Runtimes, AFormIsMadeOnceHiddenAndKeepsItsTextsWhileHidden) {
  SampleForm& first = runtime.instance<SampleForm>();
  EXPECT_EQ(&first, &runtime.instance<SampleForm>());
  EXPECT_TRUE(backend.created("Sample"));
  EXPECT_FALSE(backend.visible("Sample"));
  EXPECT_EQ(runtime.findForm("Sample"), &first);

  first.show();
  // Text typed through the backend is read back by the form after a hide and show. Clearing it
  // goes the other way, from the form to the backend. An unknown control name throws
  // std::out_of_range.
  backend.type("Sample", "Box", "typed");
  first.hide();
  first.show();
  EXPECT_EQ(first.text("Box"), "typed");
  first.setText("Box", "");
  EXPECT_EQ(backend.text("Sample", "Box"), "");
  EXPECT_THROW(first.text("Nothing"), std::out_of_range);
}

// Frame1 and Caption are left out of the focus order, so it is Ok, Box, Fail. Tab wraps round:
// three presses from Ok come back to Ok.
TEST_F(Runtimes, FocusFollowsTheTabIndexOfControlsThatTakeIt) {
  SampleForm& form = runtime.instance<SampleForm>();
  EXPECT_EQ(focusOrder(form.model()), (std::vector<std::string>{"Ok", "Box", "Fail"}));
  form.show();
  EXPECT_EQ(backend.focused("Sample"), "Ok");
  backend.pressTab("Sample");
  EXPECT_EQ(backend.focused("Sample"), "Box");
  backend.pressTab("Sample");
  backend.pressTab("Sample");
  EXPECT_EQ(backend.focused("Sample"), "Ok");
  // Only the first showing places the focus.
  backend.pressTab("Sample");
  // Focus was left on Box, and hiding and showing keeps it there instead of resetting to Ok.
  form.hide();
  form.show();
  EXPECT_EQ(backend.focused("Sample"), "Box");
}

// "c:" and "C:" both resolve into the sandbox's drive C. Each printLine appends CR LF, so an empty
// line gives just "\r\n". After close, freeFileNumber hands back the freed number.
TEST_F(Runtimes, FileNumbersWriteCrLfLinesIntoDriveC) {
  const int first = runtime.freeFileNumber();
  EXPECT_GE(first, 1);
  runtime.openForOutput(first, "c:\\first.txt");
  runtime.openForOutput(runtime.freeFileNumber(), "C:\\second.txt");
  EXPECT_NE(runtime.freeFileNumber(), first);
  runtime.printLine(first, "a b\tc");
  runtime.printLine(first, "");
  runtime.close(first);
  EXPECT_EQ(readFile(sandbox.driveC() / "first.txt"), "a b\tc\r\n\r\n");
  EXPECT_FALSE(runtime.isOpen(first));
  EXPECT_EQ(runtime.freeFileNumber(), first);

  // Closing a number with nothing open, or 0, raises no error. Printing to it afterwards throws
  // RuntimeError.
  runtime.close(first);  // nothing open under it: passes silently
  runtime.close(0);
  EXPECT_THROW(runtime.printLine(first, "lost"), RuntimeError);
}

// Opening truncates an existing file. The same file under another number throws FileError, even
// with a differently cased drive letter. An already used number throws RuntimeError.
TEST_F(Runtimes, OpeningForOutputEmptiesAndRefusesAFileOpenTwice) {
  testsupport::writeFile(sandbox.driveC() / "run.txt", "old content\r\n");
  runtime.openForOutput(1, "c:\\run.txt");
  EXPECT_EQ(readFile(sandbox.driveC() / "run.txt"), "");
  EXPECT_THROW(runtime.openForOutput(2, "C:\\run.txt"), FileError);
  EXPECT_THROW(runtime.openForOutput(1, "c:\\other.txt"), RuntimeError);
}

TEST_F(Runtimes, TheDriveCFolderIsCreatedAtTheFirstFileWrittenThere) {
  const std::filesystem::path fresh = sandbox.driveC() / "not" / "yet";
  // This second DriveCVariable points drive C two folders below the sandbox, where nothing exists
  // yet. closeAll then makes the written line readable.
  DriveCVariable freshDrive(fresh);
  runtime.openForOutput(1, "c:\\outinfo.txt");
  runtime.printLine(1, "x");
  runtime.closeAll();
  EXPECT_EQ(readFile(fresh / "outinfo.txt"), "x\r\n");
}

TEST_F(Runtimes, AFileThatCannotBeCreatedNamesThePathAndTheReason) {
  // A plain file stands where a folder must be created, so creating the file fails. The error's
  // path joins the program's path with the host path in parentheses.
  testsupport::writeFile(sandbox.driveC() / "blocked", "a file where drive C should be");
  DriveCVariable blocked(sandbox.driveC() / "blocked" / "drive");
  try {
    runtime.openForOutput(1, "c:\\outinfo.txt");
    FAIL() << "opened";
  } catch (const FileError& error) {
    EXPECT_EQ(error.path(), "c:\\outinfo.txt (" + (sandbox.driveC() / "blocked" / "drive" / "outinfo.txt").string() + ")");
    EXPECT_FALSE(error.reason().empty());
  }
  EXPECT_FALSE(runtime.isOpen(1));
}

TEST_F(Runtimes, FileDialogKeepsItsSettingsAndRaisesCancelOnlyWhenAsked) {
  // Only cancelError turns a cancel into DialogCancelled. Either way fileName keeps its last
  // answer. The backend records each dialog with the fileName it opened with: "" for the first,
  // "C:\\a.txt" for the third.
  FileDialog dialog(runtime);
  dialog.filter = "Text (*.txt)|*.txt";
  dialog.title = "Pick";
  backend.answerNextFileDialog("C:\\a.txt");
  dialog.showOpen();
  EXPECT_EQ(dialog.fileName, "C:\\a.txt");

  backend.cancelNextFileDialog();
  dialog.showSave();  // no cancel error asked for: returns, file name kept
  EXPECT_EQ(dialog.fileName, "C:\\a.txt");

  dialog.cancelError = true;
  backend.cancelNextFileDialog();
  EXPECT_THROW(dialog.showSave(), DialogCancelled);
  EXPECT_EQ(dialog.fileName, "C:\\a.txt");

  ASSERT_EQ(backend.fileDialogs().size(), 3u);
  EXPECT_EQ(backend.fileDialogs()[0].kind, DialogKind::Open);
  EXPECT_EQ(backend.fileDialogs()[0].fileName, "");
  EXPECT_EQ(backend.fileDialogs()[2].kind, DialogKind::Save);
  EXPECT_EQ(backend.fileDialogs()[2].fileName, "C:\\a.txt");
  EXPECT_EQ(backend.fileDialogs()[2].title, "Pick");
  EXPECT_EQ(backend.fileDialogs()[2].filter, "Text (*.txt)|*.txt");
}

// The handler's RuntimeError becomes a message box with its text and a quit request. Open files
// are closed with their lines written, and later clicks run no handler.
TEST_F(Runtimes, AnUnhandledRunTimeErrorIsShownThenEndsTheProgramWithFilesClosedAsWritten) {
  SampleForm& form = runtime.instance<SampleForm>();
  form.show();
  runtime.openForOutput(1, "c:\\outinfo.txt");
  runtime.printLine(1, "C:\\m.txt");
  backend.click("Sample", "Fail");
  EXPECT_EQ(backend.messageBoxes(), (std::vector<std::string>{"Overflow"}));
  EXPECT_TRUE(backend.quitRequested());
  EXPECT_TRUE(runtime.ended());
  EXPECT_FALSE(runtime.isOpen(1));
  EXPECT_EQ(readFile(sandbox.driveC() / "outinfo.txt"), "C:\\m.txt\r\n");
  backend.click("Sample", "Ok");  // the program has ended: no handler runs any more
  EXPECT_EQ(form.clicks, 0);
}

TEST_F(Runtimes, ProgramStartFailuresNameTheProgramAndTheReason) {
  // Without a starter, startProgram throws ProgramStartError. A failed start is still listed in
  // startedPrograms alongside the successful one.
  EXPECT_THROW(runtime.startProgram("cure.exe"), ProgramStartError);  // no starter set up
  runtime.setProgramStarter(backend.starter());
  runtime.startProgram("cure.exe");
  backend.failProgramStarts("not found");
  try {
    runtime.startProgram("kmeans.exe");
    FAIL() << "started";
  } catch (const ProgramStartError& error) {
    EXPECT_EQ(error.program(), "kmeans.exe");
    EXPECT_EQ(error.reason(), "not found");
  }
  EXPECT_EQ(backend.startedPrograms(), (std::vector<std::string>{"cure.exe", "kmeans.exe"}));
}

// The backend throws std::logic_error for a click on a hidden form, an unknown control or form,
// and typing into a button.
TEST_F(Runtimes, TheScriptedBackendRefusesStepsNoUserCouldTake) {
  runtime.instance<SampleForm>();
  EXPECT_THROW(backend.click("Sample", "Ok"), std::logic_error);  // not shown
  runtime.instance<SampleForm>().show();
  EXPECT_THROW(backend.click("Sample", "Missing"), std::logic_error);
  EXPECT_THROW(backend.type("Sample", "Ok", "x"), std::logic_error);
  EXPECT_THROW(backend.click("Other", "Ok"), std::logic_error);
}
