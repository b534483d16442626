/*
 * Tests the dialogs that split one wave file into pieces: by size or duration, at silences, and by
 * a list of track lengths, plus the small form that adds a track. Each test writes sources into a
 * temporary folder, drives the form's handlers with scripted file dialogs and answers, and checks
 * the pieces, labels, status text and messages that result. expectAskedBeforeReplacing is shared
 * by the three dividers: it runs a divide once answered No and once answered Yes, then checks the
 * folder and the prompts. ScriptedLengthForm stands in for the modal Add form, so the length
 * divider runs without a dialog loop.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTreeWidget>
#include <deque>
#include <functional>

#include "dialogs/Div_Length_Add.h"
#include "dialogs/Div_length.h"
#include "dialogs/div_tracks.h"
#include "dialogs/div_wavs.h"
#include "dialogs/wave_split.h"
#include "platform/activity.h"
#include "platform/paths.h"
#include "platform/qt/qt_prompts.h"
#include "tests/dialogs/wavetools/wave_fixture.h"
#include "tests/support/scripted_prompts.h"

namespace sv::test {
namespace {

// The final message each divider shows after writing its pieces.
const std::string kDone = "The operation has been performed successfully";

// Runs a divide twice over a folder that already holds a file of a piece's
// name: No must leave the folder exactly as it was, Yes must write every
// piece. Returns the question asked.
std::string expectAskedBeforeReplacing(const std::string& folder, const std::function<void()>& divide,
                                       const std::vector<std::string>& pieces) {
    // The No pass is judged against this snapshot, so any file written or removed before the
    // question counts as a failure.
    const auto before = snapshot(folder);
    scripted().log.clear();
    scripted().answer(mrNo);
    divide();
    EXPECT_EQ(snapshot(folder), before);
    // The queued No must have been used up, which proves a question was actually shown.
    EXPECT_TRUE(scripted().answers.empty());
    // If no question was asked there is nothing to return, and the caller's comparison with the
    // expected text then fails.
    if (scripted().log.empty()) return {};
    const PromptRecord asked = scripted().log.back();
    EXPECT_EQ(asked.buttons, Buttons::YesNo);
    // The replace question must be the only prompt, because a No ends the divide silently.
    EXPECT_EQ(scripted().log.size(), 1u) << "No answered, yet more was said";

    scripted().log.clear();
    scripted().answer(mrYes);
    divide();
    // On Yes the same question comes again, followed by the success message and nothing else.
    EXPECT_EQ(scripted().messages(), (std::vector<std::string>{asked.text, kDone}));
    for (const std::string& p : pieces) {
        const Bytes b = readAll(folder + p);
        // Each listed piece must now be a full wave file: at least a header long, with 'R' at
        // offset 0 and 'W' at offset 8. The four-byte placeholders written by the tests fail this
        // check.
        EXPECT_TRUE(b.size() >= kWaveHeaderBytes && b[0] == 'R' && b[8] == 'W') << p << " not written";
    }
    EXPECT_EQ(activity(), Activity::Idle);
    return asked.text;
}

// --- Tdiv_wavs ------------------------------------------------------------

TEST(DivWavsForm, StartsWithKilobytesFromTheList) {
    // Defaults: unit index 0 means kilobytes, picked from a six-entry combo; the spin edit already
    // holds 500 but stays hidden.
    Tdiv_wavs f;
    EXPECT_EQ(f.windowTitle(), "Divide File in Multiple Files");
    EXPECT_EQ(f.rg1ItemIndex(), 0);
    EXPECT_EQ(f.Label4->text(), "Kbytes");
    EXPECT_EQ(f.ComboBox1->currentText(), "500");
    EXPECT_EQ(f.ComboBox1->count(), 6);
    EXPECT_TRUE(f.SpinEdit1->isHidden());
    EXPECT_EQ(f.SpinEdit1->value(), 500);
    EXPECT_EQ(f.Label5->text(), "0/0");
    EXPECT_EQ(f.OpenDialog1.filter, "PCM Waveforms (*.wav)|*.wav");
}

TEST(DivWavsForm, ChoosingAUnitShowsItsControlsAndDefault) {
    Tdiv_wavs f;
    const struct {
        int index;
        const char* caption;
        int value;
    } units[] = {{1, "Minutes", 2}, {2, "Seconds", 120}, {3, "Milliseconds", 120000}};
    for (const auto& u : units) {
        f.setRg1ItemIndex(u.index);
        f.rg1Click();
        EXPECT_EQ(f.Label4->text(), u.caption);
        EXPECT_TRUE(f.Custom->isHidden());
        EXPECT_TRUE(f.ComboBox1->isHidden());
        EXPECT_FALSE(f.SpinEdit1->isHidden());
        EXPECT_EQ(f.SpinEdit1->value(), u.value);
    }
    // Back on kilobytes, the combo and the Custom box return.
    f.setRg1ItemIndex(0);
    f.rg1Click();
    EXPECT_EQ(f.Label4->text(), "KBytes");
    EXPECT_FALSE(f.Custom->isHidden());
    EXPECT_FALSE(f.ComboBox1->isHidden());
    EXPECT_TRUE(f.SpinEdit1->isHidden());

    // Custom swaps the combo for the spin edit, and unchecking it swaps them back.
    f.Custom->setChecked(true);
    f.CustomClick();
    EXPECT_TRUE(f.ComboBox1->isHidden());
    EXPECT_FALSE(f.SpinEdit1->isHidden());
    f.Custom->setChecked(false);
    f.CustomClick();
    EXPECT_FALSE(f.ComboBox1->isHidden());
    EXPECT_TRUE(f.SpinEdit1->isHidden());
}

TEST(DivWavsForm, DividesWithACustomSizeAndShowsTheCount) {
    TempExeDir dir;
    // 8 kHz, 8-bit stereo is 2 bytes a frame, so 5000 frames give 10000 data bytes.
    const SampleFormat fmt = SampleFormat::pcm(8000, 8, 2);
    writeWave(dir.file("a.wav"), fmt, loudData(fmt, 5000));
    Tdiv_wavs f;
    scripted().answerFile(dir.file("a.wav"));
    f.SpeedButton1Click();
    EXPECT_EQ(ss(f.Edit1->text()), dir.file("a.wav"));
    f.Custom->setChecked(true);
    f.CustomClick();
    f.SpinEdit1->setValue(1);
    f.Button1Click();
    // The label shows pieces written over pieces planned; eleven are expected, the last named
    // a~11.wav.
    EXPECT_EQ(f.Label5->text(), "11/11");
    EXPECT_EQ(scripted().messages(), std::vector<std::string>{kDone});
    EXPECT_TRUE(fileExists(dir.file("a~11.wav")));
    EXPECT_EQ(activity(), Activity::Idle);
}

TEST(DivWavsForm, AMissingFileIsReportedAndTheProgramIsNotLeftBusy) {
    Tdiv_wavs f;
    // No browsing here: the path is typed straight into the edit.
    f.Edit1->setText("/nonexistent/x.wav");
    f.Button1Click();
    EXPECT_EQ(scripted().messages(), std::vector<std::string>{"The file does not exist."});
    EXPECT_EQ(activity(), Activity::Idle);
}

TEST(DivWavsForm, AWriteErrorUsesTheErrorBox) {
    TempExeDir dir;
    std::filesystem::create_directory(dir.file("out~1.wav"));  // the first piece's name is a folder
    const SampleFormat fmt = SampleFormat::pcm(8000, 8, 1);
    writeWave(dir.file("out.wav"), fmt, loudData(fmt, 3000));
    Tdiv_wavs f;
    f.Edit1->setText(qs(dir.file("out.wav")));
    // Custom is checked without CustomClick, yet the divide still uses the spin value of 1, since
    // the first piece is attempted rather than refused as too short.
    f.Custom->setChecked(true);
    f.SpinEdit1->setValue(1);
    f.Button1Click();
    // Only the error box is shown, titled with the application title and its text starting with
    // I/O error; no success message follows.
    ASSERT_EQ(scripted().log.size(), 1u);
    EXPECT_EQ(scripted().log[0].caption, applicationTitle());
    EXPECT_EQ(scripted().log[0].text.rfind("I/O error", 0), 0u) << scripted().log[0].text;
    EXPECT_EQ(activity(), Activity::Idle);
}

TEST(DivWavsForm, AsksOnceBeforeReplacingAFileOfAPiecesName) {
    TempExeDir dir;
    // 1000 Hz, 8-bit mono is 1000 bytes a second, so 2500 frames last 2.5 s; one-second pieces
    // give three, the last half a second long.
    const SampleFormat fmt = SampleFormat::pcm(1000, 8, 1);
    writeWave(dir.file("my.song.wav"), fmt, loudData(fmt, 2500));
    // A placeholder holds a piece's name. Names are cut at the first dot, so my.song.wav gives
    // my~1.wav, my~2.wav and my~3.wav.
    writeAll(dir.file("my~2.wav"), Bytes{'m', 'i', 'n', 'e'});
    Tdiv_wavs f;
    f.Edit1->setText(qs(dir.file("my.song.wav")));
    // Index 2 selects seconds.
    f.setRg1ItemIndex(2);
    f.rg1Click();
    f.SpinEdit1->setValue(1);
    const std::string asked =
        expectAskedBeforeReplacing(dir.path(), [&] { f.Button1Click(); }, {"my~1.wav", "my~2.wav", "my~3.wav"});
    EXPECT_EQ(asked, "The file my~2.wav already exists in the folder " + dir.path() +
                         ".\n\nDo you want to replace it?");
    // After the helper's Yes pass, log[0] is the replace question, titled with the dialog's
    // caption.
    EXPECT_EQ(scripted().log[0].caption, "Divide File in Multiple Files");
    EXPECT_EQ(f.Label5->text(), "3/3");
}

// Another source cut before the same dot has the same piece names: the
// question lists the first few and counts the rest.
TEST(DivWavsForm, ThePiecesOfAnotherSourceAreNamedAndCounted) {
    TempExeDir dir;
    const SampleFormat fmt = SampleFormat::pcm(1000, 8, 1);
    // Both sources last 6.5 s, so each gives seven one-second pieces; their data differs so the
    // two can be told apart.
    writeWave(dir.file("my.song.wav"), fmt, loudData(fmt, 6500));
    writeWave(dir.file("my.other.wav"), fmt, loudData(fmt, 6500, 2));
    // Splitting my.song.wav first leaves my~1.wav to my~7.wav in the folder, the same names the
    // second source will write.
    splitBySize(dir.file("my.song.wav"), PieceUnit::Seconds, 1);
    Tdiv_wavs f;
    f.Edit1->setText(qs(dir.file("my.other.wav")));
    f.setRg1ItemIndex(2);
    f.rg1Click();
    f.SpinEdit1->setValue(1);
    // No piece list is passed; the data comparison below checks the replacement instead.
    const std::string asked = expectAskedBeforeReplacing(dir.path(), [&] { f.Button1Click(); }, {});
    EXPECT_EQ(asked, "7 of the files to be written already exist in the folder " + dir.path() +
                         ":\n\nmy~1.wav\nmy~2.wav\nmy~3.wav\nmy~4.wav\nmy~5.wav\nand 2 more\n\n"
                         "Do you want to replace them?");
    const Bytes other = loudData(fmt, 6500, 2);
    // After Yes, the seventh piece holds the other source's last 500 bytes, from offset 6000 on,
    // so the old pieces were replaced.
    EXPECT_EQ(dataOf(readAll(dir.file("my~7.wav"))), Bytes(other.begin() + 6000, other.end()));
}

TEST(DivWavsForm, TheListSizeIsKilobytes) {
    TempExeDir dir;
    const SampleFormat fmt = SampleFormat::pcm(8000, 8, 1);
    writeWave(dir.file("d.wav"), fmt, loudData(fmt, 3000));
    Tdiv_wavs f;
    f.Edit1->setText(qs(dir.file("d.wav")));
    f.Button1Click();  // 500 KB of 3000 bytes
    EXPECT_EQ(scripted().messages(), std::vector<std::string>{
                                         "The selected file is shorter than the Max file size\nNo division has been made."});
}

// --- Tdiv_tracksfrm -------------------------------------------------------

TEST(DivTracksForm, SliderLabelsAndTheOneSecondMinimum) {
    // Defaults shown by the labels: a threshold of 10% and a silence length of 2 seconds.
    Tdiv_tracksfrm f;
    EXPECT_EQ(f.Label4->text(), "10%");
    EXPECT_EQ(f.Label7->text(), "2\"");
    f.TrackBar1->setValue(35);
    EXPECT_EQ(f.Label4->text(), "35%");
    f.TrackBar2->setValue(7);
    EXPECT_EQ(f.Label7->text(), "7\"");
    EXPECT_TRUE(scripted().log.empty());
    // Zero is pushed back to one second with a message; values of one or more change only the
    // label.
    f.TrackBar2->setValue(0);
    EXPECT_EQ(f.TrackBar2->value(), 1);
    EXPECT_EQ(f.Label7->text(), "1\"");
    EXPECT_EQ(scripted().messages(), std::vector<std::string>{"Silence Length must be >= 1\""});
}

TEST(DivTracksForm, DividesAtSilencesAndCountsTheTracks) {
    TempExeDir dir;
    // 20 Hz, 16-bit mono is 40 bytes a second: 30 loud frames last 1.5 s and 50 quiet frames 2.5
    // s, longer than the 2-second default, so two tracks result.
    const SampleFormat fmt = SampleFormat::pcm(20, 16, 1);
    writeWave(dir.file("b.wav"), fmt, loudData(fmt, 30) + quietData(fmt, 50) + loudData(fmt, 30));
    Tdiv_tracksfrm f;
    f.Edit1->setText(qs(dir.file("b.wav")));
    f.button1Click();
    EXPECT_EQ(f.StatusBar1->currentMessage(), "Tracks Generated = 2");
    EXPECT_EQ(scripted().messages(), std::vector<std::string>{kDone});
    // Tracks are named after the source plus ~TrackN.
    EXPECT_TRUE(fileExists(dir.file("b~Track2.wav")));
    EXPECT_FALSE(fileExists(dir.file("b~Track3.wav")));
}

TEST(DivTracksForm, AsksOnceBeforeReplacingAFileOfATracksName) {
    TempExeDir dir;
    const SampleFormat fmt = SampleFormat::pcm(20, 16, 1);
    writeWave(dir.file("b.wav"), fmt, loudData(fmt, 30) + quietData(fmt, 50) + loudData(fmt, 30));
    // The placeholder takes the second track's name.
    writeAll(dir.file("b~Track2.wav"), Bytes{'m', 'i', 'n', 'e'});
    Tdiv_tracksfrm f;
    f.Edit1->setText(qs(dir.file("b.wav")));
    const std::string asked =
        expectAskedBeforeReplacing(dir.path(), [&] { f.button1Click(); }, {"b~Track1.wav", "b~Track2.wav"});
    EXPECT_EQ(asked, "The file b~Track2.wav already exists in the folder " + dir.path() +
                         ".\n\nDo you want to replace it?");
    EXPECT_EQ(scripted().log[0].caption, "Divide File in Tracks by Silences");
    // The status still reports both tracks after the Yes pass.
    EXPECT_EQ(f.StatusBar1->currentMessage(), "Tracks Generated = 2");
}

// --- TDiv_Length_frm ------------------------------------------------------

// Answers each showing of the Add form from a script instead of a modal loop.
struct AddAnswer {
    // Whether the Add form is closed with OK.
    bool ok;
    const char* title;   // nullptr: leave as it is
    int seconds;         // -1000: leave as it is
};

// Overrides the hook that shows the Add form, so each showing takes the next scripted answer
// instead of running modally.
class ScriptedLengthForm : public TDiv_Length_frm {
public:
    std::deque<AddAnswer> answers;
    std::vector<int> shownWith;   // the spin value at each showing
protected:
    // Records the spin value the form was shown with, applies the scripted title and seconds, and
    // returns the scripted OK. Running out of answers fails the test and reports a cancel.
    bool showAddForm(TDiv_Length_Add_frm& form) override {
        shownWith.push_back(form.SpinEdit1->value());
        if (answers.empty()) {
            ADD_FAILURE() << "Add form shown once too often";
            return false;
        }
        const AddAnswer a = answers.front();
        answers.pop_front();
        if (a.title) form.TrackNameEdit->setText(a.title);
        if (a.seconds != -1000) form.SpinEdit1->setValue(a.seconds);
        return a.ok;
    }
};

// Every test starts with c.wav loaded through the browse button.
class DivLengthForm : public ::testing::Test {
protected:
    TempExeDir dir;
    ScriptedLengthForm f;
    void SetUp() override {
        // 100 Hz, 16-bit mono is 200 bytes a second, so 700 bytes last 3.5 s.
        const SampleFormat fmt = SampleFormat::pcm(100, 16, 1);
        writeWave(dir.file("c.wav"), fmt, loudData(fmt, 350));  // 700 bytes, 3 s
        scripted().answerFile(dir.file("c.wav"));
        f.SpeedButton1Click();
    }
};

TEST_F(DivLengthForm, BrowseReadsTheLength) {
    // The length is kept in whole seconds, cut down from 3.5 to 3.
    EXPECT_EQ(f.MaxSeconds, 3);
    EXPECT_EQ(f.StatusBar1->currentMessage(), "700 Bytes. - 3 Seconds.");
    EXPECT_EQ(f.list->headerItem()->text(0), "Track Title");
    EXPECT_EQ(f.list->headerItem()->text(1), "Track Length (secs).");
}

TEST_F(DivLengthForm, AddOffersWhatStillFitsOnce) {
    // The first showing starts at 0; 2 s is accepted, leaving 1 of the 3 seconds.
    f.answers = {{true, "One", 2}};
    f.SpeedButton3Click();
    // 5 s would exceed the 1 s left, so the message is shown and the form comes again set to 1,
    // which is accepted as it stands.
    f.answers = {{true, "Two", 5}, {true, nullptr, -1000}};
    f.SpeedButton3Click();
    EXPECT_EQ(f.shownWith, (std::vector<int>{0, 0, 1}));
    ASSERT_EQ(f.list->topLevelItemCount(), 2);
    EXPECT_EQ(f.list->topLevelItem(1)->text(0), "Two");
    EXPECT_EQ(f.list->topLevelItem(1)->text(1), "1");
    EXPECT_EQ(scripted().messages(),
              std::vector<std::string>{
                  "The sum of all track lengths exceed maximum file length. Please select a smaller length."});
}

TEST_F(DivLengthForm, AZeroLengthAsksAgainAndClosingTheFormAddsNothing) {
    // A zero length is refused with a message and the form is shown again at 3, the whole length
    // still free, which is accepted.
    f.answers = {{true, "Zero", 0}, {true, nullptr, -1000}};
    f.SpeedButton3Click();
    EXPECT_EQ(f.shownWith, (std::vector<int>{0, 3}));
    EXPECT_EQ(scripted().messages(), std::vector<std::string>{"Please select Track Length"});
    ASSERT_EQ(f.list->topLevelItemCount(), 1);
    EXPECT_EQ(f.list->topLevelItem(0)->text(1), "3");
    // Closing the form without OK adds nothing.
    f.answers = {{false, "Gone", 1}};
    f.SpeedButton3Click();
    EXPECT_EQ(f.list->topLevelItemCount(), 1);
}

TEST_F(DivLengthForm, DeleteNeedsASelection) {
    f.answers = {{true, "One", 1}};
    f.SpeedButton3Click();
    // With no row selected, delete only asks for one.
    f.SpeedButton4Click();
    EXPECT_EQ(scripted().messages(), std::vector<std::string>{"Please select a Track to delete"});
    EXPECT_EQ(f.list->topLevelItemCount(), 1);
    f.list->topLevelItem(0)->setSelected(true);
    f.SpeedButton4Click();
    EXPECT_EQ(f.list->topLevelItemCount(), 0);
}

TEST_F(DivLengthForm, DivideWritesTheTracksAndTheRemainder) {
    // An empty list is refused before anything is written.
    f.button1Click();
    EXPECT_EQ(scripted().messages(), std::vector<std::string>{"Please add a track to the list."});
    f.answers = {{true, "Intro", 1}};
    f.SpeedButton3Click();
    f.button1Click();
    EXPECT_EQ(scripted().messages().back(), kDone);
    EXPECT_EQ(f.StatusBar1->currentMessage(), "Tracks Generated = 2");
    // The 1 s track holds 200 data bytes; the unlisted rest, 500 bytes, goes into a second,
    // untitled track.
    EXPECT_EQ(u32At(readAll(dir.file("c - Track 1 - Intro.wav")), 40), 200u);
    EXPECT_EQ(u32At(readAll(dir.file("c - Track 2 - .wav")), 40), 500u);
}

TEST_F(DivLengthForm, AsksOnceBeforeReplacingAFileOfATracksName) {
    f.answers = {{true, "Intro", 1}};
    f.SpeedButton3Click();
    // A placeholder takes the remainder track's name.
    writeAll(dir.file("c - Track 2 - .wav"), Bytes{'m', 'i', 'n', 'e'});
    // A link that leads nowhere stands there too: the track would be
    // written through it.
    std::filesystem::create_symlink("gone.wav", dir.file("c - Track 1 - Intro.wav"));
    const std::string asked = expectAskedBeforeReplacing(dir.path(), [&] { f.button1Click(); },
                                                         {"c - Track 1 - Intro.wav", "c - Track 2 - .wav"});
    // Both names count, the link included, so the plural form of the question lists them both.
    EXPECT_EQ(asked, "2 of the files to be written already exist in the folder " + dir.path() +
                         ":\n\nc - Track 1 - Intro.wav\nc - Track 2 - .wav\n\nDo you want to replace them?");
    EXPECT_EQ(scripted().log[0].caption, "Divide File in Tracks by Length");
}

TEST_F(DivLengthForm, AListForALongerFileIsRefusedWhole) {
    // A 3 s track exactly fills the 3 s file.
    f.answers = {{true, "A", 3}};
    f.SpeedButton3Click();
    const SampleFormat fmt = SampleFormat::pcm(100, 16, 1);
    writeWave(dir.file("short.wav"), fmt, loudData(fmt, 150));
    scripted().answerFile(dir.file("short.wav"));
    // Loading a 1.5 s file (300 bytes) keeps the list, whose 3 s now exceeds the new file's
    // length.
    f.SpeedButton1Click();
    const auto before = snapshot(dir.path());
    f.button1Click();
    EXPECT_EQ(scripted().messages().back(),
              "The sum of all track lengths exceed maximum file length. Please select a smaller length.");
    // The whole divide is refused and no track is written.
    EXPECT_EQ(snapshot(dir.path()), before);
}

TEST(DivLengthAddForm, OkIsTheDefaultButton) {
    TDiv_Length_Add_frm f;
    EXPECT_EQ(f.windowTitle(), "Add");
    // OK is the default button and the spin starts at 0; clicking OK accepts the form.
    EXPECT_TRUE(f.Button1->isDefault());
    EXPECT_EQ(f.SpinEdit1->value(), 0);
    f.Button1Click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
}

} // namespace
} // namespace sv::test
