// The WAVE file converter dialog: preparing from a source, the conversion
// with its percentage, Stop and Exit, raw MP3 output, failures, and the
// main window's and sound window's ways in.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstring>

#include <QApplication>
#include <QCoreApplication>
#include <filesystem>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QLineEdit>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>

#include "conversion/RIFFWAVEFileConverter.h"
#include "dialogs/ParamDialog.h"
#include "mainwindow/SonvelaMain.h"
#include "mainwindow/SonvelaMain_convert.h"
#include "platform/codec/codec.h"
#include "platform/paths.h"
#include "sound/Sound.h"
#include "tests/conversion/conversion_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/wave_fixtures.h"

using namespace sv;
using namespace sv::test;

namespace {

// Fixture giving each test its own directory of files through `dir`, plus helpers that write
// source WAVE files into it; the converter tests below build every source they need from these.
class ConverterTest : public ::testing::Test {
protected:
    TempExeDir dir;

    // Passes nullptr so that a converter driver set by one test does not carry into the next
    // test's main window commands.
    void TearDown() override { setConverterDriver(nullptr); }

    // A PCM file of `seconds` of a tone, as the library writes it.
    std::string pcmWav(const std::string& name, uint16_t ch, uint32_t rate, uint16_t bits, double seconds) {
        // The sample count is rate × seconds, truncated: 8000 Hz for 0.2 s gives 1600. The result
        // is used as 16-bit samples.
        auto tone16 = flatTone(ch, rate, static_cast<int64_t>(rate * seconds), 300.0);
        std::vector<uint8_t> data;
        if (bits == 16) {
            data = bytesOf(tone16);
        } else {
            // 8-bit WAVE samples are unsigned, so each 16-bit sample is scaled and offset: -32768
            // becomes 128 - 128 = 0, 32767 becomes 128 + 127 = 255, and 0 becomes 128.
            for (int16_t s : tone16) data.push_back(static_cast<uint8_t>(128 + s / 256));
        }
        writeBytes(dir.file(name), wavFile(pcmHolder(ch, rate, bits), data));
        return dir.file(name);
    }
    // Writes a 16-bit PCM source under "src_" + name first, then converts its bytes to IMA ADPCM
    // under `name`. The prefix keeps the intermediate file from taking the output's name.
    std::string adpcmWav(const std::string& name, uint16_t ch, uint32_t rate, double seconds) {
        std::string pcm = pcmWav("src_" + name, ch, rate, 16, seconds);
        writeBytes(dir.file(name), convertFile(readBytes(pcm), codecHolder(codec::kTagImaAdpcm, ch, rate)));
        return dir.file(name);
    }
    // Narrowed to int32 so it compares directly with int products such as 2 * 8000 * 2.
    static int32_t dataSize(const std::vector<uint8_t>& file) {
        return static_cast<int32_t>(wavData(file).size());
    }
};

// Fills both file fields and DestFileName before ActualitzaFormatsIBotons, which reads them. The
// tests expect that call to show the source's format, propose an output format and enable Start,
// and to throw for a source it cannot read. The order matters: called first, it would see empty
// fields.
void prepare(TRIFFWaveFileconverterfrm& d, const std::string& src, const std::string& dst) {
    d.edSource->setText(QString::fromStdString(src));
    d.DestFileName = dst;
    d.edDest->setText(QString::fromStdString(dst));
    d.ActualitzaFormatsIBotons();
}

} // namespace

TEST_F(ConverterTest, PreparingFromASourceProposesSixteenBitPcm) {
    // The tests expect the copy's name to put "_PCM" before the last extension only, so the inner
    // dot of "b.c" stays, and to write the extension as lower-case ".wav" even when the source's
    // was ".WAV".
    EXPECT_EQ(pcmCopyName("/a/b.c.wav"), "/a/b.c_PCM.wav");
    EXPECT_EQ(pcmCopyName("/a/tune.WAV"), "/a/tune_PCM.wav");
    std::string src = adpcmWav("b.c.wav", 2, 22050, 0.5);
    TRIFFWaveFileconverterfrm d;
    EXPECT_EQ(d.windowTitle(), "WAV File Converter");
    EXPECT_FALSE(d.btnStart->isEnabled());
    EXPECT_FALSE(d.btnStop->isEnabled());
    EXPECT_TRUE(d.kaOscilloscope3->isHidden());
    prepare(d, src, pcmCopyName(src));
    EXPECT_EQ(d.edDest->text().toStdString(), dir.file("b.c_PCM.wav"));
    // The proposed output keeps the source's channels and rate and makes it 16-bit PCM. For stereo
    // at 22050 Hz the block is 2 channels × 2 bytes = 4, and the byte rate is 22050 × 4 = 88200.
    const TkaWaveFormat& out = d.kaAudioConvertor1.FormatOut();
    EXPECT_EQ(out.FormatTag(), 1);
    EXPECT_EQ(out.Channels(), 2);
    EXPECT_EQ(out.SamplesPerSec(), 22050u);
    EXPECT_EQ(out.AvgBytesPerSec(), 22050u * 4);
    EXPECT_EQ(out.BlockAlign(), 4);
    EXPECT_EQ(out.BitsPerSample(), 16);
    EXPECT_EQ(d.edDestFormat->text().toStdString(), out.FormatText());
    EXPECT_FALSE(d.edSourceFormat->text().isEmpty());
    EXPECT_TRUE(d.btnStart->isEnabled());

    // A source that is not RIFF WAVE reaches the caller.
    writeBytes(dir.file("junk.wav"), std::vector<uint8_t>(64, 'x'));
    d.edSource->setText(QString::fromStdString(dir.file("junk.wav")));
    // 64 bytes of 'x' have no RIFF header. The dialog does not catch the read error, so it reaches
    // whoever called the update.
    EXPECT_THROW(d.ActualitzaFormatsIBotons(), EACMAudioReadError);

    // A format no codec reads: its box shows the start of the description,
    // cut at the end where the box is too narrow, as a line edit showing
    // that much from its start would; also when the text is set again.
    std::vector<uint8_t> tag50(18, 0);
    // An 18-byte format record with a tag no codec reads. Its byte rate is 44100 × 4 = 176400, its
    // block 4 and its extra size 0, followed by 400 zero bytes of data.
    codec::writeFields(tag50.data(), codec::FormatFields{0x50, 2, 44100, 176400, 4, 16, 0});
    writeBytes(dir.file("tag50.wav"), wavFile(holder(tag50), std::vector<uint8_t>(400, 0)));
    // Shown so that resizing lays the widgets out and grab() draws them as they appear on screen.
    d.show();
    EXPECT_THROW(prepare(d, dir.file("tag50.wav"), dir.file("out.wav")), EACMConversionError);
    const QString text = d.edSourceFormat->text();
    EXPECT_TRUE(text.startsWith("Unknown format (tag 0x0050): 44100 Hz")) << text.toStdString();
    // A reference line edit, made read-only and disabled so that it draws the same way as the
    // format box. The pixel comparison below needs both widgets to look alike wherever their text
    // is alike.
    QLineEdit plain(&d);
    plain.setReadOnly(true);
    plain.setEnabled(false);
    // Two widths: half the text's advance, where the description must be cut, and the dialog's
    // width plus 200, where it must fit. The dialog itself is made 100 pixels wider than each.
    for (int width : {d.edSourceFormat->fontMetrics().horizontalAdvance(text) / 2, d.width() + 200}) {
        d.resize(width + 100, d.height());
        // Lets the resize be laid out before the text is set again, so that the box cuts the text
        // for its new width and not its old one.
        QCoreApplication::processEvents();
        d.edSourceFormat->setText(text);
        QLineEdit* box = d.edSourceFormat;
        plain.resize(box->size());
        const int frame = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box);
        // The text room of a line edit of this size: its width less the frame on both sides and a
        // further 4 pixels. The reference text is cut to this room at its end.
        const int room = box->width() - 2 * frame - 4;
        plain.setText(box->fontMetrics().elidedText(text, Qt::ElideRight, room));
        plain.setCursorPosition(0);
        // The description is expected to show whole exactly when the width exceeds its advance,
        // and to be cut otherwise.
        EXPECT_EQ(plain.text() == text, width > d.edSourceFormat->fontMetrics().horizontalAdvance(text)) << width;
        // Both widgets must draw identically at each width. This holds only if the box cuts the
        // text the same way as elidedText with ElideRight and shows it from its first character.
        EXPECT_EQ(box->grab().toImage(), plain.grab().toImage()) << width;
    }
}

TEST_F(ConverterTest, EitherSelectionOrderEnablesConvertAndABadSourceChangesNothing) {
    std::string src = pcmWav("a.wav", 1, 8000, 8, 0.2);
    writeBytes(dir.file("junk.wav"), std::vector<uint8_t>(64, 'x'));
    // Runs both orders of choosing the files: destination first must leave Start disabled until a
    // source is chosen. Either order ends with Start enabled and DestFileName set.
    for (bool destFirst : {true, false}) {
        TRIFFWaveFileconverterfrm d;
        if (destFirst) {
            scripted().answerFile(dir.file("out.wav"));
            d.btnSelectDestClick();
            EXPECT_FALSE(d.btnStart->isEnabled());
        }
        scripted().answerFile(src);
        d.btnSelectSourceClick();
        if (!destFirst) {
            scripted().answerFile(dir.file("out.wav"));
            d.btnSelectDestClick();
        }
        EXPECT_TRUE(d.btnStart->isEnabled());
        EXPECT_EQ(d.DestFileName, dir.file("out.wav"));
        const QString format = d.edSourceFormat->text();
        // A junk source chosen after a good one must bring only the "Invalid file format."
        // message. The source's path and its format text stay as they were.
        scripted().answerFile(dir.file("junk.wav"));
        d.btnSelectSourceClick();
        EXPECT_TRUE(scripted().sawMessage("Invalid file format."));
        EXPECT_EQ(d.edSource->text().toStdString(), src);
        EXPECT_EQ(d.edSourceFormat->text(), format);
    }
    // log[0] is the first prompt of the destination-first pass, the save dialog. Its filter lists
    // description and pattern pairs separated by "|".
    EXPECT_EQ(scripted().log[0].request.title, "Select destination file");
    EXPECT_EQ(scripted().log[0].request.filter, "RIFF files (*.wav)|*.wav|Mp3 files (*.mp3)|*.mp3");
}

TEST_F(ConverterTest, ConvertsToTheEndWithPercentLevelsAndComplete) {
    // Five seconds of mono ADPCM at 8000 Hz, long enough for several conversion blocks. The blocks
    // > 1 check below relies on that length.
    std::string src = adpcmWav("t.wav", 1, 8000, 5.0);
    // An earlier file of the destination's name is replaced only at the end.
    writeBytes(dir.file("t_PCM.wav"), {1, 2, 3});
    TRIFFWaveFileconverterfrm d;
    prepare(d, src, pcmCopyName(src));
    int blocks = 0, maxPeak = 0;
    std::vector<QString> percents;
    // Wraps the dialog's own block handler, captured by value as `prev`, so that its progress
    // updates still run. The peak bar is read before `prev` and so holds the previous block's
    // level; the percentage is read after and so holds this block's.
    d.kaAudioConvertor1.OnAudioConverted = [&, prev = d.kaAudioConvertor1.OnAudioConverted](
                                               TkaAudioConvertor* c, const void* p, int32_t n, bool& abort) {
        EXPECT_TRUE(d.Running);
        EXPECT_TRUE(d.btnStop->isEnabled());
        EXPECT_FALSE(d.btnStart->isEnabled());
        EXPECT_FALSE(d.btnselectsource->isEnabled());
        maxPeak = std::max(maxPeak, d.pbPeakLeft->value());
        prev(c, p, n, abort);
        percents.push_back(d.lblPercent->text());
        ++blocks;
    };
    // Queued before Start because the replace question is asked inside btnStartClick.
    scripted().answer(mrYes);   // replace the earlier file
    d.btnStartClick();
    EXPECT_TRUE(scripted().sawMessage("The file " + dir.file("t_PCM.wav") + " already exists. Do you want to replace it?"));
    EXPECT_EQ(d.ModalResult(), mrOk);
    EXPECT_FALSE(d.Running);
    EXPECT_GT(blocks, 1);
    EXPECT_EQ(percents.back(), "100%");
    EXPECT_GT(maxPeak, 5000);
    // After the last block the level bars are expected back at 0, not left at the last block's
    // peak.
    EXPECT_EQ(d.pbPeakLeft->value(), 0);   // the bars fall back when it ends
    EXPECT_TRUE(scripted().sawMessage("Complete"));
    EXPECT_FALSE(d.kaAudioConvertor1.Active());
    TkaWaveFormat f;
    auto out = readBytes(dir.file("t_PCM.wav"));
    auto pcm = wavData(out, &f);
    EXPECT_EQ(f.FormatTag(), 1);
    EXPECT_EQ(f.BitsPerSample(), 16);
    // Five seconds of 16-bit mono at 8000 Hz is 80000 bytes; a tolerance of 2 KiB either way is
    // allowed.
    EXPECT_NEAR(double(pcm.size()), 5.0 * 8000 * 2, 2 * 1024);
    // The output is the 44-byte canonical header followed directly by the samples, with no other
    // chunk.
    EXPECT_EQ(out.size(), 44 + pcm.size());
    // Every name left in the directory is checked for ".part", so no temporary file may remain
    // once the output is complete.
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().string().find(".part"), std::string::npos) << e.path();
}

TEST_F(ConverterTest, AnExistingProposedDestinationIsReplacedOnlyAfterTheQuestion) {
    std::string src = pcmWav("q.wav", 1, 8000, 8, 0.2);
    writeBytes(dir.file("q_PCM.wav"), {1, 2, 3});
    TRIFFWaveFileconverterfrm d;
    prepare(d, src, pcmCopyName(src));
    // Answering No leaves the earlier file byte for byte, says no "Complete", and keeps the dialog
    // open with Start enabled.
    scripted().answer(mrNo);
    d.btnStartClick();
    EXPECT_TRUE(scripted().sawMessage("The file " + dir.file("q_PCM.wav") + " already exists. Do you want to replace it?"));
    EXPECT_FALSE(scripted().sawMessage("Complete"));
    EXPECT_EQ(readBytes(dir.file("q_PCM.wav")), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_FALSE(d.Running);
    EXPECT_TRUE(d.btnStart->isEnabled());   // the dialog stays for another name

    // Agreed to in the save dialog, the same file is not asked about twice.
    scripted().answerFile(dir.file("q_PCM.wav"));
    scripted().answer(mrYes);
    d.btnSelectDestClick();
    const size_t asked = scripted().log.size();
    d.btnStartClick();
    EXPECT_EQ(d.ModalResult(), mrOk);
    EXPECT_GT(readBytes(dir.file("q_PCM.wav")).size(), 44u);
    for (size_t i = asked; i < scripted().log.size(); ++i)
        EXPECT_EQ(scripted().log[i].text.find("already exists"), std::string::npos);
}

TEST_F(ConverterTest, StopEndsAfterTheCurrentBlockAndExitWaitsForTheEnd) {
    // Ten seconds of 8-bit mono at 8000 Hz, so the conversion runs over several blocks and a Stop
    // can land between them.
    std::string src = pcmWav("long.wav", 1, 8000, 8, 10.0);
    {
        TRIFFWaveFileconverterfrm d;
        prepare(d, src, dir.file("stopped.wav"));
        // A zero-delay timer runs only once events are processed, which the tests expect
        // btnStartClick to do between blocks. Stop is therefore clicked during the conversion, not
        // before it.
        QTimer::singleShot(0, d.btnStop, [&] { d.btnStop->click(); });
        d.btnStartClick();
        EXPECT_EQ(d.ModalResult(), mrCancel);
        EXPECT_TRUE(scripted().sawMessage("Complete"));
        // One block of two seconds, kept as a file with its sizes fixed.
        EXPECT_EQ(dataSize(readBytes(dir.file("stopped.wav"))), 2 * 8000 * 2);
    }
    {
        TRIFFWaveFileconverterfrm d;
        prepare(d, src, dir.file("exited.wav"));
        // The exit button during a conversion waits for it: all 10 s, 160000 bytes, are written,
        // yet the result is still a cancel.
        QTimer::singleShot(0, d.SpeedButton44, [&] { d.SpeedButton44->click(); });
        d.btnStartClick();
        EXPECT_EQ(d.ModalResult(), mrCancel);
        EXPECT_EQ(dataSize(readBytes(dir.file("exited.wav"))), 10 * 8000 * 2);
    }
}

TEST_F(ConverterTest, InTheModalLoopACloseWaitsForTheConversion) {
    std::string src = pcmWav("loop.wav", 1, 8000, 8, 10.0);
    TRIFFWaveFileconverterfrm d;
    prepare(d, src, dir.file("loop_out.wav"));
    bool stillShown = false;
    // The outer timer starts the conversion from inside exec(). The inner timer, queued before the
    // click, fires during the conversion and tries to close the dialog while it runs.
    QTimer::singleShot(0, &d, [&] {
        // The close box during the conversion: it runs on, the dialog stays.
        QTimer::singleShot(0, &d, [&] {
            d.close();
            // Read right after close() to show that a close during the conversion leaves the
            // dialog visible.
            stillShown = d.isVisible();
        });
        d.btnStart->click();
    });
    // The close takes effect once the conversion ends: exec() returns a cancel and the whole ten
    // seconds are written.
    EXPECT_EQ(modalResultFrom(d.exec()), mrCancel);
    EXPECT_TRUE(stillShown);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(dataSize(readBytes(dir.file("loop_out.wav"))), 10 * 8000 * 2);

    // Convert alone closes the loop with OK.
    QTimer::singleShot(0, &d, [&] { d.btnStart->click(); });
    // With no close, completing the conversion ends the modal loop with OK, compared here directly
    // with exec()'s return value.
    EXPECT_EQ(d.exec(), mrOk);
}

TEST_F(ConverterTest, Mp3ExtensionWritesRawBlocksAfterTheQuestion) {
    std::string src = pcmWav("m.wav", 1, 8000, 16, 1.0);
    const char* question =
        "You have selected an Mp3 file extension, but I do not recognise the output format as Mp3, are you sure you "
        "wish to continue?";
    TRIFFWaveFileconverterfrm d;
    // The upper-case ".MP3" extension is still taken as MP3, while the output format proposed from
    // the PCM source is not MP3, so the question is asked.
    prepare(d, src, dir.file("x.MP3"));
    // No writes nothing and leaves the dialog open for another choice of name or format.
    scripted().answer(mrNo);
    d.btnStartClick();
    EXPECT_EQ(scripted().log.back().text, question);
    EXPECT_FALSE(fileExists(dir.file("x.MP3")));
    EXPECT_FALSE(d.Running);
    EXPECT_TRUE(d.btnStart->isEnabled());   // the dialog stays for another choice

    // Yes: the converted bytes without a header.
    scripted().answer(mrYes);
    d.btnStartClick();
    EXPECT_TRUE(d.RawOutput);
    auto raw = readBytes(dir.file("x.MP3"));
    // Raw output is the converted samples alone: 1 s of 16-bit mono at 8000 Hz, 16000 bytes, with
    // no "RIFF" at the start.
    EXPECT_EQ(raw.size(), 8000u * 2);
    EXPECT_NE(std::string(raw.begin(), raw.begin() + 4), "RIFF");

    // Runs only where an MPEG layer 3 encoder exists. There the output format matches the
    // extension, so the single message logged is "Complete", and the bytes have no RIFF header.
    if (codec::encoderAvailable(codec::kTagMpegLayer3)) {
        TRIFFWaveFileconverterfrm m;
        std::string s44 = pcmWav("s44.wav", 2, 44100, 16, 1.0);
        prepare(m, s44, dir.file("y.mp3"));
        m.kaAudioConvertor1.SetFormatOut(codecHolder(codec::kTagMpegLayer3, 2, 44100));
        const size_t before = scripted().log.size();
        m.btnStartClick();
        EXPECT_EQ(scripted().log.size(), before + 1);   // only "Complete"
        auto mp3 = readBytes(dir.file("y.mp3"));
        ASSERT_GT(mp3.size(), 100u);
        EXPECT_NE(std::string(mp3.begin(), mp3.begin() + 4), "RIFF");
    }
}

TEST_F(ConverterTest, FailuresAreReportedAndKeepTheEarlierFile) {
    std::string src = pcmWav("f.wav", 1, 8000, 16, 1.0);
    writeBytes(dir.file("keep.wav"), {9, 9, 9});
    TRIFFWaveFileconverterfrm d;
    // An output format that no codec describes (the designed speech format).
    TkaWaveFormat& out = d.kaAudioConvertor1.FormatOut();
    // Tag 34 with 1 bit per sample, a format for which FormatText gives an empty description. With
    // the destination format box cleared as well, Start refuses before touching keep.wav.
    out.SetFormatTag(34);
    out.SetBitsPerSample(1);
    EXPECT_TRUE(out.FormatText().empty());
    d.edDestFormat->clear();
    d.edSource->setText(QString::fromStdString(src));
    d.edDest->setText(QString::fromStdString(dir.file("keep.wav")));
    d.btnStartClick();
    EXPECT_EQ(scripted().log.back().text, "Please select a Valid Destination File Format");

    // Any text in the destination format box passes that first check, so the failure must then
    // come from planning the conversion itself.
    d.edDestFormat->setText("something");
    scripted().answer(mrYes);   // replace keep.wav
    d.btnStartClick();
    // No codec plans a chain to it: the library's error, in the standard box.
    EXPECT_EQ(scripted().log.back().caption, applicationTitle());
    EXPECT_NE(scripted().log.back().text, "Please select a Valid Destination File Format");
    EXPECT_FALSE(scripted().sawMessage("Complete"));
    EXPECT_EQ(d.ModalResult(), mrCancel);
    EXPECT_EQ(readBytes(dir.file("keep.wav")), (std::vector<uint8_t>{9, 9, 9}));
    EXPECT_FALSE(d.Running);
    EXPECT_TRUE(d.btnselectsource->isEnabled());
}

namespace {

// Adds a main window for the tests that open files through it or use its menu and buttons.
class ConverterWindowTest : public ConverterTest {
protected:
    std::unique_ptr<TSVMainfrm> main;
    void SetUp() override {
        main = std::make_unique<TSVMainfrm>();
        // Idempotent: it may already have run with the other commands.
        installConversionCommands(main.get());
        main->FormActivate();
    }
    void TearDown() override {
        // Modified is cleared so that closing a sound window asks no save question. The deferred
        // deletes are processed before and after the main window goes, so that windows removed
        // with deleteLater are destroyed while their owner still exists and none outlive it.
        for (TSoundfrm* w : main->soundWindows()) {
            w->Modified = false;
            w->closeWindow();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ConverterTest::TearDown();
    }
};

} // namespace

TEST_F(ConverterTest, TheEmptyDialogStartsWithAFormatThatConverts) {
    std::string src = pcmWav("s.wav", 2, 22050, 16, 0.5);
    TRIFFWaveFileconverterfrm d;
    // Before any source is chosen, the dialog already holds an output format with a description:
    // mono at 8000 Hz.
    const TkaWaveFormat& out = d.kaAudioConvertor1.FormatOut();
    EXPECT_FALSE(out.FormatText().empty());
    EXPECT_EQ(d.edDestFormat->text().toStdString(), out.FormatText());
    EXPECT_EQ(out.Channels(), 1);
    EXPECT_EQ(out.SamplesPerSec(), 8000u);
    // Choosing only the two files is enough.
    d.edSource->setText(QString::fromStdString(src));
    d.edDest->setText(QString::fromStdString(dir.file("out.wav")));
    d.btnStartClick();
    EXPECT_TRUE(scripted().sawMessage("Complete"));
    EXPECT_FALSE(scripted().sawMessage("Please select a Valid Destination File Format"));
    TkaWaveFormat written;
    EXPECT_GT(wavData(readBytes(dir.file("out.wav")), &written).size(), 100u);
    EXPECT_EQ(written.FormatTag(), out.FormatTag());
    EXPECT_EQ(written.SamplesPerSec(), 8000u);
}

TEST_F(ConverterWindowTest, MenuAndButtonOpenTheEmptyDialog) {
    QAction* item = main->item("WAVFileFormatConverter1");
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isEnabled());
    QAction* mp3 = main->item("ConvertMP3toWAV1");
    ASSERT_TRUE(mp3);
    EXPECT_EQ(mp3->text(), "Convert MP3 to WAV");
    EXPECT_TRUE(main->Herramientas1->actions().contains(mp3));
    int shown = 0;
    // The driver stands in for running the dialog: it checks that each way in opens an empty
    // dialog and returns a cancel. Both the menu item and the tool button must reach it, so
    // `shown` ends at 2.
    setConverterDriver([&](TRIFFWaveFileconverterfrm& d) {
        ++shown;
        EXPECT_TRUE(d.edSource->text().isEmpty());
        EXPECT_TRUE(d.DestFileName.empty());
        return int(mrCancel);
    });
    item->trigger();
    QToolButton* b = main->button("SpeedButton47");
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->isEnabled());
    b->click();
    EXPECT_EQ(shown, 2);

    // "MP3 to WAV" only shows and closes.
    QTimer::singleShot(0, [] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            EXPECT_EQ(w->windowTitle(), "MP3 to WAV");
            w->close();
        }
    });
    mp3->trigger();
}

TEST_F(ConverterWindowTest, SoundWindowOpensTheConvertedCopy) {
    std::string src = adpcmWav("song.wav", 2, 11025, 1.0);
    // The driver converts at once. The sound window is then expected to open the copy with the
    // proposed "_PCM" name instead of the ADPCM source.
    setConverterDriver([&](TRIFFWaveFileconverterfrm& d) {
        EXPECT_EQ(d.DestFileName, dir.file("song_PCM.wav"));
        d.btnStartClick();
        return d.ModalResult();
    });
    // Answers the offer to convert that opening an ADPCM file brings.
    scripted().answer(mrYes);
    main->ObrirFitxer(false, src);
    EXPECT_TRUE(scripted().sawMessage("Complete"));
    ASSERT_EQ(main->childCount(), 1);
    TSoundfrm* w = main->soundWindows()[0];
    EXPECT_EQ(w->FileName, dir.file("song_PCM.wav"));
    // One second at 11025 Hz is 11025 frames; 1024 frames either way are allowed.
    EXPECT_NEAR(double(w->FrameCount()), 11025, 1024);
    EXPECT_TRUE(w->IsStereo());

    // Cancelled in the dialog: nothing is opened.
    setConverterDriver([](TRIFFWaveFileconverterfrm&) { return int(mrCancel); });
    scripted().answer(mrYes);
    main->ObrirFitxer(false, adpcmWav("other.wav", 1, 8000, 0.5));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (TSoundfrm* s : main->soundWindows()) EXPECT_NE(s->FileName, dir.file("other_PCM.wav"));
    EXPECT_FALSE(fileExists(dir.file("other_PCM.wav")));
}

namespace {

// A minimal RIFF WAVE: "WAVE", then a "fmt " chunk and a "data" chunk, with no other chunk between
// or after them.
std::vector<uint8_t> riffWave(const std::vector<uint8_t>& fmt, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> body = {'W', 'A', 'V', 'E'};
    for (const auto& c : {chunk("fmt ", fmt), chunk("data", data)}) body.insert(body.end(), c.begin(), c.end());
    return chunk("RIFF", body);
}

// The fields of a linear format record of `tag`, with `extra` after them.
std::vector<uint8_t> linearFmt(uint16_t tag, uint16_t ch, uint32_t rate, uint16_t bits,
                               const std::vector<uint8_t>& extra = {}) {
    std::vector<uint8_t> r(18, 0);
    codec::writeFields(r.data(), codec::FormatFields{tag, ch, rate, rate * ch * bits / 8u, uint16_t(ch * bits / 8),
                                                     bits, uint16_t(extra.size())});
    // Without extra bytes the record is cut to 16 bytes, dropping the extra-size field. With them,
    // the extra size is their count and they follow the 18 bytes.
    if (extra.empty()) r.resize(16);
    r.insert(r.end(), extra.begin(), extra.end());
    return r;
}

} // namespace

TEST_F(ConverterWindowTest, WideIntegerAndFloatWavesShowTheirFormatAndOpenAsSixteenBitThroughTheConverter) {
    const std::vector<uint8_t> ext24 = {24, 0, 3, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    // extFloat and ext16 differ from ext24 only in the bytes changed here; the cases expect
    // extFloat to be shown as IEEE Float and ext16 as 16-bit PCM.
    std::vector<uint8_t> extFloat = ext24;
    extFloat[0] = 32;
    extFloat[6] = 3;
    std::vector<uint8_t> ext16 = ext24;
    ext16[0] = 16;
    // An extensible mono record as recorders write it, with a byte rate left 0.
    std::vector<uint8_t> e16mono = linearFmt(0xFFFE, 1, 8000, 16, ext16);
    // Offset 8 of the record is the byte rate, left 0 here as the comment above says recorders
    // leave it.
    putU32(e16mono.data() + 8, 0);
    std::vector<uint8_t> d16, d24, d32, dF, dD;
    // 800 samples of one sawtooth, from -20000 to 19000 in steps of 1000, written at each width.
    // Wider integers carry the 16-bit value in their top two bytes with zero low bytes; the floats
    // hold v / 32768. Every form therefore converts back to exactly v.
    for (int i = 0; i < 800; ++i) {
        const int16_t v = int16_t((i % 40) * 1000 - 20000);
        d16.insert(d16.end(), {uint8_t(v), uint8_t(uint16_t(v) >> 8)});
        d24.insert(d24.end(), {0, uint8_t(v), uint8_t(uint16_t(v) >> 8)});
        d32.insert(d32.end(), {0, 0, uint8_t(v), uint8_t(uint16_t(v) >> 8)});
        const float f = v / 32768.0f;
        uint8_t b[4];
        std::memcpy(b, &f, 4);
        dF.insert(dF.end(), b, b + 4);
        const double x = v / 32768.0;
        uint8_t e[8];
        std::memcpy(e, &x, 8);
        dD.insert(dD.end(), e, e + 8);
    }
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        int channels;
        const char* shown;   // in Source Format
    };
    const Case cases[] = {
        {"i24.wav", riffWave(linearFmt(1, 1, 8000, 24), d24), 1, "PCM: 8000 Hz, 24 Bit, Mono"},
        {"i32.wav", riffWave(linearFmt(1, 2, 8000, 32), d32), 2, "PCM: 8000 Hz, 32 Bit, Stereo"},
        {"f32.wav", riffWave(linearFmt(3, 1, 8000, 32), dF), 1, "IEEE Float: 8000 Hz, 32 Bit, Mono"},
        {"f64.wav", riffWave(linearFmt(3, 2, 8000, 64), dD), 2, "IEEE Float: 8000 Hz, 64 Bit, Stereo"},
        {"e24.wav", riffWave(linearFmt(0xFFFE, 2, 8000, 24, ext24), d24), 2, "PCM: 8000 Hz, 24 Bit, Stereo"},
        {"ef.wav", riffWave(linearFmt(0xFFFE, 1, 8000, 32, extFloat), dF), 1, "IEEE Float: 8000 Hz, 32 Bit, Mono"},
        {"e16.wav", riffWave(linearFmt(0xFFFE, 2, 8000, 16, ext16), d16), 2, "PCM: 8000 Hz, 16 Bit, Stereo"},
        {"e16m.wav", riffWave(e16mono, d16), 1, "PCM: 8000 Hz, 16 Bit, Mono"},
    };
    const Case* now = nullptr;
    setConverterDriver([&](TRIFFWaveFileconverterfrm& d) {
        EXPECT_EQ(d.edSourceFormat->text().toStdString(), now->shown);
        d.btnStartClick();
        return d.ModalResult();
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        now = &c;
        writeBytes(dir.file(c.name), c.file);
        scripted().answer(mrYes);
        const size_t before = main->soundWindows().size();
        main->ObrirFitxer(false, dir.file(c.name));
        ASSERT_EQ(main->soundWindows().size(), before + 1);
        TSoundfrm* w = main->soundWindows().back();
        // Every case opens as 16-bit PCM at 8000 Hz with the file's channel count, so 800 samples
        // are 800 frames in mono and 400 in stereo.
        EXPECT_EQ(w->SampleFormat, SampleFormat::pcm(8000, 16, c.channels));
        ASSERT_EQ(w->FrameCount(), 800 / c.channels);
        for (int i = 0; i < 800; i += 37) {
            // Samples are 2 bytes each and interleaved, so sample i starts at byte 2 × i whatever
            // the channel count. Every 37th sample is compared with the value it was written from.
            const uint8_t* p = w->Sound.bytes.data() + 2 * i;
            EXPECT_EQ(int16_t(p[0] | (p[1] << 8)), int16_t((i % 40) * 1000 - 20000)) << i;
        }
    }
}

TEST_F(ConverterWindowTest, FilesTheConverterCannotReadAreRefusedWithoutTheQuestion) {
    // A driver that fails the test if it is ever called: no file here may be offered to the
    // converter.
    setConverterDriver([](TRIFFWaveFileconverterfrm&) -> int {
        ADD_FAILURE() << "the converter was offered";
        return int(mrCancel);
    });
    std::vector<uint8_t> text(200, 'x');
    // Byte 20 is where the canonical 44-byte header keeps the format tag. The file still has no
    // RIFF header, so it must bring the single "Invalid file format." message and no offer.
    text[20] = 0x55;   // a tag the reader would convert
    writeBytes(dir.file("notes.wav"), text);
    main->ObrirFitxer(false, dir.file("notes.wav"));
    EXPECT_EQ(scripted().log.size(), 1u);
    EXPECT_TRUE(scripted().sawMessage("Invalid file format."));

    // Zero channels, once with a PCM tag and once with another; each must be refused with the
    // single corrupted-format message.
    auto none = riffWave(linearFmt(1, 0, 8000, 16), std::vector<uint8_t>(100, 0));   // no channels
    writeBytes(dir.file("none.wav"), none);
    auto noneAdpcm = riffWave(linearFmt(0x11, 0, 8000, 4), std::vector<uint8_t>(100, 0));
    writeBytes(dir.file("none2.wav"), noneAdpcm);
    for (const char* n : {"none.wav", "none2.wav"}) {
        scripted().log.clear();
        main->ObrirFitxer(false, dir.file(n));
        EXPECT_EQ(scripted().log.size(), 1u) << n;
        EXPECT_TRUE(scripted().sawMessage("Format seems corrupted.")) << n;
    }

    // More channels than a sound holds: refused with the count, whether the
    // editor or the converter would have read the format.
    const std::vector<uint8_t> ext6 = {16, 0, 0x3F, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    writeBytes(dir.file("six.wav"), riffWave(linearFmt(0xFFFE, 6, 48000, 16, ext6), std::vector<uint8_t>(1200, 0)));
    writeBytes(dir.file("three.wav"), riffWave(linearFmt(1, 3, 48000, 16), std::vector<uint8_t>(600, 0)));
    // Six channels with the extensible tag and three with plain PCM: each brings exactly one
    // "Error" message stating its count. No window is left once the deferred deletes run.
    for (const auto& [n, count] : {std::pair{"six.wav", 6}, std::pair{"three.wav", 3}}) {
        scripted().log.clear();
        main->ObrirFitxer(false, dir.file(n));
        ASSERT_EQ(scripted().log.size(), 1u) << n;
        EXPECT_EQ(scripted().log[0].caption, "Error");
        EXPECT_EQ(scripted().log[0].text,
                  "The file has " + std::to_string(count) + " channels: only mono and stereo sounds can be opened.");
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main->childCount(), 0);

    // Chosen in the converter itself: named as what it is, and refused for
    // its channels, not for a destination format nobody describes.
    TRIFFWaveFileconverterfrm d;
    scripted().log.clear();
    scripted().answerFile(dir.file("six.wav"));
    d.btnSelectSourceClick();
    // Chosen as the converter's source, the six-channel file has its format named in full, its
    // channels included.
    EXPECT_EQ(d.edSourceFormat->text().toStdString(), "PCM: 48000 Hz, 16 Bit, 6 channels");
    const std::string refusal = "\"" + dir.file("six.wav") +
                                "\" (PCM: 48000 Hz, 16 Bit, 6 channels) has 6 channels: only mono and stereo sounds "
                                "can be converted.";
    EXPECT_EQ(scripted().log.back().text, refusal);
    scripted().answerFile(dir.file("out.wav"));
    d.btnSelectDestClick();
    d.btnStartClick();
    // Start repeats the same channel refusal instead of a destination-format message, and no
    // output file is created.
    EXPECT_EQ(scripted().log.back().text, refusal);
    EXPECT_FALSE(fileExists(dir.file("out.wav")));
}

TEST_F(ConverterTest, AConversionThatMakesNothingOrCannotBeWrittenSaysSoAndLeavesNoFile) {
    // Counts names containing "_PCM" or ".part", so both finished copies and temporary files left
    // behind are caught.
    auto leftovers = [&] {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            n += e.path().string().find("_PCM") != std::string::npos || e.path().string().find(".part") != std::string::npos;
        return n;
    };
    // MPEG layer 3 whose frames are garbage: nothing decodes.
    std::vector<uint8_t> mp3(30, 0);
    // A 30-byte MPEG layer 3 record with 12 extra bytes, filled in below at offsets 18, 24 and 26.
    // The data is a repeating (i × 37) % 127 pattern in which the test expects no frame to decode.
    codec::writeFields(mp3.data(), codec::FormatFields{codec::kTagMpegLayer3, 1, 44100, 16000, 1, 0, 12});
    putU16(mp3.data() + 18, 1);
    putU16(mp3.data() + 24, 417);
    putU16(mp3.data() + 26, 1);
    std::vector<uint8_t> garbage(20000);
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = uint8_t((i * 37) % 127);
    const std::string bad = dir.file("bad.wav");
    writeBytes(bad, riffWave(mp3, garbage));
    {
        TRIFFWaveFileconverterfrm d;
        prepare(d, bad, pcmCopyName(bad));
        d.btnStartClick();
        EXPECT_EQ(d.ModalResult(), mrCancel);
        // Nothing decoded means nothing written. The message names the output that was not written
        // and the source whose data gave no sound.
        EXPECT_EQ(scripted().log.back().text, "\"" + dir.file("bad_PCM.wav") +
                                                  "\" was not written: no sound could be decoded from the audio data "
                                                  "of \"" + bad + "\" (it may be damaged).");
    }
    EXPECT_EQ(leftovers(), 0);

    // A write that fails (the file-size limit, as a full disk would): the
    // file's name and the system's reason, and no file.
    const std::string src = pcmWav("w.wav", 1, 8000, 16, 2.0);
    {
        TRIFFWaveFileconverterfrm d;
        prepare(d, src, pcmCopyName(src));
        rlimit saved{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        // RLIMIT_FSIZE is lowered to 8 KiB for this process. Two seconds of 16-bit mono, 32000
        // bytes, cannot be written within it, and the limit is restored as soon as Start returns.
        small.rlim_cur = 8 * 1024;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        d.btnStartClick();
        ::setrlimit(RLIMIT_FSIZE, &saved);
        EXPECT_EQ(d.ModalResult(), mrCancel);
        // The message carries the output's name and the system's text for EFBIG, and no file under
        // that name is left.
        EXPECT_EQ(scripted().log.back().text, "Cannot write \"" + dir.file("w_PCM.wav") + "\": File too large.");
    }
    EXPECT_FALSE(scripted().sawMessage("Complete"));
    EXPECT_EQ(leftovers(), 0);

    // GSM whose header gives a byte rate no sound has: refused as the
    // source is read, with the file's name and the reason. A byte rate of
    // a few bytes converts (the blocks are at least the format's own).
    auto gsm = [&](const char* name, uint32_t rate, uint32_t byteRate) {
        std::vector<uint8_t> f(20, 0);
        codec::writeFields(f.data(), codec::FormatFields{codec::kTagGsm610, 1, rate, byteRate, 65, 0, 2});
        putU16(f.data() + 18, 320);
        writeBytes(dir.file(name), riffWave(f, garbage));
        return dir.file(name);
    };
    const std::string huge = gsm("huge.wav", 8000, 0xFFFFFFFF);
    {
        TRIFFWaveFileconverterfrm d;
        try {
            prepare(d, huge, pcmCopyName(huge));
            ADD_FAILURE() << "accepted";
        } catch (const EACMConversionError& e) {
            // Refused as the source is read, before Start: the message gives the source's full
            // format and names the byte rate as the reason.
            EXPECT_STREQ(e.what(), ("\"" + huge + "\" (GSM 6.10: 8000 Hz, Mono, 4294967295 bytes/s) cannot be converted to "
                                    "PCM: 8000 Hz, 16 Bit, Mono: its byte rate is impossible (it may be damaged).").c_str());
        }
    }
    // Byte rates from 7 up to 0x1FFFFFFF all convert. 20000 bytes make 20000 / 65 = 307 whole
    // blocks, each expected to give 640 bytes: 196480 bytes of output.
    for (uint32_t byteRate : {7u, 1625u, 0x1FFFFFFFu}) {
        const std::string fine = gsm(("fine" + std::to_string(byteRate) + ".wav").c_str(), 8000, byteRate);
        scripted().log.clear();
        TRIFFWaveFileconverterfrm d;
        prepare(d, fine, pcmCopyName(fine));
        d.btnStartClick();
        EXPECT_TRUE(scripted().sawMessage("Complete")) << byteRate;
        EXPECT_EQ(wavData(readBytes(pcmCopyName(fine))).size(), garbage.size() / 65 * 640) << byteRate;
    }
    // A codec's failure (here at a sample rate of 1 Hz) names the files too.
    const std::string slow = gsm("slow.wav", 1, 1625);
    {
        TRIFFWaveFileconverterfrm d;
        prepare(d, slow, pcmCopyName(slow));
        d.btnStartClick();
        // A codec's failure at 1 Hz is reported with both file names around the library's text,
        // and no copy is written.
        EXPECT_EQ(scripted().log.back().text, "\"" + pcmCopyName(slow) + "\" was not written: converting \"" + slow +
                                                  "\" failed: Audio is too large to fit into conversion buffer.");
    }
    // The three converted byte-rate copies are the only names left; the failed conversions left no
    // "_PCM" or ".part" file.
    EXPECT_EQ(leftovers(), 3);   // the fine copies
}

TEST_F(ConverterWindowTest, PcmWithAnOddByteRateIsNamedPcmAndConvertsAsTheEditorReadsIt) {
    std::vector<uint8_t> data;
    // 1600 16-bit samples of a sawtooth from -22000 to 22100, 800 stereo frames.
    for (int i = 0; i < 1600; ++i) {
        const int16_t v = int16_t((i % 50) * 900 - 22000);
        data.insert(data.end(), {uint8_t(v), uint8_t(uint16_t(v) >> 8)});
    }
    struct Case {
        uint32_t byteRate;
        uint16_t blockAlign;
    };
    // Byte rates writers leave 0 or fill with nonsense, and a block align
    // left 0; everything else of the header is as it should be.
    for (const Case c : {Case{0, 4}, Case{1, 4}, Case{0x7FFFFFFF, 4}, Case{0xFFFFFFFF, 4}, Case{32000, 0}}) {
        SCOPED_TRACE(c.byteRate);
        std::vector<uint8_t> fmt = linearFmt(1, 2, 8000, 16);
        putU32(fmt.data() + 8, c.byteRate);
        putU16(fmt.data() + 12, c.blockAlign);
        const std::string name = dir.file("rate" + std::to_string(c.byteRate) + "_" + std::to_string(c.blockAlign) + ".wav");
        writeBytes(name, riffWave(fmt, data));
        // The editor opens it as it is, with no conversion offered.
        scripted().log.clear();
        setConverterDriver([](TRIFFWaveFileconverterfrm&) -> int {
            ADD_FAILURE() << "the converter was offered";
            return int(mrCancel);
        });
        main->ObrirFitxer(false, name);
        // The editor must open each case with no message at all, and keep the samples byte for
        // byte.
        EXPECT_TRUE(scripted().log.empty());
        ASSERT_FALSE(main->soundWindows().empty());
        const TSoundfrm* w = main->soundWindows().back();
        EXPECT_EQ(w->SampleFormat, SampleFormat::pcm(8000, 16, 2));
        const std::vector<uint8_t> opened(w->Sound.bytes.data(), w->Sound.bytes.data() + w->Sound.bytes.size());
        EXPECT_EQ(opened, data);
        // The converter names it PCM and makes the same samples of it.
        TRIFFWaveFileconverterfrm d;
        prepare(d, name, pcmCopyName(name));
        EXPECT_EQ(d.edSourceFormat->text().toStdString(), "PCM: 8000 Hz, 16 Bit, Stereo");
        d.btnStartClick();
        EXPECT_TRUE(scripted().sawMessage("Complete"));
        // The converter's copy must hold exactly the bytes the editor opened.
        EXPECT_EQ(wavData(readBytes(pcmCopyName(name))), opened);
    }
    // A sample size no codec reads is still refused, for that reason.
    std::vector<uint8_t> fmt12 = linearFmt(1, 2, 8000, 16);
    // Offset 14 is the bits per sample, set to 12 with the byte rate 0. The file is refused
    // because no codec reads 12 bits, not because of the byte rate.
    putU16(fmt12.data() + 14, 12);
    putU32(fmt12.data() + 8, 0);
    writeBytes(dir.file("b12.wav"), riffWave(fmt12, data));
    TRIFFWaveFileconverterfrm d;
    try {
        prepare(d, dir.file("b12.wav"), dir.file("b12_PCM.wav"));
        ADD_FAILURE() << "accepted";
    } catch (const EACMConversionError& e) {
        EXPECT_STREQ(e.what(), ("\"" + dir.file("b12.wav") + "\" (PCM: 8000 Hz, 12 Bit, 2 channels) cannot be converted "
                                "to PCM: 8000 Hz, 16 Bit, Stereo: no codec here reads its format.").c_str());
    }
}

TEST_F(ConverterTest, AConversionWhoseLastBlocksGiveNoAudioEndsAtOneHundredPercent) {
    // Skipped where no MPEG layer 3 encoder exists, since the source is made with one.
    if (!codec::encoderAvailable(codec::kTagMpegLayer3)) GTEST_SKIP() << "no MPEG layer 3 encoder";
    // MPEG layer 3 in WAVE whose second half is silence a decoder finds no
    // frame in, as a recorder cut off mid-write leaves it.
    TkaWaveFormat mp3;
    const std::string pcm = pcmWav("tone.wav", 2, 44100, 16, 3.0);
    std::vector<uint8_t> frames = wavData(convertFile(readBytes(pcm), codecHolder(codec::kTagMpegLayer3, 2, 44100)), &mp3);
    // The encoded frames are followed by as many zero bytes, the silence in which a decoder finds
    // no frame.
    frames.resize(frames.size() * 2, 0);
    const std::string src = dir.file("cut.wav");
    writeBytes(src, wavFile(mp3, frames));
    TRIFFWaveFileconverterfrm d;
    prepare(d, src, pcmCopyName(src));
    QString lastBlock;
    d.kaAudioConvertor1.OnAudioConverted = [&, prev = d.kaAudioConvertor1.OnAudioConverted](
                                               TkaAudioConvertor* c, const void* p, int32_t n, bool& abort) {
        prev(c, p, n, abort);
        lastBlock = d.lblPercent->text();
    };
    d.btnStartClick();
    // chopped(1) drops the "%": the last block that gave audio is expected to leave the label
    // below 100.
    EXPECT_LT(lastBlock.chopped(1).toInt(), 100);   // the blocks that gave audio end early
    // Nothing changes the percentage after "Complete" is said.
    EXPECT_TRUE(scripted().sawMessage("Complete"));
    // Once the conversion completes, the label must read "100%", even though no block reached it.
    EXPECT_EQ(d.lblPercent->text().toStdString(), "100%");
    EXPECT_EQ(d.ModalResult(), mrOk);
}
