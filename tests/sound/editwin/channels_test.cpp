/*
 * Tests dividing a stereo sound into two mono wave files and combining two mono files into a new
 * stereo window, both driven through the main window's menu items. Each test queues the handling
 * of the modal channel dialog with onModal before it triggers the item. Message boxes and file
 * dialogs are answered and logged through scripted(). The checks cover the proposed names, the
 * bytes written, the question asked before a file is replaced, the refusals, the combined window's
 * state and first zoom, and the dialogs' captions and results.
 */
#include "tests/sound/editwin/editwin_fixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "dialogs/CombineChannels.h"
#include "dialogs/DivideChannels.h"
#include "sound/engine/edit_ops.h"
#include "tests/dialogs/wavetools/wave_fixture.h"

using namespace sv;
using namespace sv::test;

namespace {

// Accepts the channel dialog with the two names (empty: as proposed).
template <typename D>
void acceptNames(std::string left = {}, std::string right = {}) {
    // Sets up handling for a modal dialog of type D: each non-empty name is typed into its edit,
    // then Button1 accepts the dialog.
    onModal<D>([left, right](D& d) {
        if (!left.empty()) d.LeftEdit->setText(QString::fromStdString(left));
        if (!right.empty()) d.RightEdit->setText(QString::fromStdString(right));
        d.Button1->click();
    });
}

class ChannelsTest : public EditWindowTest {};

TEST_F(ChannelsTest, DivideThenCombineGivesBackTheStereoSound) {
    // Both sample sizes are run, since a half's frame is bits / 8 bytes.
    for (int bits : {8, 16}) {
        const std::string name = "st" + std::to_string(bits) + ".wav";
        TSoundfrm* a = open(name, bits, 2, 777);
        select(a, 0, 777);
        std::string proposedLeft, proposedRight;
        onModal<TDivideChannelsfrm>([&](TDivideChannelsfrm& d) {
            proposedLeft = d.LeftEdit->text().toStdString();
            proposedRight = d.RightEdit->text().toStdString();
            EXPECT_EQ(d.windowTitle(), "Divide Stereo Channels");
            d.Button1->click();
        });
        main->item("DivideChannels1")->trigger();
        const std::string base = dir.file("st" + std::to_string(bits));
        // The proposed halves are the sound's path without its extension plus "Left.wav" and
        // "Right.wav".
        EXPECT_EQ(proposedLeft, base + "Left.wav");
        EXPECT_EQ(proposedRight, base + "Right.wav");
        ASSERT_TRUE(fileExists(base + "Left.wav"));
        // 44 header bytes plus 777 one-channel frames: 821 bytes at 8 bits, 1598 at 16.
        EXPECT_EQ(fileSizeOf(base + "Left.wav"), 44 + 777 * bits / 8);
        // Dividing only writes files, so the source sound stays unmodified.
        EXPECT_FALSE(a->Modified);

        const int before = main->NewSoundCount;
        // Combining the two halves must give back the source's bytes, in a new window that is
        // counted as a new sound.
        acceptNames<TCombineChannelsfrm>(base + "Left.wav", base + "Right.wav");
        main->item("CombineChannels1")->trigger();
        TSoundfrm* c = main->soundWindows().back();
        ASSERT_NE(c, a);
        EXPECT_EQ(main->NewSoundCount, before + 1);
        // The combined name joins the two base names with "_".
        EXPECT_EQ(c->FileName, "st" + std::to_string(bits) + "Left_st" + std::to_string(bits) + "Right.wav");
        EXPECT_EQ(bytesOf(c), bytesOf(a));
        EXPECT_EQ(c->SampleFormat.nChannels, 2);
        EXPECT_EQ(c->SampleFormat.nBlockAlign, a->SampleFormat.nBlockAlign);
        EXPECT_TRUE(c->Modified);
        EXPECT_FALSE(c->IsNew);
        EXPECT_FALSE(c->HasFile);   // its name is only proposed
        EXPECT_TRUE(c->SoundLoaded);
        EXPECT_EQ(c->Zoom, 777 / c->waveWidth() + 1);
        // 777 frames of two channels at bits / 8 bytes each: 1554 or 3108 bytes.
        EXPECT_EQ(c->StatusPanels[0]->text(), QString::number(777 * 2 * bits / 8) + " Bytes");
        EXPECT_EQ(c->StatusPanels[4]->text(), "Stereo");
        // Its edits have their own history.
        select(c, 0, 10);
        // Cut and then undo on the combined window must give back its combined bytes.
        ASSERT_TRUE(choose("Cut1"));
        ASSERT_TRUE(choose("undo1"));
        EXPECT_EQ(bytesOf(c), bytesOf(a));

        // Its halves are proposed with the folder they would go to: it has
        // none of its own, and a bare name hides where the files land.
        onModal<TDivideChannelsfrm>([&](TDivideChannelsfrm& d) {
            proposedLeft = d.LeftEdit->text().toStdString();
            d.Button2->click();
        });
        // Button2 cancels, so only the proposal is checked: the bare combined name made absolute,
        // hence the leading '/'.
        main->item("DivideChannels1")->trigger();
        EXPECT_EQ(proposedLeft, absolutePath(nameWithoutExt(c->FileName) + "Left.wav"));
        EXPECT_EQ(proposedLeft.front(), '/');
    }
    EXPECT_EQ(messageCount(), 0u);
}

// The first picture is the whole sound at the zoom the zoom box shows:
// the one Enter in that box draws.
TEST_F(ChannelsTest, CombinedWindowIsFirstDrawnWholeAtTheZoomInTheBox) {
    main->show();
    // The two sources differ in length, and the zoom checked below follows the left one's 188333
    // frames.
    const std::string left = wavFile("speech.wav", 16, 1, testSignal(16, 1, 188333));
    const std::string right = wavFile("tone.wav", 16, 1, testSignal(16, 1, 22050));
    acceptNames<TCombineChannelsfrm>(left, right);
    main->item("CombineChannels1")->trigger();
    QApplication::processEvents();
    TSoundfrm* c = main->activeSound();
    ASSERT_TRUE(c);
    const QImage first = c->grab().toImage();
    // At this zoom the whole sound fits the bitmap, so no scroll bar is shown.
    EXPECT_TRUE(c->ScrollBar1->isHidden());
    EXPECT_EQ(c->Zoom, 188333 / c->WaveBitmap.width() + 1);
    EXPECT_EQ(main->Edit2->text(), QString::number(c->Zoom));

    // Enter applies the zoom in the box again, and the picture must match the first one pixel for
    // pixel.
    QTest::keyClick(main->Edit2, Qt::Key_Return);
    EXPECT_EQ(main->Edit2->text(), QString::number(c->Zoom));
    EXPECT_TRUE(c->grab().toImage() == first);
}

TEST_F(ChannelsTest, DivideWritesOnlyTheSelection) {
    TSoundfrm* a = open("st.wav", 16, 2, 100);
    // Frames 10 to 29 of 16-bit stereo give each half 20 two-byte frames: 40 bytes after the
    // 44-byte header.
    select(a, 10, 20);
    acceptNames<TDivideChannelsfrm>(dir.file("l.wav"), dir.file("r.wav"));
    main->item("DivideChannels1")->trigger();
    const auto left = readBytes(dir.file("l.wav"));
    ASSERT_EQ(left.size(), 44u + 40u);
    // The first channel of frame 10.
    EXPECT_EQ(left[44], a->Sound.frame(10)[0]);
    EXPECT_EQ(left[45], a->Sound.frame(10)[1]);
}

TEST_F(ChannelsTest, DivideCancelledOrIntoOneFileWritesNothing) {
    TSoundfrm* a = open("st.wav", 16, 2, 100);
    select(a, 0, 100);
    // Button2 cancels the dialog, leaving no file and no message.
    onModal<TDivideChannelsfrm>([](TDivideChannelsfrm& d) { d.Button2->click(); });
    main->item("DivideChannels1")->trigger();
    EXPECT_FALSE(fileExists(dir.file("stLeft.wav")));
    EXPECT_EQ(messageCount(), 0u);

    // Two equal names are refused with a warning before anything is written.
    acceptNames<TDivideChannelsfrm>(dir.file("same.wav"), dir.file("same.wav"));
    main->item("DivideChannels1")->trigger();
    EXPECT_FALSE(fileExists(dir.file("same.wav")));
    ASSERT_EQ(messageCount(), 1u);
    EXPECT_EQ(scripted().log[0].caption, "Warning");
    EXPECT_EQ(scripted().log[0].text, kDivideSameNameMessage);

    // A file already there changes nothing: the refusal comes first, with
    // no question before it.
    writeBytes(dir.file("same.wav"), {'m', 'i', 'n', 'e'});
    // The second name reaches the same file through "./" and is still found to be the same.
    acceptNames<TDivideChannelsfrm>(dir.file("same.wav"), dir.path() + "./same.wav");
    main->item("DivideChannels1")->trigger();
    ASSERT_EQ(messageCount(), 2u);
    EXPECT_EQ(scripted().log[1].text, kDivideSameNameMessage);
    EXPECT_EQ(readBytes(dir.file("same.wav")), (std::vector<uint8_t>{'m', 'i', 'n', 'e'}));
}

TEST_F(ChannelsTest, DivideAsksOnceBeforeReplacingAFileOfAHalfsName) {
    TSoundfrm* a = open("st.wav", 16, 2, 100);
    select(a, 0, 100);
    writeBytes(dir.file("stRight.wav"), {'m', 'i', 'n', 'e'});
    const auto before = snapshot(dir.path());
    // The scripted No to the replace question leaves the folder exactly as the snapshot recorded
    // it.
    scripted().answer(mrNo);
    acceptNames<TDivideChannelsfrm>();
    main->item("DivideChannels1")->trigger();
    EXPECT_EQ(snapshot(dir.path()), before);
    ASSERT_EQ(messageCount(), 1u);
    EXPECT_EQ(scripted().log[0].caption, "Divide Stereo Channels");
    EXPECT_EQ(scripted().log[0].buttons, Buttons::YesNo);
    EXPECT_EQ(scripted().log[0].text,
              "The file stRight.wav already exists in the folder " + dir.path() + ".\n\nDo you want to replace it?");

    // On Yes both halves are written: 100 frames of 2 bytes each after a 44-byte header.
    scripted().answer(mrYes);
    acceptNames<TDivideChannelsfrm>();
    main->item("DivideChannels1")->trigger();
    // The second run asks one more question, so two messages in all.
    EXPECT_EQ(messageCount(), 2u);
    EXPECT_EQ(fileSizeOf(dir.file("stLeft.wav")), 44 + 200);
    EXPECT_EQ(fileSizeOf(dir.file("stRight.wav")), 44 + 200);
}

TEST_F(ChannelsTest, HalvesInTwoFoldersAreNamedWithTheirFolders) {
    TSoundfrm* a = open("st.wav", 8, 2, 100);
    select(a, 0, 100);
    std::filesystem::create_directory(dir.file("sub"));
    writeBytes(dir.file("sub/l.wav"), {'l'});
    writeBytes(dir.file("r.wav"), {'r'});
    // Both halves exist, in different folders, so one question lists both full paths. No leaves
    // both files untouched.
    scripted().answer(mrNo);
    acceptNames<TDivideChannelsfrm>(dir.file("sub/l.wav"), dir.file("r.wav"));
    main->item("DivideChannels1")->trigger();
    ASSERT_EQ(messageCount(), 1u);
    EXPECT_EQ(scripted().log[0].text, "2 of the files to be written already exist:\n\n" + dir.file("sub/l.wav") +
                                          "\n" + dir.file("r.wav") + "\n\nDo you want to replace them?");
    EXPECT_EQ(readBytes(dir.file("sub/l.wav")), std::vector<uint8_t>{'l'});
    EXPECT_EQ(readBytes(dir.file("r.wav")), std::vector<uint8_t>{'r'});
}

TEST_F(ChannelsTest, CombineOfAStereoSourceIsRefusedAndLeavesNoWindow) {
    TSoundfrm* a = open("st.wav", 16, 2, 100);
    const std::string mono = wavFile("m.wav", 16, 1, testSignal(16, 1, 100));
    // st.wav is a stereo source, so the combine is refused with a message and only the first
    // window remains.
    acceptNames<TCombineChannelsfrm>(dir.file("st.wav"), mono);
    main->item("CombineChannels1")->trigger();
    flushDeletes();
    ASSERT_EQ(messageCount(), 1u);
    EXPECT_EQ(scripted().log[0].text, dir.file("st.wav") + "is not a mono file... operation canceled");
    ASSERT_EQ(main->soundWindows().size(), 1u);
    EXPECT_EQ(main->soundWindows()[0], a);
    // The boxes show the window in front again.
    EXPECT_EQ(main->SoundLength, 100);
    EXPECT_TRUE(main->SoundLoaded);
}

TEST_F(ChannelsTest, CombineOfAMissingFileSaysSo) {
    acceptNames<TCombineChannelsfrm>(dir.file("none.wav"), dir.file("none2.wav"));
    main->item("CombineChannels1")->trigger();
    flushDeletes();
    ASSERT_EQ(messageCount(), 1u);
    // Missing sources give one error message and leave no child window.
    EXPECT_EQ(scripted().log[0].text, "Error opening file");
    EXPECT_EQ(main->childCount(), 0);
}

TEST_F(ChannelsTest, CombineCancelledMakesNoWindow) {
    // Cancelling the combine dialog must create no window and count no new sound.
    onModal<TCombineChannelsfrm>([](TCombineChannelsfrm& d) { d.Button2->click(); });
    main->item("CombineChannels1")->trigger();
    flushDeletes();
    EXPECT_EQ(main->childCount(), 0);
    EXPECT_EQ(main->NewSoundCount, 0);
}

// ---- The dialogs ----

TEST(ChannelDialogs, CaptionsAndTheCancelFlag) {
    TCombineChannelsfrm c;
    EXPECT_EQ(c.windowTitle(), "Combine Channels");
    EXPECT_EQ(c.Button1->text(), "OK, Com&bine");
    EXPECT_EQ(c.LeftLabel->text(), "&Left Channel : ");
    EXPECT_EQ(c.LeftSelect->text(), " Select Waveform");
    // Closing by the frame counts as Cancel.
    QTimer::singleShot(0, &c, [&c] { c.reject(); });
    // Each singleShot(0) fires once mostrar's modal loop runs. mostrar returns 1 after reject or
    // Button2 and 0 after Button1.
    EXPECT_EQ(c.mostrar(), 1);
    QTimer::singleShot(0, &c, [&c] { c.Button1->click(); });
    EXPECT_EQ(c.mostrar(), 0);
    QTimer::singleShot(0, &c, [&c] { c.Button2->click(); });
    EXPECT_EQ(c.mostrar(), 1);

    TDivideChannelsfrm d;
    EXPECT_EQ(d.windowTitle(), "Divide Stereo Channels");
    EXPECT_EQ(d.Button1->text(), "OK, Di&vide");
    EXPECT_EQ(d.RightLabel->text(), "&Right Channel Output Waveform Name:  ");
}

TEST(ChannelDialogs, SelectWaveformRunsTheFileDialogOnTheEditsName) {
    TempExeDir dir;
    TCombineChannelsfrm c;
    c.LeftEdit->setText("/x/old.wav");
    scripted().answerFile("/y/chosen.wav");
    // LeftSelect opens an open-file dialog seeded with the edit's text and filtered to .wav files,
    // and the chosen name replaces that text.
    c.LeftSelect->click();
    EXPECT_EQ(c.LeftEdit->text(), "/y/chosen.wav");
    ASSERT_EQ(scripted().log.size(), 1u);
    EXPECT_EQ(scripted().log[0].kind, "open");
    EXPECT_EQ(scripted().log[0].request.fileName, "/x/old.wav");
    EXPECT_EQ(scripted().log[0].request.filter, "PCM WaveForms|*.wav");
    // Cancelled: the name stays.
    scripted().answerFile("");
    c.LeftSelect->click();
    EXPECT_EQ(c.LeftEdit->text(), "/y/chosen.wav");

    TDivideChannelsfrm d;
    d.RightEdit->setText("r.wav");
    // The divide dialog's select button asks for a file to save, with its own filter text.
    scripted().answerFile("/z/right.wav");
    d.RightSelect->click();
    EXPECT_EQ(d.RightEdit->text(), "/z/right.wav");
    EXPECT_EQ(scripted().log.back().kind, "save");
    EXPECT_EQ(scripted().log.back().request.filter, "PCM Waveforms|*.wav");
}

} // namespace
