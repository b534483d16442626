/*
 * Drives the concatenate dialog through its button handlers, with file dialogs and prompts
 * answered from a script. It checks the list the form keeps, the bytes it writes into a temporary
 * folder, the callback it uses to open the result and the dialog result it ends with. Each test
 * queues its answers on scripted() before the click that uses them. Folder snapshots taken before
 * a run show that refusals and cancellations write nothing.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QListWidget>
#include <QStatusBar>

#include "dialogs/concatenate.h"
#include "platform/activity.h"
#include "platform/paths.h"
#include "platform/qt/qt_prompts.h"
#include "tests/dialogs/wavetools/wave_fixture.h"
#include "tests/support/scripted_prompts.h"

namespace sv::test {
namespace {

// The exact question asked for each non-PCM source; as its text says, that file is left out of the
// result.
const std::string kNotPcmQuestion =
    "This function works only with PCM wav files (.wav). This file won't be concatenated. Do you want to continue "
    "with next file?";

// Each test gets its own temporary folder and a fresh form. The form's open callback records every
// path it is handed in opened, so a test can tell whether the result was opened.
class ConcatenateForm : public ::testing::Test {
protected:
    TempExeDir dir;
    // Declared before f, so the vector exists before the form whose lambda writes to it.
    std::vector<std::string> opened;
    Tconcatenatefrm f{nullptr, [this](const std::string& n) { opened.push_back(n); }};
    // 44.1 kHz, 16-bit stereo, so each frame is 4 bytes.
    SampleFormat fmt = SampleFormat::pcm(44100, 16, 2);

    // Writes two sources in the same format, 250 and 500 frames long (1000 and 2000 data bytes),
    // and lists them in that order.
    void twoFiles() {
        writeWave(dir.file("a.wav"), fmt, loudData(fmt, 250));
        writeWave(dir.file("b.wav"), fmt, loudData(fmt, 500, 4));
        f.addFiles({dir.file("a.wav"), dir.file("b.wav")});
    }
    std::vector<std::string> entries() const { return f.files(); }
};

TEST_F(ConcatenateForm, DialogsAreSetUpAsTheUserKnowsThem) {
    EXPECT_EQ(f.windowTitle(), "Concatenate Multiple Files");
    EXPECT_EQ(f.od1.title, "Concatenate Multiple Files");
    EXPECT_EQ(f.od1.filter, "PCM WaveForms (*.wav)|*.wav");
    EXPECT_TRUE(f.od1.multiSelect);
    EXPECT_EQ(f.sd1.title, "Target File Name");
    EXPECT_EQ(f.sd1.fileName, "concatenated.wav");
}

TEST_F(ConcatenateForm, OnlyWavFilesAreAdded) {
    // The extension check ignores case, so THREE.WAV is kept; the rejected mp3 is named in a
    // single message.
    f.addFiles({"/m/one.wav", "/m/two.mp3", "/m/THREE.WAV"});
    EXPECT_EQ(entries(), (std::vector<std::string>{"/m/one.wav", "/m/THREE.WAV"}));
    EXPECT_EQ(scripted().messages(),
              std::vector<std::string>{"I am sorry, but only .wav files are accepted:\n/m/two.mp3"});
    // The browse button takes its path from the scripted file dialog and appends it to the end of
    // the list.
    scripted().answerFile("/m/four.wav");
    f.SpeedButton1Click();
    EXPECT_EQ(entries().back(), "/m/four.wav");
}

TEST_F(ConcatenateForm, MovingAndDeletingAtTheEdgesOnlyBeeps) {
    f.addFiles({"/m/1.wav", "/m/2.wav", "/m/3.wav"});
    const auto before = entries();
    // Deleting with no row selected, moving the first row up and moving the last row down must
    // change nothing and raise no prompt.
    f.SpeedButton2Click();  // nothing selected
    f.lb->setCurrentRow(0);
    f.SpeedButton3Click();  // first one up
    f.lb->setCurrentRow(2);
    f.SpeedButton4Click();  // last one down
    EXPECT_EQ(entries(), before);
    EXPECT_TRUE(scripted().log.empty());

    f.lb->setCurrentRow(0);
    f.SpeedButton4Click();
    EXPECT_EQ(entries(), (std::vector<std::string>{"/m/2.wav", "/m/1.wav", "/m/3.wav"}));
    // The selection follows the moved entry, so a second move acts on the same file.
    EXPECT_EQ(f.lb->currentRow(), 1);
    f.lb->setCurrentRow(2);
    f.SpeedButton3Click();
    EXPECT_EQ(entries(), (std::vector<std::string>{"/m/2.wav", "/m/3.wav", "/m/1.wav"}));
    // Deletes the current row.
    f.SpeedButton2Click();
    EXPECT_EQ(entries().size(), 2u);
    // Clears the whole list.
    f.SpeedButton5Click();
    EXPECT_TRUE(entries().empty());
}

TEST_F(ConcatenateForm, JoinsOpensTheResultAndCloses) {
    twoFiles();
    f.ObriraSV->setChecked(true);
    scripted().answerFile(dir.file("joined.wav"));
    // The target comes from the scripted save dialog; with the box checked, the written file is
    // passed to the open callback.
    f.Button1Click();
    const Bytes out = readAll(dir.file("joined.wav"));
    // 1000 + 2000 data bytes plus the 44-byte header; the data chunk size sits at offset 40 of
    // that header.
    ASSERT_EQ(out.size(), 3044u);
    EXPECT_EQ(u32At(out, 40), 3000u);
    // The status bar shows files done over files listed.
    EXPECT_EQ(f.sb1->currentMessage(), "2/2");
    EXPECT_EQ(opened, std::vector<std::string>{dir.file("joined.wav")});
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(activity(), Activity::Idle);
}

TEST_F(ConcatenateForm, WithoutTheBoxTheResultIsNotOpened) {
    twoFiles();
    scripted().answerFile(dir.file("joined.wav"));
    f.Button1Click();
    EXPECT_TRUE(fileExists(dir.file("joined.wav")));
    EXPECT_TRUE(opened.empty());
}

TEST_F(ConcatenateForm, AnEmptyListOnlyBeepsAndACancelledTargetCloses) {
    // With no files listed, the click neither shows the save dialog nor asks anything.
    f.Button1Click();
    EXPECT_TRUE(scripted().log.empty());
    twoFiles();
    const auto before = snapshot(dir.path());
    // An empty answer stands for a cancelled save dialog: the form closes Rejected without
    // touching the folder.
    scripted().answerFile("");
    f.Button1Click();
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_EQ(snapshot(dir.path()), before);
}

TEST_F(ConcatenateForm, AnExistingTargetIsReplacedOnlyOnYes) {
    twoFiles();
    writeAll(dir.file("t.wav"), Bytes(10, 7));
    scripted().answerFile(dir.file("t.wav"));
    // log[0] is the save dialog and log[1] the replace question, answered No here.
    scripted().answer(mrNo);
    f.Button1Click();
    EXPECT_EQ(readAll(dir.file("t.wav")), Bytes(10, 7));
    ASSERT_EQ(scripted().log.size(), 2u);
    EXPECT_EQ(scripted().log[1].caption, "Concatenate Files");
    EXPECT_EQ(scripted().log[1].text, "The target file " + dir.file("t.wav") + " already exists. Do you wish to continue?");

    scripted().answerFile(dir.file("t.wav"));
    scripted().answer(mrYes);
    f.Button1Click();
    EXPECT_EQ(readAll(dir.file("t.wav")).size(), 3044u);
}

TEST_F(ConcatenateForm, RefusalsLeaveTheFolderUnchanged) {
    twoFiles();
    // Same sample size and channel count as a and b but 22050 Hz, so its format differs from the
    // first file's.
    writeWave(dir.file("c.wav"), SampleFormat::pcm(22050, 16, 2), Bytes(40, 0));
    f.addFiles({dir.file("c.wav")});
    auto before = snapshot(dir.path());
    scripted().answerFile(dir.file("t.wav"));
    f.Button1Click();
    EXPECT_EQ(scripted().messages().back(),
              "Format of filec.wav is different than the format of the first file (a.wav). Process can not "
              "continue. Please use Sonvela to resample all files to the same format.");
    EXPECT_EQ(snapshot(dir.path()), before);

    scripted().answerFile(dir.file("b.wav"));  // a source as the target: refused before the question
    f.Button1Click();
    EXPECT_EQ(scripted().messages().back(),
              "The target file is one of the files to concatenate. Please choose another target file name.");
    EXPECT_EQ(snapshot(dir.path()), before);
    // Activity is back to idle after refusals too.
    EXPECT_EQ(activity(), Activity::Idle);
}

TEST_F(ConcatenateForm, NonPcmFilesAreAskedAboutOneByOneAndNothingIsWritten) {
    SampleFormat mulaw = fmt;
    mulaw.wFormatTag = kFormatMuLaw;
    writeWave(dir.file("x.wav"), mulaw, Bytes(40, 1));
    writeWave(dir.file("y.wav"), mulaw, Bytes(40, 1));
    f.addFiles({dir.file("x.wav"), dir.file("y.wav")});
    const auto before = snapshot(dir.path());
    scripted().answerFile(dir.file("t.wav"));
    // Yes to the first non-PCM question, No to the second: the run stops and no target is written.
    scripted().answer(mrYes);
    scripted().answer(mrNo);
    f.Button1Click();
    EXPECT_EQ(scripted().messages(), (std::vector<std::string>{kNotPcmQuestion, kNotPcmQuestion}));
    EXPECT_EQ(snapshot(dir.path()), before);

    scripted().answerFile(dir.file("t.wav"));
    // Yes to both: every source is skipped and still nothing is written, yet the form closes
    // Accepted.
    scripted().answer(mrYes);
    scripted().answer(mrYes);
    f.Button1Click();
    EXPECT_EQ(snapshot(dir.path()), before);
    EXPECT_EQ(f.result(), QDialog::Accepted);
}

} // namespace
} // namespace sv::test
