// New, Save, Save As by file type, Close and Close All.
#include "tests/mainwindow/files/file_fixture.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "dialogs/CombineChannels.h"
#include "mainwindow/SonvelaMain_edit.h"
#include "tests/support/modal.h"

using namespace sv;
using namespace sv::test;

namespace {
// Builds the exact overwrite question the save commands show, so a test can compare the last
// prompt's text with it; the name passed in must be the full path actually written, folder
// included, or the comparison fails.
std::string replaceQuestion(const std::string& name) {
    return "The file " + name + " already exists. Do you want to replace it?";
}

// The editor started from a folder of the user's, as a desktop menu
// starts it in the home folder.
class WorkingFolder {
public:
    // Records the current folder before switching to the given one, so the destructor can put it
    // back; the working folder is process-wide, and without the restore it would stay changed
    // after the test.
    explicit WorkingFolder(const QString& path) : before_(QDir::currentPath()) { QDir::setCurrent(path); }
    ~WorkingFolder() { QDir::setCurrent(before_); }
private:
    // The folder that was current when the object was made, restored on destruction.
    QString before_;
};
}

TEST_F(FileCommandsTest, NewSoundIsEmptyNumberedAndShown) {
    start();
    // Each New raises NewSoundCount by one and the count names the window, so the second call
    // gives a window captioned New2.wav.
    main->New2Click();
    main->New2Click();
    ASSERT_EQ(main->childCount(), 2);
    // Index 1 is taken as the window made by the second New, so the test relies on soundWindows()
    // listing windows in the order they were made.
    TSoundfrm* w = main->soundWindows()[1];
    EXPECT_EQ(w->caption(), "New2.wav");
    EXPECT_EQ(w->FrameCount(), 0);
    EXPECT_TRUE(w->IsNew);
    EXPECT_EQ(main->NewSoundCount, 2);
    EXPECT_TRUE(main->SpeedButton16->isEnabled());
}

TEST_F(FileCommandsTest, SaveAsWritesTheForcedNameAndShiftsTheList) {
    const std::string a = wav("a.wav", 300, 16, 2);
    start();
    TSoundfrm* w = open(a);
    ASSERT_TRUE(w);
    w->Modified = true;
    // The answer has no extension; the PCM row adds ".wav", so the file written is copy.wav.
    scripted().answerFile(dir.file("copy"));
    main->SaveAs2Click();
    const PromptRecord& dlg = scripted().log.back();
    EXPECT_EQ(dlg.caption, "Save Waveform");
    // Ten description|pattern pairs; the row numbers chosen in other tests count from 1 in this
    // order, so 9 is Raw Data and 10 is All files.
    EXPECT_EQ(dlg.request.filter,
              "PCM Waveforms (*.wav)|*.wav|u-LAW Waveforms (*.wav)|*.wav|a-LAW Waveforms(*.wav)|*.wav|"
              "Semicolon Delimited Value (*.csv)|*.csv|Comma Delimited Value (*.csv)|*.csv|"
              "Text (Space Delimited) (*.prn)|*.prn|Text (Tab Delimited) (*.txt)|*.txt|"
              "Personalized Text File (*.txt)|*.txt|Raw Data (*.raw)|*.raw|All files (*.*)|*.*");
    // The window was only marked modified and its samples were never changed, so the copy must
    // equal the original byte for byte.
    EXPECT_EQ(readBytes(dir.file("copy.wav")), readBytes(a));
    EXPECT_EQ(w->FileName, dir.file("copy.wav"));
    EXPECT_FALSE(w->Modified);
    // Save As puts the new name first and shifts the earlier first entry down; the third slot is
    // still empty.
    EXPECT_EQ(recent(), (std::vector<std::string>{dir.file("copy.wav"), a, ""}));
}

TEST_F(FileCommandsTest, SaveAsOverAnExistingFileAsksFirst) {
    const std::string a = wav("a.wav", 300);
    const std::string b = wav("b.wav", 50);
    const auto before = readBytes(b);
    start();
    open(a);
    scripted().answerFile(b);
    // No to the replace question must leave b untouched and keep a first in the recent list.
    scripted().answer(mrNo);
    main->SaveAs2Click();
    EXPECT_EQ(scripted().log.back().caption, "Sonvela - Save");
    EXPECT_EQ(scripted().log.back().text, replaceQuestion(b));
    EXPECT_EQ(scripted().log.back().buttons, Buttons::YesNo);
    EXPECT_EQ(readBytes(b), before);
    EXPECT_EQ(main->RecentFile1, a);

    scripted().answerFile(b);
    scripted().answer(mrYes);
    main->SaveAs2Click();
    EXPECT_EQ(readBytes(b), readBytes(a));
    EXPECT_EQ(main->RecentFile1, b);
}

TEST_F(FileCommandsTest, ReplaceQuestionIsAboutTheNameActuallyWritten) {
    const std::string a = wav("a.wav", 300);
    const std::string target = wav("song.wav", 10);
    const auto before = readBytes(target);
    start();
    open(a);
    // "song.au" does not exist, but "song.wav" would be overwritten.
    scripted().answerFile(dir.file("song.au"));
    scripted().answer(mrNo);
    main->SaveAs2Click();
    // The question is asked after the extension is replaced, so it names song.wav, the file that
    // would really be overwritten.
    EXPECT_EQ(scripted().log.back().text, replaceQuestion(target));
    EXPECT_EQ(readBytes(target), before);
    // Answering No also writes nothing under the typed name.
    EXPECT_FALSE(fileExists(dir.file("song.au")));
}

TEST_F(FileCommandsTest, SaveAsRawWritesBareSamplesUnderRaw) {
    const std::string a = wav("a.wav", 300, 8, 1);
    start();
    open(a);
    FilterChoice& fc = chooseFilters();
    // Row 9 of the full list is Raw Data, so "bare.wav" is written as bare.raw.
    fc.filters.push_back(9);   // Raw Data
    scripted().answerFile(dir.file("bare.wav"));
    main->SaveAs2Click();
    const auto raw = readBytes(dir.file("bare.raw"));
    const auto wave = readBytes(a);
    // 300 frames of 8-bit mono give 300 bytes, and they must match the wave's samples after its
    // 44-byte header.
    ASSERT_EQ(raw.size(), 300u);
    EXPECT_TRUE(std::equal(raw.begin(), raw.end(), wave.begin() + 44));
    EXPECT_FALSE(fileExists(dir.file("bare.wav")));
    // A raw file goes into the recent list, unlike the text exports below.
    EXPECT_EQ(main->RecentFile1, dir.file("bare.raw"));
}

TEST_F(FileCommandsTest, RegisteredWritersAppearInTheirRowsAndGetTheirExtension) {
    const std::string a = wav("a.wav", 30);
    start();
    open(a);
    std::vector<std::string> written;
    main->saveAsWriters.clear();   // only the writers of this test
    // Writers are keyed by their row in the full list: 4 is the semicolon row and 8 the
    // personalized text row.
    main->saveAsWriters[4] = [&](TSoundfrm*, const std::string& n) {
        written.push_back("csv " + n);
        writeBytes(n, {'1'});
        return true;
    };
    main->saveAsWriters[8] = [&](TSoundfrm*, const std::string&) { return false; };   // its dialog cancelled
    FilterChoice& fc = chooseFilters();
    // One index is used per Save As, in order. They count rows of the shortened list checked
    // below, so 2 picks the semicolon writer and 3 the personalized one.
    fc.filters = {2, 3};
    scripted().answerFile(dir.file("table"));
    main->SaveAs2Click();
    // With only writers 4 and 8 registered, the other writer rows drop out of the list; PCM, Raw
    // Data and All files stay.
    EXPECT_EQ(scripted().log.back().request.filter,
              "PCM Waveforms (*.wav)|*.wav|Semicolon Delimited Value (*.csv)|*.csv|"
              "Personalized Text File (*.txt)|*.txt|Raw Data (*.raw)|*.raw|All files (*.*)|*.*");
    // The writer is handed the name with its row's extension already added.
    EXPECT_EQ(written, (std::vector<std::string>{"csv " + dir.file("table.csv")}));
    EXPECT_EQ(main->RecentFile1, a);   // text is not reopened: it is an export

    // A writer that does not write leaves the list alone.
    scripted().answerFile(dir.file("custom"));
    main->SaveAs2Click();
    EXPECT_EQ(main->RecentFile1, a);
}

TEST_F(FileCommandsTest, UnknownFilterRowSavesAsPcmWave) {
    const std::string a = wav("a.wav", 30);
    start();
    open(a);
    FilterChoice& fc = chooseFilters();
    // 42 matches no row, so the save falls back to a PCM wave and "any.bin" is written as any.wav.
    fc.filters.push_back(42);
    scripted().answerFile(dir.file("any.bin"));
    main->SaveAs2Click();
    EXPECT_EQ(readBytes(dir.file("any.wav")), readBytes(a));
}

TEST_F(FileCommandsTest, SaveAsWithNoWindowOrCancelledDoesNothing) {
    start();
    main->SaveAs2Click();   // no prompt expected
    open(wav("a.wav"));
    // An empty answer is a cancelled dialog, so the recent list stays as open left it.
    scripted().answerFile("");
    main->SaveAs2Click();
    EXPECT_EQ(main->RecentFile1, dir.file("a.wav"));
}

TEST_F(FileCommandsTest, SaveAsksAndWritesToTheSoundsOwnFile) {
    // The caption shows the bare name; Save must still write the full path.
    IniFile(dir.file("dadoruz.ini")).WriteInteger("Options", "ViewFullFilePath", 0);
    const std::string a = wav("a.wav", 300, 8, 1);
    start();
    TSoundfrm* w = open(a);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->caption(), "a.wav");
    w->Sound.bytes.data()[0] = 7;
    w->Modified = true;
    scripted().answer(mrYes);
    main->Save2Click();
    // Ctrl+S names the file, with its folder, as Save As does.
    EXPECT_EQ(scripted().log.back().caption, "Sonvela - Save");
    EXPECT_EQ(scripted().log.back().text, replaceQuestion(a));
    // Byte 44 is the first sample after the header, so the 7 set above shows the sound itself was
    // written to the full path.
    EXPECT_EQ(readBytes(a)[44], 7);
    EXPECT_FALSE(w->Modified);
    EXPECT_EQ(main->RecentFile1, a);   // Save does not shift the list
    EXPECT_EQ(main->RecentFile2, "");
}

TEST_F(FileCommandsTest, SaveAnsweredNoOrOfOtherTypesGoesToSaveAs) {
    const std::string a = wav("a.wav", 100, 8, 1);
    writeBytes(dir.file("b.raw"), std::vector<uint8_t>(50, 1));
    start();
    TSoundfrm* w = open(a);
    w->Sound.bytes.data()[0] = 9;
    // No to writing over the sound's own file opens the Save As dialog, cancelled here by the
    // empty answer.
    scripted().answer(mrNo);
    scripted().answerFile("");
    main->Save2Click();
    EXPECT_EQ(scripted().log.back().kind, "save");
    // Nothing was saved, so the changed first sample is not in the file.
    EXPECT_NE(readBytes(a)[44], 9);

    // A sound from another type of file: Yes still goes to Save As.
    w->FileName = dir.file("b.raw");
    scripted().answer(mrYes);
    scripted().answerFile("");
    main->Save2Click();
    EXPECT_EQ(scripted().log.back().kind, "save");
}

TEST_F(FileCommandsTest, SaveOfANeverSavedSoundGoesToSaveAs) {
    // A file named like the new sound must not be taken for it.
    writeBytes(dir.file("New1.wav"), {1, 2, 3});
    start();
    main->New2Click();
    scripted().answerFile("");
    main->Save2Click();
    // The only prompt is the save dialog; no replace question is asked about New1.wav, and the
    // file keeps its three bytes.
    EXPECT_EQ(scripted().log.size(), 1u);
    EXPECT_EQ(scripted().log.back().kind, "save");
    EXPECT_EQ(readBytes(dir.file("New1.wav")).size(), 3u);
}

// Windows made without a file (combined channels, paste as new) are named
// but have no folder: Save asks where, and a file of their name in the
// working folder is the user's.
TEST_F(FileCommandsTest, SaveOfAWindowWithoutAFileAsksWhereAndKeepsTheUsersFiles) {
    // Stands for the user's home folder, holding files named as the windows this test makes:
    // L_R.wav from combining L and R, and New2.wav from pasting as new.
    QTemporaryDir home;
    const std::string mine = home.filePath("L_R.wav").toStdString();
    const std::string mine2 = home.filePath("New2.wav").toStdString();
    const std::vector<uint8_t> theirs = {'m', 'i', 'n', 'e'};
    writeBytes(mine, theirs);
    writeBytes(mine2, theirs);
    // From here to the end of the test, a bare name would resolve into the temporary folder.
    WorkingFolder cwd(home.path());
    const std::string left = wav("L.wav", 300), right = wav("R.wav", 200);
    WindowTest::start({}, [](TSVMainfrm& m) {
        installFileCommands(&m);
        installEditCommands(&m);
    });
    // Runs when the Combine Channels dialog is shown: fills both source names and clicks Button1,
    // after which the combined window exists.
    onModal<TCombineChannelsfrm>([&](TCombineChannelsfrm& d) {
        d.LeftEdit->setText(QString::fromStdString(left));
        d.RightEdit->setText(QString::fromStdString(right));
        d.Button1->click();
    });
    main->item("CombineChannels1")->trigger();
    TSoundfrm* c = main->activeSound();
    ASSERT_TRUE(c);
    // The combined window's name has no folder, so Save cannot take it as a file to write over.
    ASSERT_EQ(c->FileName, "L_R.wav");

    // Save: the dialog, with the name proposed; cancelled, nothing written.
    scripted().answerFile("");
    main->Save2Click();
    ASSERT_EQ(scripted().log.size(), 1u);
    EXPECT_EQ(scripted().log[0].kind, "save");
    // The dialog proposes the window's bare name; the empty answer cancels it.
    EXPECT_EQ(scripted().log[0].request.fileName, "L_R.wav");
    // The user's file chosen on purpose: asked about with its folder; No.
    scripted().answerFile(mine);
    scripted().answer(mrNo);
    main->Save2Click();
    // A file chosen in the dialog is asked about with its full path, and No keeps it and leaves
    // the window modified.
    EXPECT_EQ(scripted().log.back().text, replaceQuestion(mine));
    EXPECT_EQ(readBytes(mine), theirs);
    EXPECT_TRUE(c->Modified);
    // Saved elsewhere, the window has a file: Save writes there, no dialog.
    scripted().answerFile(dir.file("both"));
    main->Save2Click();
    // "both" is given ".wav" and becomes the window's file, so the next Save writes there.
    EXPECT_EQ(c->FileName, dir.file("both.wav"));
    EXPECT_FALSE(c->Modified);
    // Counts the prompts so far, so the check below can prove the next Save asked only one
    // question and showed no dialog.
    const size_t asked = scripted().log.size();
    c->Sound.bytes.data()[0] = 5;
    c->Modified = true;
    scripted().answer(mrYes);
    main->Save2Click();
    ASSERT_EQ(scripted().log.size(), asked + 1);
    EXPECT_EQ(scripted().log.back().text, replaceQuestion(dir.file("both.wav")));
    EXPECT_EQ(readBytes(dir.file("both.wav"))[44], 5);
    EXPECT_FALSE(c->Modified);

    // Paste as new takes the clip's format, and still has no file; nor does
    // closing it with Yes to saving write into the working folder.
    c->setSelection(0, 50);
    ASSERT_TRUE(c->copiar());
    main->item("Pegarcomonuevo1")->trigger();
    TSoundfrm* p = main->activeSound();
    ASSERT_NE(p, c);
    ASSERT_EQ(p->FileName, "New2.wav");
    // Not a New sound, yet its name still has no folder.
    ASSERT_FALSE(p->IsNew);
    scripted().answer(mrYes);
    scripted().answerFile("");
    // Yes to saving on close opens the save dialog with the bare name; cancelling it writes
    // nothing into the working folder and leaves the window open, so two remain.
    p->closeWindow();
    EXPECT_EQ(scripted().log.back().kind, "save");
    EXPECT_EQ(scripted().log.back().request.fileName, "New2.wav");
    EXPECT_EQ(readBytes(mine2), theirs);
    EXPECT_EQ(openWindows(), 2);
    EXPECT_EQ(readBytes(mine), theirs);
}

TEST_F(FileCommandsTest, CloseClosesTheActiveWindowAndDisablesPlayAtTheEnd) {
    start();
    open(wav("a.wav"));
    open(wav("b.wav"));
    TSoundfrm* active = main->activeSound();
    // Only the active window closes; SpeedButton16 stays enabled while any window is open.
    main->Close1Click();
    ASSERT_EQ(openWindows(), 1);
    EXPECT_NE(main->soundWindows()[0], active);
    EXPECT_TRUE(main->SpeedButton16->isEnabled());
    main->Close1Click();
    EXPECT_EQ(openWindows(), 0);
    EXPECT_FALSE(main->SpeedButton16->isEnabled());
    // With no window left, Close does nothing.
    main->Close1Click();   // nothing left: nothing happens
}

TEST_F(FileCommandsTest, CloseAllStopsAtACancelledSaveQuestion) {
    start();
    open(wav("a.wav"));
    open(wav("b.wav"));
    open(wav("c.wav"));
    // The test takes activation-history order as the order Close All visits windows: the first
    // closes, the modified second is asked about, and the third is never reached.
    auto order = main->mdi->subWindowList(QMdiArea::ActivationHistoryOrder);
    ASSERT_EQ(order.size(), 3);
    auto* first = qobject_cast<TSoundfrm*>(order[0]->widget());
    auto* second = qobject_cast<TSoundfrm*>(order[1]->widget());
    auto* third = qobject_cast<TSoundfrm*>(order[2]->widget());
    second->Modified = true;
    // Cancel to the save question clears ContinueClosing, which stops Close All at that window.
    scripted().answer(mrCancel);
    main->CloseAllWaveforms1Click();
    EXPECT_FALSE(main->ContinueClosing);
    EXPECT_TRUE(first->closeAccepted());
    EXPECT_FALSE(second->closeAccepted());
    EXPECT_FALSE(third->closeAccepted());
    EXPECT_EQ(openWindows(), 2);

    // Answering No closes everything.
    scripted().answer(mrNo);
    main->CloseAllWaveforms1Click();
    EXPECT_TRUE(main->ContinueClosing);
    EXPECT_EQ(openWindows(), 0);
    EXPECT_FALSE(main->SpeedButton16->isEnabled());
}

TEST_F(FileCommandsTest, FileMenuEnablingFollowsWindowsAndState) {
    start();
    // Enabling is worked out when the menu is about to show, so the signal is emitted by hand
    // before each check.
    emit main->File2->aboutToShow();
    EXPECT_TRUE(main->item("Open2")->isEnabled());
    EXPECT_FALSE(main->item("Save2")->isEnabled());
    EXPECT_FALSE(main->item("Imprimir1")->isEnabled());
    EXPECT_FALSE(main->Reabrir1->isEnabled());
    open(wav("a.wav"));
    emit main->File2->aboutToShow();
    for (const char* n : {"Save2", "SaveAs2", "Close1", "CloseAllWaveforms1", "Imprimir1", "Opcionesimpresora1"})
        EXPECT_TRUE(main->item(n)->isEnabled()) << n;
    EXPECT_TRUE(main->Reabrir1->isEnabled());
    // SaveDisabled takes effect only at the next aboutToShow, and turns off Save alone.
    main->SaveDisabled = true;
    emit main->File2->aboutToShow();
    EXPECT_FALSE(main->item("Save2")->isEnabled());
}
