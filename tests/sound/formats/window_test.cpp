// The sound window's readers and writers of the other formats, reached
// through the main window's Open and Save As, and their two dialogs.
#include <QLineEdit>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "dialogs/ParamDialog.h"
#include "dialogs/Txt.h"
#include "dialogs/formatselection.h"
#include "mainwindow/SonvelaMain_formats.h"
#include "platform/files.h"
#include "sound/engine/formats/g711.h"
#include "tests/mainwindow/files/file_fixture.h"
#include "tests/support/modal.h"

using namespace sv;
using namespace sv::test;

namespace {

// Builds a Sun audio file in memory: the ".snd" magic, then six 32-bit header words (data offset,
// data size, encoding, rate, channels, a zero word), then the data bytes unchanged. The offset of
// 28 is the magic's 4 bytes plus the six words' 24 bytes, so the data starts right after the
// header.
std::vector<uint8_t> sunFile(uint32_t encoding, uint32_t rate, uint32_t channels, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> f = {'.', 's', 'n', 'd'};
    // Each word is pushed most significant byte first, with shifts of 24, 16, 8 and 0. For
    // example, a rate of 22050 (0x5622) becomes the bytes 00 00 56 22.
    for (uint32_t x : {28u, uint32_t(data.size()), encoding, rate, channels, 0u})
        for (int sh = 24; sh >= 0; sh -= 8) f.push_back(uint8_t(x >> sh));
    f.insert(f.end(), data.begin(), data.end());
    return f;
}

// Reads the file's raw bytes into a string without translating line ends, so the tests can count
// '\r' and '\n' exactly.
std::string text(const std::string& path) {
    const auto b = readBytes(path);
    return std::string(b.begin(), b.end());
}

class FormatWindowTest : public FileCommandsTest {
protected:
    // Installs the format commands on the main window. Tests that open .au, .snd or raw files, or
    // save through the extra Save As rows, call this instead of plain start.
    void startWithFormats() {
        start();
        installFormatCommands(main.get());
    }
    // Saves the active sound through Save As with the row of the full
    // "Save Waveform" list.
    void saveAs(const std::string& name, int row) {
        // The filter row is queued before the file name, so the Save As dialog picks that row as
        // well as the name.
        chooseFilters().filters.push_back(row);
        scripted().answerFile(name);
        main->SaveAs2Click();
    }
};

TEST_F(FormatWindowTest, SunFileOpensByItsExtension) {
    // There are 8 data bytes and 16-bit stereo frames take 4 bytes each, so the sound has 2
    // frames. The file is 28 + 8 = 36 bytes, which is the size the first status panel shows.
    writeBytes(dir.file("s.au"), sunFile(3, 22050, 2, {0x12, 0x34, 0xAB, 0xCD, 0x00, 0x01, 0x80, 0x00}));
    startWithFormats();
    TSoundfrm* w = open(dir.file("s.au"));
    ASSERT_TRUE(w);
    EXPECT_EQ(openWindows(), 1);
    EXPECT_EQ(w->FrameCount(), 2);
    EXPECT_EQ(w->SampleFormat, SampleFormat::pcm(22050, 16, 2));
    EXPECT_EQ(w->FileName, dir.file("s.au"));
    EXPECT_FALSE(w->IsNew);
    EXPECT_TRUE(w->SoundLoaded);
    EXPECT_EQ(w->Zoom, 1);
    EXPECT_EQ(w->StatusPanels[0]->text(), "36 Bytes");
    EXPECT_EQ(w->StatusPanels[4]->text(), "Stereo");
    EXPECT_EQ(main->SoundLength, 2);
    EXPECT_EQ(main->RecentFile1, dir.file("s.au"));
    // The file stores 0x12 0x34 most significant byte first. The test expects the loaded sound to
    // hold 0x34 first, so the reader swaps each sample into low-byte-first order.
    EXPECT_EQ(w->Sound.bytes.data()[0], 0x34);
}

TEST_F(FormatWindowTest, UnreadableSunFilesLeaveNoWindow) {
    // The first file has a valid header but an encoding the reader refuses. The second is 11 bytes
    // of text with no ".snd" magic. The third is never written, so opening it fails with the
    // system's "no such file" error.
    writeBytes(dir.file("g.snd"), sunFile(27, 8000, 1, {1, 2}));
    writeBytes(dir.file("x.au"), {'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'u', 'n', 'd'});
    startWithFormats();
    open(dir.file("g.snd"));
    EXPECT_EQ(openWindows(), 0);
    EXPECT_TRUE(scripted().sawMessage("Sonvela only supports linear 8/16 bit or mulaw SND files"));
    open(dir.file("x.au"));
    EXPECT_EQ(openWindows(), 0);
    EXPECT_TRUE(scripted().sawMessage("Format seems corrupted."));
    open(dir.file("gone.au"));
    EXPECT_EQ(openWindows(), 0);
    EXPECT_TRUE(scripted().sawMessage("Error opening file " + dir.file("gone.au") + ": " + std::strerror(ENOENT) + "."));
    EXPECT_FALSE(main->SoundLoaded);
}

TEST_F(FormatWindowTest, SavingASunSoundAsksBeforeReplacingTheWaveBesideIt) {
    // Encoding 3 with 4 data bytes gives a 16-bit mono sound of 2 frames. Changing its first byte
    // and setting Modified makes closing ask about saving.
    writeBytes(dir.file("s.au"), sunFile(3, 8000, 1, {0x12, 0x34, 0x56, 0x78}));
    const std::vector<uint8_t> other = {'m', 'i', 'n', 'e'};
    writeBytes(dir.file("s.wav"), other);
    startWithFormats();
    TSoundfrm* w = open(dir.file("s.au"));
    ASSERT_TRUE(w);
    w->Sound.bytes.data()[0] = 9;
    w->Modified = true;

    // Closing: Yes to saving, No to replacing "s.wav", which the question
    // names (the one before was about "s.au"): the sound stays.
    scripted().answer(mrYes);
    // Answers are used in the order queued: Yes to the save question about s.au, then No to
    // replacing s.wav, which aborts the save.
    scripted().answer(mrNo);
    w->closeWindow();
    EXPECT_EQ(scripted().log.back().text, "The file " + dir.file("s.wav") + " already exists. Do you want to replace it?");
    EXPECT_EQ(openWindows(), 1);
    EXPECT_TRUE(w->Modified);
    EXPECT_EQ(readBytes(dir.file("s.wav")), other);

    // File > Save: Yes (about "s.au") leads to Save As, whose name is
    // "s.wav" again; No keeps that file too.
    scripted().answer(mrYes);
    // The first answer is Yes to saving; the file answer is the name given to Save As.
    scripted().answerFile(dir.file("s.au"));
    scripted().answer(mrNo);
    main->Save2Click();
    EXPECT_EQ(readBytes(dir.file("s.wav")), other);
    EXPECT_TRUE(w->Modified);

    // Yes to both replaces it with the sound.
    scripted().answer(mrYes);
    scripted().answer(mrYes);
    w->closeWindow();
    EXPECT_EQ(openWindows(), 0);
    const auto saved = readBytes(dir.file("s.wav"));
    // The saved file is a 44-byte wave header plus the sound's 4 data bytes, and byte 44 is the
    // first sample byte that was changed to 9. The Sun file is still its original 28 + 4 bytes.
    ASSERT_EQ(saved.size(), 48u);
    EXPECT_EQ(saved[44], 9);
    EXPECT_EQ(readBytes(dir.file("s.au")).size(), 32u);
}

TEST_F(FormatWindowTest, OperationsNoCommandReachesStillWork) {
    // Six data bytes of 16-bit mono give three samples: 1, -2 and 5.
    writeBytes(dir.file("s.wav"), canonicalWave(1000, 16, 1, {1, 0, 0xFE, 0xFF, 5, 0}));
    startWithFormats();
    TSoundfrm* w = open(dir.file("s.wav"));
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->salvar_ascii(dir.file("t")));
    // This pins the exact text salvar_ascii writes, including the trailing space; the ".txt"
    // extension is added to the name it was given.
    EXPECT_EQ(text(dir.file("t.txt")), "1000 1 2000 -2 ");
    ASSERT_TRUE(w->salvar_DVI_ADPCM(dir.file("d")));
    const auto d = readBytes(dir.file("d.wav"));
    ASSERT_EQ(d.size(), 48u + 512u);
    // Byte 20 of a canonical wave header is the low byte of the format tag. The DVI ADPCM file
    // carries tag 17, as the header read back at the end of the test confirms.
    EXPECT_EQ(d[20], 17);
    EXPECT_FALSE(w->Modified);

    w->Obrir_ADPCM(dir.file("d.wav"));
    EXPECT_EQ(w->FileName, dir.file("d.wav"));
    // Opening the ADPCM file leaves a temporary file in the same directory as the sound.
    EXPECT_TRUE(fileExists(dir.file("~svADPCM.tmp")));
    EXPECT_EQ(w->adpcmHeader.format.wFormatTag, 17);
    // The 3 frames are the ones from the 6-byte 16-bit mono wave opened earlier.
    EXPECT_EQ(w->FrameCount(), 3);   // no samples loaded
}

TEST_F(FormatWindowTest, RawFileAsksItsFormat) {
    writeBytes(dir.file("r.raw"), {1, 2, 3, 4, 5, 6, 7, 8, 9});
    startWithFormats();
    // The handler runs when the raw file's format dialog opens modally, so it has to be registered
    // before open is called.
    onModal<Tformatselectionfrm>([](Tformatselectionfrm& d) {
        EXPECT_EQ(d.windowTitle(), "Format Selection");
        EXPECT_EQ(d.rg1->ItemIndex(), 0);   // preset 11025 Hz, mono, 8 bits
        EXPECT_EQ(d.rg2->ItemIndex(), 0);
        EXPECT_EQ(d.rg3->ItemIndex(), 0);
        // Per the sound checked below, these clicks choose 44100 Hz, 16 bits and stereo, where
        // each frame takes 4 bytes.
        d.rg1->button(2)->click();
        d.rg2->button(1)->click();
        d.rg3->button(1)->click();
        d.Button1->click();
    });
    TSoundfrm* w = open(dir.file("r.raw"));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->SampleFormat, SampleFormat::pcm(44100, 16, 2));
    EXPECT_EQ(w->FrameCount(), 2);   // the ninth byte is not a whole frame
    // FileSize keeps all 9 bytes on disk even though only 8 of them form frames.
    EXPECT_EQ(w->FileSize, 9);

    // Stopping the dialog opens nothing, so only the window from the first open remains.
    onModal<Tformatselectionfrm>([](Tformatselectionfrm& d) { d.parar->click(); });
    open(dir.file("r.raw"));
    EXPECT_EQ(openWindows(), 1);
}

TEST_F(FormatWindowTest, LawWaveFilesComeThroughTheWaveDispatch) {
    auto f = canonicalWave(8000, 8, 1, {0xD5, 0x55, 0x2A});
    // Overwriting the low byte of the format tag turns the canonical PCM header into an A-law wave
    // (6); below, 7 marks mu-law.
    f[20] = 6;
    writeBytes(dir.file("a.wav"), f);
    auto g = canonicalWave(8000, 8, 4, {0xFF, 0xFF, 0xFF, 0xFF});
    g[20] = 7;
    writeBytes(dir.file("quad.wav"), g);
    startWithFormats();
    TSoundfrm* w = open(dir.file("a.wav"));
    ASSERT_TRUE(w);
    // A-law bytes are expanded to 16-bit PCM while loading, so the window shows 16 bits, not the
    // file's 8.
    EXPECT_EQ(w->SampleFormat, SampleFormat::pcm(8000, 16, 1));
    ASSERT_EQ(w->FrameCount(), 3);
    EXPECT_EQ(readSample(w->Sound.frame(0), int16_t{}), 8);
    EXPECT_EQ(readSample(w->Sound.frame(1), int16_t{}), -8);
    EXPECT_EQ(readSample(w->Sound.frame(2), int16_t{}), aLawExpand(0x2A));

    open(dir.file("quad.wav"));
    EXPECT_EQ(openWindows(), 1);
    EXPECT_TRUE(scripted().sawMessage("The file has 4 channels: only mono and stereo sounds can be opened."));
}

TEST_F(FormatWindowTest, CodedFilesThatOverstateTheirSizeAskAsPcmOnes) {
    // Data sizes past the end: a canonical header, and the fixed layout
    // with its samples from byte 58.
    auto f = canonicalWave(8000, 8, 1, {0xD5, 0x55, 0x2A});
    f[20] = 6;
    putU32(f.data() + 40, 1000);
    writeBytes(dir.file("a.wav"), f);
    // The fixed layout is 58 bytes: format tag at 20, channels at 22, rate at 24 and data size at
    // 54, followed by one sample byte.
    std::vector<uint8_t> g(58, 0);
    g[20] = 7;
    g[22] = 1;
    putU32(g.data() + 24, 8000);
    putU32(g.data() + 54, 1000);
    g.push_back(0xFF);
    writeBytes(dir.file("u.wav"), g);
    // The channel word is 0xFFFFFFFF. The message below prints it in full, showing that the count
    // is not cut down to 16 bits.
    writeBytes(dir.file("wide.au"), sunFile(3, 8000, 0xFFFFFFFFu, {0, 0}));
    startWithFormats();
    const char* question = "Format seems corrupted. Do you want to continue opening the waveform?";
    for (const char* file : {"a.wav", "u.wav"}) {
        scripted().answer(mrNo);
        open(dir.file(file));
        // Exactly one logged entry shows that the corrupt-size question is the only message before
        // the No takes effect.
        ASSERT_EQ(scripted().log.size(), 1u) << file;
        EXPECT_EQ(scripted().log.back().text, question) << file;
        EXPECT_EQ(scripted().log.back().caption, "Error") << file;
        EXPECT_EQ(openWindows(), 0) << file;
        EXPECT_FALSE(main->SoundLoaded) << file;

        scripted().answer(mrYes);
        TSoundfrm* w = open(dir.file(file));
        ASSERT_EQ(scripted().log.size(), 2u) << file;
        EXPECT_EQ(scripted().log.back().text, question) << file;
        ASSERT_TRUE(w) << file;
        // Every byte after the header, as the PCM reader takes them.
        EXPECT_EQ(w->FrameCount(), file[0] == 'a' ? int64_t(f.size()) - 44 : 1) << file;
        w->closeWindow();
        // Clearing the log makes the next file's size checks start from zero.
        scripted().log.clear();
    }
    // The channel count as the file holds it, not its low 16 bits.
    open(dir.file("wide.au"));
    EXPECT_EQ(openWindows(), 0);
    EXPECT_EQ(scripted().log.back().text,
              "The file has 4294967295 channels: only mono and stereo sounds can be opened.");
}

TEST_F(FormatWindowTest, SaveAsOffersEveryRowAndWritesEachFormat) {
    // A 3-frame, 16-bit stereo wave. Its mu-law copy is 44 + 3 × 2 one-byte samples = 50 bytes.
    const std::string a = wav("a.wav", 3, 16, 2);
    startWithFormats();
    TSoundfrm* w = open(a);
    ASSERT_TRUE(w);
    w->Modified = true;

    // Rows count from 1 in the filter list below: 2 is u-LAW, 3 a-LAW, 4 to 8 the text kinds, 9
    // raw.
    saveAs(dir.file("mu"), 2);
    EXPECT_EQ(scripted().log.back().request.filter,
              "PCM Waveforms (*.wav)|*.wav|u-LAW Waveforms (*.wav)|*.wav|a-LAW Waveforms(*.wav)|*.wav|"
              "Semicolon Delimited Value (*.csv)|*.csv|Comma Delimited Value (*.csv)|*.csv|"
              "Text (Space Delimited) (*.prn)|*.prn|Text (Tab Delimited) (*.txt)|*.txt|"
              "Personalized Text File (*.txt)|*.txt|Raw Data (*.raw)|*.raw|All files (*.*)|*.*");
    const auto mu = readBytes(dir.file("mu.wav"));
    ASSERT_EQ(mu.size(), 44u + 6);
    EXPECT_EQ(mu[20], 7);
    EXPECT_EQ(mu[44], muLawCompress(readSample(w->Sound.frame(0), int16_t{})));
    // Saving to a wave format clears Modified, renames the window and updates the recent-file
    // list.
    EXPECT_FALSE(w->Modified);
    EXPECT_EQ(w->FileName, dir.file("mu.wav"));
    EXPECT_EQ(main->RecentFile1, dir.file("mu.wav"));

    saveAs(dir.file("al"), 3);
    EXPECT_EQ(readBytes(dir.file("al.wav"))[20], 6);

    const int16_t s0 = int16_t(readSample(w->Sound.frame(0), int16_t{}));
    const int16_t s1 = int16_t(readSample(w->Sound.frame(0) + 2, int16_t{}));
    const std::string first = std::to_string(s0);
    saveAs(dir.file("semi"), 4);
    // "channel1;channel2\n" is 18 characters, so the prefix compared runs through the first sample
    // of channel 1.
    EXPECT_EQ(text(dir.file("semi.csv")).substr(0, 18 + first.size()), "channel1;channel2\n" + first);
    saveAs(dir.file("comma"), 5);
    EXPECT_EQ(text(dir.file("comma.csv")).substr(0, 18), "channel1,channel2\n");
    saveAs(dir.file("space"), 6);
    EXPECT_EQ(text(dir.file("space.prn")).substr(0, 18), "channel1 channel2\n");
    // Even when the name is given as "tab.wav", the tab text row writes "tab.txt".
    saveAs(dir.file("tab.wav"), 7);
    const std::string tab = text(dir.file("tab.txt"));
    EXPECT_EQ(tab.substr(0, 18 + first.size() + 1 + std::to_string(s1).size() + 1),
              "channel1\tchannel2\n" + first + "\t" + std::to_string(s1) + "\n");
    EXPECT_EQ(std::count(tab.begin(), tab.end(), '\n'), 4);   // header and all three frames
    // The window keeps the name from the last wave save, al.wav, because text exports do not
    // rename it.
    EXPECT_EQ(w->FileName, dir.file("al.wav"));   // the text files were exports
}

TEST_F(FormatWindowTest, PersonalisedTextTakesTheDialogsDelimiters) {
    const std::string a = wav("a.wav", 2, 8, 2);
    startWithFormats();
    TSoundfrm* w = open(a);
    ASSERT_TRUE(w);
    onModal<TTxtfrm>([](TTxtfrm& d) {
        EXPECT_EQ(d.windowTitle(), "Txt Selection");
        // Choosing Other for the column delimiter shows the edit box, which takes "|"; Enter makes
        // '\r' the line end.
        d.rd1->button(TTxtfrm::Other)->click();
        EXPECT_TRUE(d.Edit1->isVisibleTo(&d));
        d.Edit1->setText("|");
        d.rd2->button(TTxtfrm::Enter)->click();
        d.Button1->click();
    });
    saveAs(dir.file("mine"), 8);
    const std::string t = text(dir.file("mine.txt"));
    EXPECT_EQ(t.substr(0, 18), "channel1|channel2\r");
    // The sound has 2 frames, so the header line plus 2 data lines give 3 carriage returns.
    EXPECT_EQ(std::count(t.begin(), t.end(), '\r'), 3);

    // Cancel writes nothing.
    w->Modified = true;
    // Button2 cancels the personalised-text dialog, so no file is written and Modified stays set.
    onModal<TTxtfrm>([](TTxtfrm& d) { d.Button2->click(); });
    saveAs(dir.file("not"), 8);
    EXPECT_FALSE(fileExists(dir.file("not.txt")));
    EXPECT_TRUE(w->Modified);
}

TEST_F(FormatWindowTest, TextExportsLeaveTheSoundAsItWas) {
    const std::string a = wav("a.wav", 3, 16, 1);
    startWithFormats();
    TSoundfrm* w = open(a);
    ASSERT_TRUE(w);
    w->Modified = true;
    // The sound is drawn first so that the caption and status panels hold their shown values
    // before any export.
    w->mostrar_sonido(w->Zoom);
    const std::string caption = w->caption();
    const QString bytes = w->StatusPanels[0]->text();
    const int64_t fileSize = w->FileSize;
    ASSERT_EQ(w->StatusPanels[5]->text(), "Modified");

    // Each text type the program cannot open again: the file is written,
    // and the window is still the sound of a.wav, unsaved.
    const std::pair<int, const char*> rows[] = {{4, "s.csv"}, {5, "c.csv"}, {6, "p.prn"}, {7, "t.txt"}, {8, "o.txt"}};
    for (const auto& [row, file] : rows) {
        // Only row 8 opens the delimiter dialog, so a handler is queued for that row alone.
        if (row == 8) onModal<TTxtfrm>([](TTxtfrm& d) { d.Button1->click(); });
        saveAs(dir.file(file), row);
        EXPECT_TRUE(fileExists(dir.file(file))) << file;
        EXPECT_EQ(w->FileName, a) << file;
        EXPECT_EQ(w->caption(), caption) << file;
        EXPECT_TRUE(w->Modified) << file;
        EXPECT_EQ(w->StatusPanels[5]->text(), "Modified") << file;
        EXPECT_EQ(w->StatusPanels[0]->text(), bytes) << file;
        EXPECT_EQ(w->FileSize, fileSize) << file;
        // Exports add nothing to the recent-file list; it still holds only a.wav.
        EXPECT_EQ(recent(), (std::vector<std::string>{a, "", ""})) << file;
    }

    // Closing still offers to save the sound.
    scripted().answer(mrNo);
    w->closeWindow();
    EXPECT_EQ(scripted().log.back().text, "Do you wish to save the file a.wav ?");
    EXPECT_EQ(openWindows(), 0);

    // A new sound exported from its closing question is still unsaved: the
    // window stays.
    main->New2Click();
    TSoundfrm* n = main->soundWindows().back();
    n->Modified = true;
    scripted().answer(mrYes);
    // Answering Yes to the new sound's save question leads to Save As, where row 4 and the name
    // "x" write x.csv. The close is then abandoned because the sound still counts as unsaved.
    chooseFilters().filters.push_back(4);
    scripted().answerFile(dir.file("x"));
    n->closeWindow();
    EXPECT_TRUE(fileExists(dir.file("x.csv")));
    EXPECT_EQ(openWindows(), 1);
    EXPECT_TRUE(n->Modified);
}

TEST_F(FormatWindowTest, FailedExportKeepsTheSoundUnsaved) {
    const std::string a = wav("a.wav", 10);
    startWithFormats();
    TSoundfrm* w = open(a);
    ASSERT_TRUE(w);
    w->Modified = true;
    // Every file creation fails with EACCES until the hook is cleared, which happens right after
    // the save so later steps can create files.
    setCreateFaultHook([](const std::string&) { return EACCES; });
    saveAs(dir.file("x"), 2);
    setCreateFaultHook(nullptr);
    // The message shows the numeric error code, not the system's text for it.
    EXPECT_TRUE(scripted().sawMessage("Error " + std::to_string(EACCES) + " accessing the file, try another name."));
    EXPECT_TRUE(w->Modified);
    EXPECT_EQ(w->FileName, a);
}

TEST(FormatDialogs, FormatSelectionValues) {
    Tformatselectionfrm d;
    // preset selects the rate row that shows the edit box and fills it with the rate, because 8000
    // is not one of the fixed rows.
    d.preset(8000, 1, 8);
    EXPECT_EQ(d.rg1->ItemIndex(), 3);
    EXPECT_TRUE(d.Edit1->isVisibleTo(&d));
    EXPECT_EQ(d.Edit1->text(), "8000");
    d.Button1Click();
    EXPECT_EQ(d.result(), mrOk);
    EXPECT_EQ(d.SamplesPerSec, 8000);
    EXPECT_EQ(d.Channels, 1);
    EXPECT_EQ(d.BitsPerSample, 8);

    Tformatselectionfrm e;
    e.rg1->button(3)->click();
    // Non-numeric text and zero are both refused: each shows a message and leaves the result at 0,
    // so the dialog would stay open. Hence the two logged entries.
    for (const char* bad : {"abc", "0"}) {
        e.setResult(0);
        e.Edit1->setText(bad);
        e.Button1Click();
        EXPECT_EQ(e.result(), 0) << bad;   // stays open
    }
    EXPECT_EQ(scripted().log.size(), 2u);
    // A fixed rate row hides the box, and its value, 22050 here, replaces the custom rate.
    e.rg1->button(1)->click();
    EXPECT_FALSE(e.Edit1->isVisibleTo(&e));
    e.Button1Click();
    EXPECT_EQ(e.SamplesPerSec, 22050);
}

TEST(FormatDialogs, TxtChoicesGiveTheirCharacters) {
    TTxtfrm d;
    // The dialog starts with semicolon columns and newline lines.
    EXPECT_EQ(d.rd1->ItemIndex(), TTxtfrm::Semicolon);
    EXPECT_EQ(d.rd2->ItemIndex(), TTxtfrm::NewLine);
    d.rd1->button(TTxtfrm::Tab)->click();
    d.rd2->button(TTxtfrm::Enter)->click();
    EXPECT_FALSE(d.Edit1->isVisibleTo(&d));
    d.Button1Click();
    EXPECT_EQ(d.ColumnDelimiter, '\t');
    EXPECT_EQ(d.LineDelimiter, '\r');
    // CancelFlag stays 0 after OK.
    EXPECT_EQ(d.CancelFlag, 0);

    // "Other" with the box emptied keeps the ";" it set.
    TTxtfrm e;
    // Clicking Other for the line delimiter sets ';' at once, before OK.
    e.rd2->button(TTxtfrm::Other)->click();
    EXPECT_EQ(e.LineDelimiter, ';');
    e.Edit2->clear();
    e.Button1Click();
    EXPECT_EQ(e.LineDelimiter, ';');
    // The reject is posted to run once the modal loop from mostrar starts; a rejected dialog makes
    // mostrar return 1.
    QTimer::singleShot(0, &e, [&e] { e.reject(); });
    EXPECT_EQ(e.mostrar(), 1);
}

} // namespace
