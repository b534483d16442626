/*
 * Tests a sound-recording dialog against a virtual input device, scripted message boxes and a
 * temporary output folder. Each test builds the dialog with make(), may pick a format with
 * choose(), names the output with target(), then starts a take with gravarClick or a monitor-only
 * run with testClick. It advances simulated time with capture(ms) and stops with pararClick,
 * reject or destruction. It then reads the file back and checks its 44-byte RIFF header, sample
 * data, counters, meters and button states. The numbers come from the formats used: 11025 Hz mono
 * 8-bit gives one byte per frame, and 200 ms fills one 2205-frame buffer.
 */
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>
#include <unistd.h>

#include "platform/audio/wave_in.h"
#include "platform/exedir.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "sound/engine/wave_file.h"
#include "tests/dialogs/record/record_fixture.h"
#include "tests/support/wave_fixtures.h"

namespace sv::test {
namespace {

// Counts every entry of the folder except one named dadoruz.ini, so that file never counts as take
// output; subfolders would count too.
int filesIn(const std::string& folder) {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename() != "dadoruz.ini") ++n;
    return n;
}

// The data of a take as 16-bit samples, after checking its header.
std::vector<int16_t> samples16(const std::string& path, const SampleFormat& f, uint32_t frames) {
    // The file must be exactly header plus frames times block align; for 22050 Hz stereo 16-bit
    // that is 44 + 22050 * 4 = 88244 bytes.
    const auto bytes = readBytes(path);
    EXPECT_EQ(bytes.size(), 44u + uint64_t(frames) * f.nBlockAlign);
    uint8_t header[kWaveHeaderBytes];
    // Builds the header the dialog should have written once the take ended, with the final data
    // size, so a header left with a placeholder size fails the comparison.
    WaveFileHeader::build(header, f, frames * f.nBlockAlign);
    EXPECT_TRUE(bytes.size() >= 44 && std::equal(header, header + 44, bytes.begin())) << "header not patched";
    // Clamping with min keeps a file shorter than 44 bytes from underflowing the size; such a file
    // yields an empty vector after the EXPECTs above have already failed.
    std::vector<int16_t> s((bytes.size() - std::min<size_t>(44, bytes.size())) / 2);
    if (!s.empty()) std::memcpy(s.data(), bytes.data() + 44, s.size() * 2);
    return s;
}

using RecordDialog = RecordTest;

// A saved DefaultInput of 0 selects device 0; the rest are the first-run defaults: 11025 Hz, mono,
// 8-bit, Record enabled and Stop disabled.
TEST_F(RecordDialog, OpensWithTheDefaultsAndTheSavedInputDevice) {
    Settings().WriteInteger("Configuration", "DefaultInput", 0);
    make();
    EXPECT_EQ(f->windowTitle(), "Record New Sound");
    EXPECT_EQ(f->InputDevice, 0);
    EXPECT_EQ(f->Edit1->text().toStdString(), exeDir() + "newsound1.wav");
    EXPECT_EQ(f->SampleRate, 11025);
    EXPECT_EQ(f->Channels, 1);
    EXPECT_EQ(f->BytesPerSample, 1);
    EXPECT_EQ(f->RadioGroup1->ItemIndex(), 0);
    EXPECT_TRUE(f->gravar->isEnabled());
    EXPECT_FALSE(f->parar->isEnabled());
    EXPECT_EQ(f->bytesPanel->text(), "0 Bytes");
    EXPECT_EQ(f->clockPanel->text(), "00:00:00");
    EXPECT_EQ(f->SaveDialog1.filter, "RIFF Wave Audio Files (*.wav)|*.wav");
    EXPECT_FALSE(f->ObriraSV->isChecked());

    // A saved -1 is taken as it stands, not replaced by a default device.
    Settings().WriteInteger("Configuration", "DefaultInput", -1);
    make();
    EXPECT_EQ(f->InputDevice, -1);
}

TEST_F(RecordDialog, ATakeWritesEveryCapturedFrameUnderAPatchedHeader) {
    make();
    choose(1, 1, 1);  // 22050 Hz stereo 16-bit
    const std::string path = target("take.wav");
    f->gravarClick();
    // While capturing, Stop is the only enabled control among the four buttons checked.
    ASSERT_TRUE(f->capturing());
    EXPECT_FALSE(f->gravar->isEnabled());
    EXPECT_FALSE(f->test->isEnabled());
    EXPECT_FALSE(f->marxar->isEnabled());
    EXPECT_TRUE(f->parar->isEnabled());
    // 1000 ms at 22050 Hz yields 22050 frames, one second of the virtual sine.
    capture(1000);
    f->pararClick();
    EXPECT_FALSE(f->capturing());
    EXPECT_TRUE(f->gravar->isEnabled());
    EXPECT_FALSE(f->parar->isEnabled());

    const SampleFormat fmt = SampleFormat::pcm(22050, 16, 2);
    const auto s = samples16(path, fmt, 22050);
    ASSERT_EQ(s.size(), 2u * 22050u);
    // Both channels of each frame carry the same sine value, so any interleaving or byte-order
    // slip shows up at the first wrong index.
    for (uint64_t i = 0; i < 22050; ++i) {
        ASSERT_EQ(s[2 * i], sine16(i, 22050)) << i;
        ASSERT_EQ(s[2 * i + 1], sine16(i, 22050)) << i;
    }
    EXPECT_EQ(f->FramesRecorded, 22050u);
    // BytesRecorded counts data bytes only: 22050 frames * 4 bytes = 88200, without the header.
    EXPECT_EQ(f->BytesRecorded, 22050u * 4u);
    EXPECT_TRUE(opened.empty()) << "not asked to open it";
    // Only take.wav may remain, so the take must be written under its final name or any temporary
    // file must be removed.
    EXPECT_EQ(filesIn(dir.path()), 1) << "no partial file left beside it";
}

TEST_F(RecordDialog, StopMidBufferKeepsThePartlyFilledBuffer) {
    make();
    const std::string path = target("partial.wav");
    f->gravarClick();
    capture(1234);  // 13606 frames: six whole buffers and part of the seventh
    f->pararClick();
    const auto bytes = readBytes(path);
    // Integer division truncates: 1234 * 11025 = 13604850, / 1000 = 13604 frames, which at mono
    // 8-bit is also the byte count; the trailing 374 frames beyond six 2205-frame buffers must
    // still reach the file.
    const uint32_t frames = 1234u * 11025u / 1000u;
    ASSERT_EQ(bytes.size(), 44u + frames);
    // Offset 40 holds the data chunk size and offset 4 the RIFF size, which is 36 plus the data
    // size.
    EXPECT_EQ(getU32(bytes.data() + 40), frames);
    EXPECT_EQ(getU32(bytes.data() + 4), 36u + frames);
    for (uint32_t i = 0; i < frames; ++i) ASSERT_EQ(bytes[44 + i], sine8(i, 11025)) << i;
    EXPECT_EQ(f->FramesRecorded, frames);
}

// Stopping before the device returns any buffer still has to leave a header-only file that the
// probe accepts as valid.
TEST_F(RecordDialog, AStopBeforeAnyBufferLeavesAnEmptyValidFile) {
    make();
    const std::string path = target("nothing.wav");
    f->gravarClick();
    f->pararClick();
    const auto bytes = readBytes(path);
    ASSERT_EQ(bytes.size(), 44u);
    EXPECT_EQ(getU32(bytes.data() + 40), 0u);
    EXPECT_EQ(probeWave(path).status, WaveProbe::Status::Ok);
}

TEST_F(RecordDialog, ADeviceThatFailsToOpenIsReportedAndNoFileIsMade) {
    // The virtual backend refuses device 3 with kWaveBadDeviceId; the shown text must be the
    // platform's error text for that code.
    Settings().WriteInteger("Configuration", "DefaultInput", 3);
    make();
    const std::string path = target("never.wav");
    f->gravarClick();
    EXPECT_EQ(scripted().messages(), std::vector<std::string>{waveInGetErrorText(kWaveBadDeviceId)});
    EXPECT_FALSE(f->capturing());
    EXPECT_TRUE(f->gravar->isEnabled());
    EXPECT_FALSE(f->parar->isEnabled());
    // Opening the device comes before creating the file, so a failed open leaves no file behind.
    EXPECT_FALSE(fileExists(path));
    EXPECT_EQ(filesIn(dir.path()), 0);

    // The monitor-only path opens the same device and must report its own failure, giving a second
    // message.
    f->testClick();
    EXPECT_EQ(scripted().messages().size(), 2u);
    EXPECT_FALSE(f->capturing());
}

TEST_F(RecordDialog, AFileThatCannotBeCreatedReleasesTheDevice) {
    make();
    const std::string path = target("locked.wav");
    // The hook makes file creation fail with EACCES and is cleared right after, so the retry below
    // can create the file.
    setCreateFaultHook([](const std::string&) { return EACCES; });
    f->gravarClick();
    setCreateFaultHook(nullptr);
    // Exactly one message is shown, and it names the path that could not be created.
    ASSERT_EQ(scripted().log.size(), 1u);
    EXPECT_NE(scripted().log[0].text.find(path), std::string::npos);
    EXPECT_FALSE(f->capturing());
    EXPECT_TRUE(f->gravar->isEnabled());
    EXPECT_FALSE(fileExists(path));

    // Success here shows the device opened by the failed try was closed; 200 ms at 11025 Hz mono
    // 8-bit gives 2205 data bytes.
    f->gravarClick();  // the device was given back: a second try works
    ASSERT_TRUE(f->capturing());
    capture(200);
    f->pararClick();
    EXPECT_EQ(readBytes(path).size(), 44u + 2205u);
}

TEST_F(RecordDialog, ClosingDuringATakeStopsItAndFinishesTheFile) {
    make();
    f->ObriraSV->setChecked(true);
    const std::string path = target("closed.wav");
    f->gravarClick();
    capture(500);
    f->reject();  // the window frame's close and Escape end here
    EXPECT_FALSE(f->capturing());
    // 500 * 11025 / 1000 = 5512 frames after truncation; closing must flush them and patch the
    // header.
    const uint32_t frames = 500u * 11025u / 1000u;
    const auto bytes = readBytes(path);
    ASSERT_EQ(bytes.size(), 44u + frames);
    EXPECT_EQ(getU32(bytes.data() + 40), frames);
    // ObriraSV is checked above, yet reject must not open the file.
    EXPECT_TRUE(opened.empty()) << "a closed dialog opens nothing";
}

TEST_F(RecordDialog, DestroyingTheDialogDuringATakeFinishesTheFile) {
    make();
    const std::string path = target("gone.wav");
    f->gravarClick();
    capture(300);
    // Destroying the dialog mid-take must stop capture and finish the file; notices the device
    // delivers afterwards must not reach the destroyed dialog.
    f.reset();
    deliverWaveNotices();
    // 300 * 11025 / 1000 = 3307 frames, truncated from 3307.5.
    const uint32_t frames = 300u * 11025u / 1000u;
    const auto bytes = readBytes(path);
    ASSERT_EQ(bytes.size(), 44u + frames);
    EXPECT_EQ(getU32(bytes.data() + 40), frames);
}

TEST_F(RecordDialog, StopOpensTheFileOfTheTakeNotWhatTheBoxHoldsLater) {
    make();
    f->ObriraSV->setChecked(true);
    const std::string path = target("mine.wav");
    f->gravarClick();
    capture(200);
    // The path is fixed when the take starts; editing the box during the take must not redirect
    // writing or opening.
    f->Edit1->setText(QString::fromStdString(dir.file("other.wav")));
    f->pararClick();
    EXPECT_EQ(opened, std::vector<std::string>{path});
    // With ObriraSV checked, stopping accepts the dialog and opens only the take's own file.
    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_FALSE(fileExists(dir.file("other.wav")));
}

// A monitor-only run writes nothing, so even with ObriraSV checked there is no file to open.
TEST_F(RecordDialog, TestInputOpensNothingAfterStop) {
    make();
    f->ObriraSV->setChecked(true);
    f->testClick();
    capture(200);
    f->pararClick();
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(filesIn(dir.path()), 0);
}

TEST_F(RecordDialog, TheExtensionIsSettledBeforeTheOverwriteQuestion) {
    make();
    const std::string lower = dir.file("x.wav");
    writeBytes(lower, {9, 9, 9});
    // On a case-sensitive filesystem x.WAV is a distinct name, so the extension must be
    // lower-cased before the existence check for the question to mention x.wav.
    f->Edit1->setText(QString::fromStdString(dir.file("x.WAV")));
    scripted().answer(mrNo);
    f->gravarClick();
    ASSERT_EQ(scripted().log.size(), 1u);
    EXPECT_EQ(scripted().log[0].caption, "Question");
    EXPECT_EQ(scripted().log[0].text, "File " + lower + " already exists. Do you want to overwrite it?");
    EXPECT_EQ(scripted().log[0].buttons, Buttons::YesNo);
    EXPECT_FALSE(f->capturing());
    // Answering No leaves the old three bytes untouched, but the box already shows the lower-cased
    // name.
    EXPECT_EQ(readBytes(lower), (std::vector<uint8_t>{9, 9, 9}));
    EXPECT_EQ(f->Edit1->text().toStdString(), lower);

    scripted().answer(mrYes);
    f->gravarClick();
    ASSERT_TRUE(f->capturing());
    capture(200);
    f->pararClick();
    EXPECT_EQ(readBytes(lower).size(), 44u + 2205u);
    // Answering Yes overwrites x.wav, and no file with the upper-case extension is made.
    EXPECT_FALSE(fileExists(dir.file("x.WAV")));
}

TEST_F(RecordDialog, OnlyAWavNameIsRecorded) {
    make();
    target("song.mp3");
    f->gravarClick();
    // Any extension other than .wav is refused before the device or file is touched.
    EXPECT_EQ(scripted().messages(), std::vector<std::string>{"Output file extension must be .wav"});
    EXPECT_FALSE(f->capturing());
    f->Edit1->setText("");
    f->gravarClick();
    // An empty name is refused as well, adding a second message and creating no file.
    EXPECT_EQ(scripted().messages().size(), 2u);
    EXPECT_EQ(filesIn(dir.path()), 0);
}

TEST_F(RecordDialog, BrowseGivesTheChosenNameAWavExtension) {
    make();
    scripted().answerFile("/music/a.WAV");
    f->SpeedButton1Click();
    // An upper-case extension is lower-cased, a missing one is appended, and an empty answer from
    // the file dialog leaves the box as it was.
    EXPECT_EQ(f->Edit1->text(), "/music/a.wav");
    scripted().answerFile("/music/b");
    f->SpeedButton1Click();
    EXPECT_EQ(f->Edit1->text(), "/music/b.wav");
    scripted().answerFile("");
    f->SpeedButton1Click();
    EXPECT_EQ(f->Edit1->text(), "/music/b.wav");
    EXPECT_EQ(scripted().log.back().request.filter, "RIFF Wave Audio Files (*.wav)|*.wav");
}

TEST_F(RecordDialog, TheMetersFollowTheSignal) {
    make();
    choose(0, 1, 1);  // 11025 Hz stereo 16-bit, the sine at half scale
    f->testClick();
    capture(200);
    // 200 ms fills exactly one buffer, and the meters update as each buffer comes back.
    EXPECT_EQ(f->BuffersReturned, 1u);
    EXPECT_EQ(f->Gauge1->value(), 49);  // 16383 * 100 / 32768
    EXPECT_EQ(f->Gauge2->value(), 49);
    setVirtualInputSignal(440.0, 0.25);
    capture(600);
    // An amplitude of 0.25 puts the 16-bit peak at 8192, and 8192 * 100 / 32768 gives 25.
    EXPECT_EQ(f->LeftLevel, 25);  // 8192 * 100 / 32768
    EXPECT_EQ(f->Gauge1->value(), 25);
    f->pararClick();
    // Stopping resets both meters to zero instead of holding the last level.
    EXPECT_EQ(f->Gauge1->value(), 0);
    EXPECT_EQ(f->Gauge2->value(), 0);

    setVirtualInputSignal(1000.0, 1.0);
    choose(2, 1, 0);  // 44100 Hz stereo 8-bit, full scale
    f->testClick();
    capture(100);
    EXPECT_EQ(f->Gauge1->value(), 100);
    EXPECT_EQ(f->Gauge2->value(), 100);
    f->pararClick();

    setVirtualInputSignal(440.0, 0.5);
    choose(0, 0, 0);  // mono: the same level on both meters
    f->testClick();
    capture(400);
    // 8-bit samples are centred on 127 here, so a half-scale sine swings 63 either way and reads
    // 63 * 100 / 127 = 49.
    EXPECT_EQ(f->Gauge1->value(), 63 * 100 / 127);  // the sampled sine peaks at 127 +- 63
    EXPECT_EQ(f->Gauge2->value(), f->Gauge1->value());
    f->pararClick();
}

TEST_F(RecordDialog, TestInputCountsWhatItCapturesAndWritesNothing) {
    make();
    f->testClick();
    ASSERT_TRUE(f->capturing());
    capture(900);
    // Only whole buffers count while running: 900 ms holds four 2205-byte buffers plus a partial
    // one.
    EXPECT_EQ(f->BytesRecorded, 4u * 2205u);  // the full buffers so far
    EXPECT_EQ(f->BuffersReturned, 4u);
    f->pararClick();
    // Stopping adds the partial buffer: 900 * 11025 / 1000 = 9922 bytes.
    EXPECT_EQ(f->BytesRecorded, 900u * 11025u / 1000u);
    EXPECT_EQ(filesIn(dir.path()), 0);
}

TEST_F(RecordDialog, TheClockShowsHoursMinutesAndSecondsUnpadded) {
    make();
    choose(1, 1, 1);
    f->testClick();
    // Each Timer1Timer call stands for one second; 3599 ticks read 0:59:59, and once ticking
    // starts the fields are shown without zero padding.
    for (int i = 0; i < 3599; ++i) f->Timer1Timer();
    EXPECT_EQ(f->clockPanel->text(), "0:59:59");
    f->Timer1Timer();
    EXPECT_EQ(f->clockPanel->text(), "1:0:0");
    for (int i = 0; i < 125; ++i) f->Timer1Timer();
    EXPECT_EQ(f->clockPanel->text(), "1:2:5");
    // Past 2^31 bytes without wrapping.
    EXPECT_EQ(f->bytesPanel->text(), QString::number(3725LL * 88200LL) + " Bytes");
    f->pararClick();

    f->testClick();  // every take starts its clock again
    EXPECT_EQ(f->clockPanel->text(), "00:00:00");
    EXPECT_EQ(f->bytesPanel->text(), "0 Bytes");
    f->Timer1Timer();
    EXPECT_EQ(f->clockPanel->text(), "0:0:1");
    // ElapsedBytes restarts from zero with each run, so one tick gives exactly one second's worth.
    EXPECT_EQ(f->ElapsedBytes, 88200);
    f->pararClick();
}

TEST_F(RecordDialog, ATakeEndsByItselfAtTheSizeLimit) {
    make();
    // 1000 ms would capture 11025 bytes, but the take must end with exactly 5000 data bytes.
    f->setDataLimit(5000);
    const std::string path = target("limit.wav");
    f->gravarClick();
    capture(1000);
    EXPECT_TRUE(f->capturing()) << "the stop runs from the event loop";
    QCoreApplication::processEvents();
    EXPECT_FALSE(f->capturing());
    EXPECT_TRUE(f->gravar->isEnabled());
    const auto bytes = readBytes(path);
    ASSERT_EQ(bytes.size(), 44u + 5000u);
    EXPECT_EQ(getU32(bytes.data() + 40), 5000u);
    // The bytes kept are the first 5000 of the sine, so the limit cuts the stream without dropping
    // or shifting samples.
    for (uint32_t i = 0; i < 5000; ++i) ASSERT_EQ(bytes[44 + i], sine8(i, 11025)) << i;
}

TEST_F(RecordDialog, OtherTakesARateFromOneTo99999) {
    make();
    // Index 3 is "Other"; selecting it shows a box seeded with the current rate and limited to
    // five digits.
    f->RadioGroup1->setItemIndex(3);
    f->RadioGroup1Click();
    EXPECT_FALSE(f->Edit2->isHidden());
    EXPECT_EQ(f->Edit2->text(), "11025");
    EXPECT_EQ(f->SampleRate, 11025);
    EXPECT_EQ(f->Edit2->maxLength(), 5);

    f->Edit2->setText("8000");
    f->Edit2KeyReturn();
    EXPECT_EQ(f->SampleRate, 8000);
    // Leaving the box hides it and puts the accepted rate on the Other button as its label.
    f->Edit2Exit();
    EXPECT_TRUE(f->Edit2->isHidden());
    EXPECT_EQ(f->RadioGroup1->button(3)->text(), "8000");

    f->RadioGroup1Click();
    f->Edit2->setText("0");
    f->Edit2Exit();
    EXPECT_EQ(scripted().messages(), std::vector<std::string>{"The sample rate must be between 1 and 99999."});
    // A rejected value restores the rate the box opened with and resets the button label to it.
    EXPECT_EQ(f->SampleRate, 11025) << "entering the box started from 11025";
    EXPECT_EQ(f->RadioGroup1->button(3)->text(), "11025");

    f->RadioGroup1Click();
    // Text that is not a whole number is refused the same way, adding one more message.
    f->Edit2->setText("7x");
    f->Edit2Exit();
    EXPECT_EQ(scripted().messages().size(), 2u);
    EXPECT_EQ(f->SampleRate, 11025);

    f->RadioGroup1Click();
    f->Edit2->setText("99999");
    f->Edit2Exit();
    EXPECT_EQ(f->SampleRate, 99999);
    // The box is not reopened here; a second exit with 6000 still sets the rate, and 500 ms at
    // 6000 Hz mono 8-bit gives 3000 bytes.
    f->Edit2->setText("6000");
    f->Edit2Exit();
    const std::string path = target("custom.wav");
    f->gravarClick();
    capture(500);
    f->pararClick();
    const WaveProbe p = probeWave(path);
    EXPECT_EQ(p.format.nSamplesPerSec, 6000u);
    EXPECT_EQ(p.declaredSize, 3000);
}

// The rate box opens beside "Other" in room kept for it: the dialog keeps
// its size, and no blank band stays once the box hides again.
TEST_F(RecordDialog, OtherOpensItsBoxBesideItWithoutResizingTheDialog) {
    make();
    // The dialog is shown and events processed so the layout settles before its size and the
    // positions are measured.
    f->show();
    QCoreApplication::processEvents();
    const QSize size = f->size();
    QRadioButton* other = f->RadioGroup1->button(3);
    f->RadioGroup1->setItemIndex(3);
    f->RadioGroup1Click();
    QCoreApplication::processEvents();
    EXPECT_EQ(f->size(), size);
    // The box must be centred on Other's row, start to the right of the button and fit inside the
    // group's contents.
    EXPECT_EQ(f->Edit2->geometry().center().y(), other->geometry().center().y());
    EXPECT_GT(f->Edit2->x(), other->geometry().right());
    EXPECT_LE(f->Edit2->geometry().right(), f->RadioGroup1->contentsRect().right());
    f->Edit2->setText("99999");
    f->Edit2Exit();
    QCoreApplication::processEvents();
    EXPECT_EQ(f->size(), size);
    EXPECT_EQ(other->text(), "99999");
}

TEST_F(RecordDialog, RadioGroupsChooseTheFormatOfTheNextTake) {
    make();
    choose(2, 1, 1);
    EXPECT_EQ(f->SampleRate, 44100);
    EXPECT_EQ(f->Channels, 2);
    EXPECT_EQ(f->BytesPerSample, 2);
    // While idle, each choice updates the rate, channel count and sample width at once.
    choose(1, 0, 0);
    EXPECT_EQ(f->SampleRate, 22050);
    EXPECT_EQ(f->Channels, 1);
    EXPECT_EQ(f->BytesPerSample, 1);
    const std::string path = target("fmt.wav");
    f->gravarClick();
    // These fields change during the take, but the recorded format stays 22050 Hz mono 8-bit; 100
    // ms at 22050 Hz gives 2205 bytes.
    choose(2, 1, 1);  // a running take keeps the format it started with
    capture(100);
    f->pararClick();
    const WaveProbe p = probeWave(path);
    EXPECT_EQ(p.format, SampleFormat::pcm(22050, 8, 1));
    EXPECT_EQ(p.declaredSize, 2205);
}

} // namespace
} // namespace sv::test
