// The CD player on the drive the program really uses: a disc image played
// digitally, and a machine without any drive.
#include <gtest/gtest.h>

#include <QApplication>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "mainwindow/SonvelaMain.h"
#include "mainwindow/SonvelaMain_cd.h"
#include "platform/audio/audio_backend.h"
#include "platform/audio/wave_notices.h"
#include "platform/cd/cd_commands.h"
#include "platform/cd/cd_sheet_copy.h"
#include "platform/cd/cdio_drive.h"
#include "platform/prompts.h"
#include "tests/support/cd_image.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/wave_fixtures.h"

using namespace sv;
using namespace sv::test;

namespace {

constexpr int32_t F = kCdFramesPerSecond;

class CdDiscTest : public ::testing::Test {
protected:
    TempExeDir dir;
    std::unique_ptr<TSVMainfrm> main;
    CdioDrive* drive = nullptr;

    void SetUp() override {
        setAudioBackend(AudioBackend::Virtual);
        setVirtualAudioManual(true);
        deliverWaveNotices();
        ::setenv("SONVELA_AUDIO_CAPTURE", dir.file("heard.wav").c_str(), 1);
    }
    void TearDown() override {
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setCdDrive(nullptr);
        deliverWaveNotices();
        ::unsetenv("SONVELA_AUDIO_CAPTURE");
        setAudioBackend(AudioBackend::Auto);
    }
    void use(const std::string& source) {
        auto d = std::make_unique<CdioDrive>(source);
        drive = d.get();
        setCdDrive(std::move(d));
    }
    void start(std::vector<std::string> args = {}) {
        main = std::make_unique<TSVMainfrm>(std::move(args));
        installCdCommands(main.get());
        main->cdBeep = [] {};
        main->Panel2->resize(700, main->Panel2->height());
        main->FormActivate();
    }
    bool playingShown() { return !main->SpeedButton38->isEnabled() && main->SpeedButton37->isEnabled(); }
};

TEST_F(CdDiscTest, WithoutADriveThePanelSaysSoAndNothingPlays) {
    use(dir.file("no-drive-here"));
    start();
    main->SpeedButton10Click();
    EXPECT_TRUE(main->Panel2->isHidden());
    ASSERT_EQ(scripted().messages().size(), 1u);
    EXPECT_EQ(scripted().messages()[0], mciGetErrorString(kCdNoDrive));
    EXPECT_TRUE(main->tema->isHidden());
    // The poll finds the panel gone and stops, without a word.
    main->Timer1Timer();
    EXPECT_FALSE(main->Timer1->isActive());
    EXPECT_FALSE(playingShown());
    EXPECT_EQ(scripted().messages().size(), 1u);

    // Exiting asks only whether to exit.
    scripted().answer(mrYes);
    EXPECT_TRUE(main->FormCloseQuery());
    EXPECT_FALSE(scripted().sawMessage("The CD is playing. Do you still want to exit?"));
}

TEST_F(CdDiscTest, CommandLineCdWithoutADriveSaysSoOnce) {
    use(dir.file("no-drive-here"));
    start({"-CD"});
    EXPECT_TRUE(main->Panel2->isHidden());
    EXPECT_FALSE(playingShown());
    ASSERT_EQ(scripted().messages().size(), 1u);
    EXPECT_EQ(scripted().messages()[0], mciGetErrorString(kCdNoDrive));
}

TEST_F(CdDiscTest, CommandLineCdPlaysTheImagesFirstTrackIntoTheSoundCard) {
    const CdImage img = writeCdImage(dir.path(), "disc", {3 * F, 2 * F});
    use(img.cue);
    start({"-CD"});
    ASSERT_FALSE(main->Panel2->isHidden());
    EXPECT_TRUE(playingShown());
    ASSERT_EQ(main->CdTrackButtons.size(), 2u);
    EXPECT_EQ(main->Label10->text(), "0:0:5");
    for (int i = 0; i < 30; ++i) {
        drive->waitForReadAhead();
        pumpVirtualAudio(50);
        deliverWaveNotices();
    }
    main->Timer1Timer();
    EXPECT_EQ(main->Label4->text(), "0:0:1");
    EXPECT_EQ(main->Label5->text(), "1");
    EXPECT_EQ(main->Label6->text(), "0:0:3");
    main->SpeedButton36Click();

    // The capture holds the start of track 1, after the start-up silence.
    const std::vector<int16_t> heard = heardMusic(dir.file("heard.wav"));
    ASSERT_GE(heard.size(), size_t(F) * 588 * 2);
    EXPECT_TRUE(std::equal(heard.begin(), heard.end(), img.samples.begin()));
}

// An image has no tray to push: the player's own roads close it, Play and
// the panel's opening as a drive pulls its tray in, and Eject on an open
// tray; each puts the disc back.
TEST_F(CdDiscTest, AnEjectedImageComesBackWhenPlayOrThePanelClosesTheTray) {
    const CdImage img = writeCdImage(dir.path(), "disc", {3 * F, 2 * F});
    use(img.cue);
    start();
    main->SpeedButton10Click();
    main->SpeedButton43Click();
    std::string answer;
    mciSendString("status cdaudio mode", answer);
    ASSERT_EQ(answer, "open");

    main->SpeedButton38Click();
    EXPECT_FALSE(main->Panel2->isHidden());
    EXPECT_TRUE(playingShown());
    EXPECT_EQ(main->CdTrackButtons.size(), 2u);
    main->SpeedButton36Click();

    main->SpeedButton43Click();
    main->SpeedButton10Click();   // hidden with the tray open
    main->SpeedButton10Click();   // and shown again
    EXPECT_FALSE(main->Panel2->isHidden());
    EXPECT_EQ(main->Label10->text(), "0:0:5");

    main->SpeedButton43Click();
    main->SpeedButton43Click();   // Eject on an open tray closes it
    mciSendString("status cdaudio media present", answer);
    EXPECT_EQ(answer, "true");
    EXPECT_EQ(scripted().messages(), std::vector<std::string>{});
}

// A run killed while it plays a disc image leaves the private copy of its
// sheet behind; the next start removes it, and nothing else: the copy of a
// run still playing, and a folder the user made under a name of that
// shape, stay.
TEST_F(CdDiscTest, SheetCopiesOfKilledRunsGoAtTheNextStart) {
    const CdImage img = writeCdImage(dir.path(), "disc", {3 * F, 2 * F});
    // A mixed-case name: libcdio reads it through a copy.
    const std::string sheet = dir.file("Disc.Cue");
    writeBytes(sheet, readBytes(img.cue));
    const std::string tmp = dir.file("tmp/");
    ::mkdir(tmp.c_str(), 0700);
    ::setenv("TMPDIR", tmp.c_str(), 1);
    auto folders = [&] {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(tmp)) names.insert(e.path().filename());
        return names;
    };
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    auto playing = [&] {
        const pid_t run = ::fork();
        if (run == 0) {
            CdioDrive drive(sheet);
            CdToc toc;
            if (drive.readToc(toc) != kCdOk) ::_exit(1);
            (void)!::write(ready[1], "x", 1);
            for (;;) ::pause();
        }
        char c = 0;
        EXPECT_EQ(::read(ready[0], &c, 1), 1);
        return run;
    };
    const pid_t killed = playing();
    const std::set<std::string> killedCopy = folders();
    ASSERT_EQ(killedCopy.size(), 1u);
    ::kill(killed, SIGKILL);
    ::waitpid(killed, nullptr, 0);
    const pid_t running = playing();
    const std::string mine = tmp + "sonvela-sheet-Mine01";
    ::mkdir(mine.c_str(), 0700);
    writeBytes(mine + "/disc.cue", {'m', 'y', '\n'});
    ASSERT_EQ(folders().size(), 3u);

    start();
    std::set<std::string> left = folders();
    EXPECT_EQ(left.count(*killedCopy.begin()), 0u) << "the killed run's copy stays";
    EXPECT_EQ(left.size(), 2u) << "the running program's copy or the user's folder is gone";
    EXPECT_EQ(readBytes(mine + "/disc.cue"), (std::vector<uint8_t>{'m', 'y', '\n'}));

    ::kill(running, SIGKILL);
    ::waitpid(running, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    removeStaleCdSheetCopies();
    EXPECT_EQ(folders(), std::set<std::string>{"sonvela-sheet-Mine01"});
    ::unsetenv("TMPDIR");
}

} // namespace
