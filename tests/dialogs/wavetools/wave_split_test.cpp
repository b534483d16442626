/*
 * Tests three ways of splitting a WAVE file: pieces of one size, tracks that end at a silence, and
 * tracks of listed lengths. Each test writes a source into the fixture's own folder, runs a split,
 * and reads the outputs' header fields at fixed offsets: 4 is the RIFF size and 40 the data size
 * of a 44-byte header. Most tests then join the outputs with the concatenation tool and expect the
 * source's bytes, so split and join are checked against each other. Refusals must throw an exact
 * text and leave the folder's snapshot unchanged.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dialogs/wave_concat.h"
#include "dialogs/wave_split.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "tests/dialogs/wavetools/wave_fixture.h"
#include "tests/support/scripted_prompts.h"

namespace sv::test {
namespace {

struct Layout {
    int bits;
    int channels;
};
// Every mix of 8 or 16 bits with mono or stereo, so frame sizes of 1, 2, 2 and 4 bytes are all
// covered.
const Layout kLayouts[] = {{8, 1}, {8, 2}, {16, 1}, {16, 2}};

// Label for SCOPED_TRACE: {16, 2} gives "16-bit stereo".
std::string layoutName(const Layout& l) {
    return std::to_string(l.bits) + "-bit " + (l.channels == 2 ? "stereo" : "mono");
}

// Each test gets its own TempExeDir. Piece and track names are derived from "song.wav", so they
// come out as "song~1.wav" and "song~Track1.wav".
class WaveSplit : public ::testing::Test {
protected:
    TempExeDir dir;
    std::string src() const { return dir.file("song.wav"); }

    // Joins pieces back and checks that the result is the original file.
    void expectJoinsBack(const std::vector<std::string>& pieces, const Bytes& original) {
        const std::string target = dir.file("joined.out");
        ConcatPlan plan = planConcatenation(pieces, target);
        writeConcatenation(plan, target);
        EXPECT_EQ(readAll(target), original);
        // Removed so that later joins in the same test, and folder snapshots, do not see it.
        std::filesystem::remove(target);
    }

    // A refusal must be a WaveToolError carrying exactly this text. Any other exception escapes
    // and fails the test. The folder is compared even when nothing was thrown, so a refusal may
    // leave no partial file behind.
    void expectRefused(const std::function<void()>& job, const std::string& text) {
        const auto before = snapshot(dir.path());
        try {
            job();
            ADD_FAILURE() << "not refused: " << text;
        } catch (const WaveToolError& e) {
            EXPECT_EQ(std::string(e.what()), text);
        }
        EXPECT_EQ(snapshot(dir.path()), before);
    }
};

// --- pieces of one size ---------------------------------------------------

TEST_F(WaveSplit, TenThousandBytesInThousandsMakeElevenPiecesTheLastEmpty) {
    const SampleFormat f = SampleFormat::pcm(8000, 16, 2);
    const Bytes data = loudData(f, 2500);
    writeWave(src(), f, data);
    std::vector<std::pair<int64_t, int64_t>> seen;
    auto pieces = splitBySize(src(), PieceUnit::KBytes, 1, [&](int64_t d, int64_t t) { seen.push_back({d, t}); });
    ASSERT_EQ(pieces.size(), 11u);
    EXPECT_EQ(pieces[0], dir.file("song~1.wav"));
    EXPECT_EQ(pieces[10], dir.file("song~11.wav"));
    const Bytes last = readAll(pieces[10]);
    // The empty piece is a bare header: data size 0, RIFF size 36 = 44 - 8.
    EXPECT_EQ(last.size(), 44u);
    EXPECT_EQ(u32At(last, 40), 0u);
    EXPECT_EQ(u32At(last, 4), 36u);
    const Bytes first = readAll(pieces[0]);
    EXPECT_EQ(u32At(first, 40), 1000u);
    const Bytes whole = readAll(src());
    // Bytes 20 to 35 are the fmt chunk's body, which each piece copies from the source.
    EXPECT_EQ(Bytes(first.begin() + 20, first.begin() + 36), Bytes(whole.begin() + 20, whole.begin() + 36));
    // Progress is reported once before the first piece and once after each piece: 11 pieces give
    // 12 calls, from (0, 11) to (11, 11).
    ASSERT_EQ(seen.size(), 12u);
    EXPECT_EQ(seen.front(), std::make_pair(int64_t(0), int64_t(11)));
    EXPECT_EQ(seen.back(), std::make_pair(int64_t(11), int64_t(11)));
    expectJoinsBack(pieces, readAll(src()));
}

TEST_F(WaveSplit, RemainderPieceHoldsTheRest) {
    // One byte per frame: 10500 bytes make ten 1000-byte pieces and a 500-byte remainder.
    const SampleFormat f = SampleFormat::pcm(8000, 8, 1);
    writeWave(src(), f, loudData(f, 10500));
    auto pieces = splitBySize(src(), PieceUnit::KBytes, 1);
    ASSERT_EQ(pieces.size(), 11u);
    EXPECT_EQ(u32At(readAll(pieces[10]), 40), 500u);
}

TEST_F(WaveSplit, EveryLayoutAndUnitJoinsBackToTheOriginal) {
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(layoutName(l));
        // At 1000 frames a second, 3700 frames split into 1 s pieces, 1300 ms pieces and 2000-byte
        // pieces never divide evenly, so every split leaves a short last piece.
        const SampleFormat f = SampleFormat::pcm(1000, l.bits, l.channels);
        writeWave(src(), f, loudData(f, 3700));
        const Bytes original = readAll(src());
        expectJoinsBack(splitBySize(src(), PieceUnit::Seconds, 1), original);
        expectJoinsBack(splitBySize(src(), PieceUnit::Milliseconds, 1300), original);
        expectJoinsBack(splitBySize(src(), PieceUnit::KBytes, 2), original);
    }
}

TEST_F(WaveSplit, DurationUnitsAgreeOnTheirDefaults) {
    const SampleFormat f = SampleFormat::pcm(44100, 16, 2);
    // 44100 × 2 channels × 2 bytes = 176400 bytes a second. Two minutes, 120 s and 120000 ms must
    // give the same size.
    EXPECT_EQ(pieceBytes(PieceUnit::Minutes, 2, f), 120 * 176400);
    EXPECT_EQ(pieceBytes(PieceUnit::Seconds, 120, f), 120 * 176400);
    EXPECT_EQ(pieceBytes(PieceUnit::Milliseconds, 120000, f), 120 * 176400);
    EXPECT_EQ(pieceBytes(PieceUnit::KBytes, 500, f), 500000);
}

TEST_F(WaveSplit, PieceSizesAreWholeFramesOfAtLeastOneFrame) {
    const SampleFormat mono16 = SampleFormat::pcm(44100, 16, 1);  // 88200 bytes a second
    EXPECT_EQ(pieceBytes(PieceUnit::Milliseconds, 7, mono16), 616);  // 617.4 rounded down to frames
    const SampleFormat stereo16 = SampleFormat::pcm(100, 16, 2);
    // 400 bytes a second makes 1 ms worth 0.4 bytes. That is raised to one whole 4-byte frame.
    EXPECT_EQ(pieceBytes(PieceUnit::Milliseconds, 1, stereo16), 4);
    EXPECT_EQ(pieceBytes(PieceUnit::KBytes, 0, stereo16), 0);
    EXPECT_EQ(pieceBytes(PieceUnit::Minutes, -3, stereo16), 0);
    // A huge value saturates instead of overflowing.
    SampleFormat fast = stereo16;
    // 0xFFFFFFFF bytes a second × 60 × INT32_MAX is beyond the range of int64, so the result must
    // stay positive rather than wrap.
    fast.nAvgBytesPerSec = 0xFFFFFFFFu;
    EXPECT_GT(pieceBytes(PieceUnit::Minutes, INT32_MAX, fast), 0);

    // Each piece then starts on a frame.
    writeWave(src(), mono16, loudData(mono16, 3000));
    // 3000 two-byte frames with 616-byte pieces: an odd data size would mean a piece had cut a
    // frame in half.
    for (const auto& p : splitBySize(src(), PieceUnit::Milliseconds, 7))
        EXPECT_EQ(u32At(readAll(p), 40) % 2, 0u) << p;
}

// Only the file name's part before its first dot is kept: "my song.final.wav" gives "my
// song~1.wav", and the dot in "take.2" is left alone. 1500 bytes make two pieces.
TEST_F(WaveSplit, ADotInAFolderNameDoesNotCutThePieceNames) {
    std::filesystem::create_directory(dir.file("take.2"));
    const std::string path = dir.file("take.2/my song.final.wav");
    const SampleFormat f = SampleFormat::pcm(8000, 8, 1);
    writeWave(path, f, loudData(f, 1500));
    auto pieces = splitBySize(path, PieceUnit::KBytes, 1);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0], dir.file("take.2/my song~1.wav"));
    EXPECT_TRUE(fileExists(pieces[1]));
    // "c" has no dot, so the whole path stays the base.
    EXPECT_EQ(splitBase("/a.b/c"), "/a.b/c");
}

TEST_F(WaveSplit, ChunksAfterTheSamplesAreNotAudio) {
    const SampleFormat f = SampleFormat::pcm(8000, 8, 2);
    const Bytes data = loudData(f, 1000);
    // A chunk after the data chunk, which the pieces must not carry as audio.
    const Bytes list = {'L', 'I', 'S', 'T', 4, 0, 0, 0, 'I', 'N', 'F', 'O'};
    writeWave(src(), f, data, list);
    auto pieces = splitBySize(src(), PieceUnit::KBytes, 1);
    ASSERT_EQ(pieces.size(), 3u);  // 2000 bytes: two full pieces and an empty one
    // Three 44-byte headers and the 1000 two-byte frames. The LIST chunk's 12 bytes are in none of
    // them.
    EXPECT_EQ(readAll(pieces[0]).size() + readAll(pieces[1]).size() + readAll(pieces[2]).size(), 3 * 44 + 2000u);
    // The joined result equals the source without its trailing chunk.
    expectJoinsBack(pieces, waveBytes(f, data));
}

TEST_F(WaveSplit, RefusalsBySizeLeaveTheFolderUnchanged) {
    const SampleFormat f = SampleFormat::pcm(8000, 16, 1);
    writeWave(src(), f, loudData(f, 400));
    expectRefused([&] { splitBySize(dir.file("none.wav"), PieceUnit::KBytes, 1); }, wavetext::kFileMissing);
    expectRefused([&] { splitBySize(src(), PieceUnit::KBytes, 0); }, wavetext::kBadPieceSize);
    expectRefused([&] { splitBySize(src(), PieceUnit::Seconds, -1); }, wavetext::kBadPieceSize);
    expectRefused([&] { splitBySize(src(), PieceUnit::KBytes, 1); }, wavetext::kShorterThanPiece);

    SampleFormat adpcm = f;
    // Any tag other than PCM is refused, whatever the data.
    adpcm.wFormatTag = kFormatAdpcm;
    writeWave(src(), adpcm, Bytes(3000, 1));
    expectRefused([&] { splitBySize(src(), PieceUnit::KBytes, 1); }, wavetext::kNotPcm);

    SampleFormat dead = f;
    dead.nAvgBytesPerSec = 0;
    writeWave(src(), dead, Bytes(3000, 1));
    expectRefused([&] { splitBySize(src(), PieceUnit::Seconds, 1); }, wavetext::kDamagedFormat);
    dead = f;
    dead.nBlockAlign = 0;
    writeWave(src(), dead, Bytes(3000, 1));
    expectRefused([&] { splitBySize(src(), PieceUnit::KBytes, 1); }, wavetext::kDamagedFormat);

    // Thirty zero bytes carry no RIFF header at all, and are reported as kNotPcm.
    writeAll(src(), Bytes(30, 0));
    expectRefused([&] { splitBySize(src(), PieceUnit::KBytes, 1); }, wavetext::kNotPcm);
}

// Sources are only read, so a read-only file (or one on read-only media,
// which refuses write access to root as well) splits and joins. The kernel
// tells each close of the file and whether it had been open for writing.
TEST_F(WaveSplit, AReadOnlySourceSplitsAndJoins) {
    const SampleFormat f = SampleFormat::pcm(8000, 8, 1);
    writeWave(src(), f, loudData(f, 3000));
    const Bytes original = readAll(src());
    ::chmod(src().c_str(), 0444);
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, src().c_str(), IN_CLOSE_WRITE | IN_CLOSE_NOWRITE), 0);

    const auto pieces = splitBySize(src(), PieceUnit::KBytes, 1);
    // 3000 bytes give three full pieces and the empty fourth.
    EXPECT_EQ(pieces.size(), 4u);
    expectJoinsBack(pieces, original);
    // Joining the source alone checks that the concatenation side also opens it read-only.
    expectJoinsBack({src()}, original);

    uint32_t seen = 0;
    // The loop walks variable-length records, each a header followed by len name bytes, and ORs
    // every event mask into seen.
    alignas(inotify_event) char events[4096];
    for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;)
        for (char* p = events; p < events + n; p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len)
            seen |= reinterpret_cast<inotify_event*>(p)->mask;
    ::close(watch);
    EXPECT_TRUE(seen & IN_CLOSE_NOWRITE);
    EXPECT_FALSE(seen & IN_CLOSE_WRITE) << "a source was opened for writing";
}

TEST_F(WaveSplit, AFailedCreateIsAnIoErrorAndKeepsEarlierPieces) {
    const SampleFormat f = SampleFormat::pcm(8000, 8, 1);
    writeWave(src(), f, loudData(f, 3500));
    // The hook makes the create of the third piece fail with EACCES. The split must then throw
    // FileIOError rather than a refusal.
    setCreateFaultHook([](const std::string& p) { return p.find("~3.wav") != std::string::npos ? EACCES : 0; });
    EXPECT_THROW(splitBySize(src(), PieceUnit::KBytes, 1), FileIOError);
    // Cleared before the checks, so a failing expectation cannot leave the hook set for later
    // tests.
    setCreateFaultHook({});
    EXPECT_TRUE(fileExists(dir.file("song~2.wav")));
    EXPECT_FALSE(fileExists(dir.file("song~3.wav")));
    // No file whose name holds ".part" may remain after the failure.
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().string().find(".part"), std::string::npos) << e.path();
}

// --- tracks at silences ---------------------------------------------------

TEST_F(WaveSplit, SilenceThresholdsRoundHalfToEven) {
    // Rounded to whole sample values. The half cases in the comments are half of 127 (63.5) and
    // half of 32767 (16383.5), both going to the even neighbour.
    EXPECT_EQ(silenceThreshold(10, 8), 13);
    EXPECT_EQ(silenceThreshold(10, 16), 3277);
    EXPECT_EQ(silenceThreshold(50, 8), 64);  // 63.5
    EXPECT_EQ(silenceThreshold(50, 16), 16384);  // 16383.5
    EXPECT_EQ(silenceThreshold(0, 16), 0);
}

TEST_F(WaveSplit, EachTrackEndsWithTheSilenceThatClosedIt) {
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(layoutName(l));
        // At 50 frames a second the 1 s limit is 50 frames. Track 1 is 80 loud frames plus the 50
        // quiet ones that reach the limit: 130. Track 2 is the other 25 quiet frames and then 40 +
        // 25 + 30, which is 120, because the 25-frame quiet stays under the limit.
        const SampleFormat f = SampleFormat::pcm(50, l.bits, l.channels);
        // 1 s limit = 50 frames. Sound, 1.5 s quiet, sound, 0.5 s quiet, sound.
        const Bytes data = loudData(f, 80) + quietData(f, 75) + loudData(f, 40, 2) + quietData(f, 25) + loudData(f, 30);
        writeWave(src(), f, data);
        auto tracks = splitAtSilences(src(), 10, 1);
        ASSERT_EQ(tracks.size(), 2u);
        EXPECT_EQ(tracks[0], dir.file("song~Track1.wav"));
        EXPECT_EQ(u32At(readAll(tracks[0]), 40), uint32_t(130 * f.nBlockAlign));
        EXPECT_EQ(u32At(readAll(tracks[1]), 40), uint32_t(120 * f.nBlockAlign));
        expectJoinsBack(tracks, readAll(src()));
    }
}

TEST_F(WaveSplit, NoSilenceGivesOneTrackWithEverything) {
    const SampleFormat f = SampleFormat::pcm(100, 16, 2);
    writeWave(src(), f, loudData(f, 1000));
    std::vector<int64_t> shown;
    // One track gives progress values 0 and 1 only.
    auto tracks = splitAtSilences(src(), 10, 2, [&](int64_t d, int64_t) { shown.push_back(d); });
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(readAll(tracks[0]), readAll(src()));
    EXPECT_EQ(shown, (std::vector<int64_t>{0, 1}));
}

TEST_F(WaveSplit, ALongSilenceMakesTracksOfSilenceAndAnEndingOneLeavesAnEmptyTrack) {
    const SampleFormat f = SampleFormat::pcm(20, 8, 1);  // 1 s = 20 values
    // Trace: 30 loud + 20 quiet = 50 closes track 1. The next two runs of 20 quiet values are each
    // a full silence and each a track. Then 10 loud + 20 quiet = 30. The closing silence leaves an
    // empty fifth track.
    writeWave(src(), f, loudData(f, 30) + quietData(f, 60) + loudData(f, 10) + quietData(f, 20));
    auto tracks = splitAtSilences(src(), 10, 1);
    ASSERT_EQ(tracks.size(), 5u);
    const uint32_t sizes[] = {50, 20, 20, 30, 0};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(u32At(readAll(tracks[i]), 40), sizes[i]) << i;
    expectJoinsBack(tracks, readAll(src()));
}

TEST_F(WaveSplit, AStereoTrackEndsAtTheEndOfItsFrame) {
    // The quiet run starts on the right channel of frame 29 and completes on
    // the left channel of frame 49: the track must take that frame's right
    // value too, or every later track would start on the right channel.
    const SampleFormat f = SampleFormat::pcm(10, 16, 2);  // limit 2 s = 40 values
    // Four-byte frames; the 1 s limit at 10 frames a second is 20 frames, or 40 channel values.
    Bytes data = loudData(f, 30) + quietData(f, 19) + loudData(f, 1) + loudData(f, 25, 3);
    // Quiet values: one on frame 29's right, 38 on frames 30 to 48, one on frame 49's left, 40 in
    // all. Track 1 ends after frame 49: 50 frames, 200 bytes.
    data[29 * 4 + 2] = data[29 * 4 + 3] = 0;  // frame 29, right
    data[49 * 4] = data[49 * 4 + 1] = 0;      // frame 49, left
    writeWave(src(), f, data);
    auto tracks = splitAtSilences(src(), 10, 2);
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(u32At(readAll(tracks[0]), 40), uint32_t(50 * 4));
    EXPECT_EQ(u32At(readAll(tracks[1]), 40) % 4, 0u);
    expectJoinsBack(tracks, readAll(src()));
}

TEST_F(WaveSplit, RefusalsAtSilencesLeaveTheFolderUnchanged) {
    const SampleFormat f = SampleFormat::pcm(100, 8, 1);
    // Checked in order against a missing source, an A-law tag, a zero silence length, and a zero
    // sample rate with a zero byte rate.
    expectRefused([&] { splitAtSilences(src(), 10, 2); }, wavetext::kFileMissing);
    SampleFormat alaw = f;
    alaw.wFormatTag = kFormatALaw;
    writeWave(src(), alaw, Bytes(300, 127));
    expectRefused([&] { splitAtSilences(src(), 10, 2); }, wavetext::kNotPcm);
    writeWave(src(), f, quietData(f, 300));
    expectRefused([&] { splitAtSilences(src(), 10, 0); }, wavetext::kSilenceLength);
    SampleFormat dead = f;
    dead.nSamplesPerSec = 0;
    dead.nAvgBytesPerSec = 0;
    writeWave(src(), dead, quietData(f, 300));
    expectRefused([&] { splitAtSilences(src(), 10, 2); }, wavetext::kDamagedFormat);
}

// --- tracks by a list of lengths -----------------------------------------

TEST_F(WaveSplit, ListedLengthsThenTheRemainder) {
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(layoutName(l));
        const SampleFormat f = SampleFormat::pcm(100, l.bits, l.channels);
        // 100 frames a second: Intro is 200 frames and Song 400, and the other 130 of the 730 go
        // to a third track with an empty title.
        writeWave(src(), f, loudData(f, 730));
        std::vector<int64_t> shown;
        auto tracks = splitByLengths(src(), {{"Intro", 2}, {"Song", 4}},
                                     [&](int64_t d, int64_t t) { shown.push_back(d * 10 + t); });
        ASSERT_EQ(tracks.size(), 3u);
        EXPECT_EQ(tracks[0], dir.file("song - Track 1 - Intro.wav"));
        EXPECT_EQ(tracks[1], dir.file("song - Track 2 - Song.wav"));
        EXPECT_EQ(tracks[2], dir.file("song - Track 3 - .wav"));
        EXPECT_EQ(u32At(readAll(tracks[1]), 40), 400u * f.nBlockAlign);
        EXPECT_EQ(u32At(readAll(tracks[2]), 40), 130u * f.nBlockAlign);
        EXPECT_EQ(shown, (std::vector<int64_t>{3, 13, 23, 33}));
        expectJoinsBack(tracks, readAll(src()));
    }
}

TEST_F(WaveSplit, LengthsThatFillTheFileLeaveNoRemainder) {
    const SampleFormat f = SampleFormat::pcm(100, 16, 2);
    writeWave(src(), f, loudData(f, 500));
    // Exactly 5 s of 5 s: no remainder track, unlike splitBySize's empty last piece.
    auto tracks = splitByLengths(src(), {{"a", 3}, {"b", 2}});
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_FALSE(fileExists(dir.file("song - Track 3 - .wav")));
    expectJoinsBack(tracks, readAll(src()));
}

TEST_F(WaveSplit, ListsThatDoNotFitAreRefusedWhole) {
    const SampleFormat f = SampleFormat::pcm(100, 8, 2);
    expectRefused([&] { splitByLengths(src(), {}); }, wavetext::kEmptyTrackList);
    expectRefused([&] { splitByLengths(src(), {{"a", 1}}); }, wavetext::kFileMissing);
    writeWave(src(), f, loudData(f, 500));
    expectRefused([&] { splitByLengths(src(), {{"a", 3}, {"b", 3}}); }, wavetext::kTracksTooLong);
    expectRefused([&] { splitByLengths(src(), {{"a", 3}, {"b", 0}}); }, wavetext::kTrackLength);
    expectRefused([&] { splitByLengths(src(), {{"a", -2}}); }, wavetext::kTrackLength);
    expectRefused([&] { splitByLengths(src(), {{"../escape", 1}}); }, wavetext::kTitleSlash);
    // Two INT32_MAX lengths whose sum is too large for int32 are still refused as too long.
    expectRefused([&] { splitByLengths(src(), {{"a", INT32_MAX}, {"b", INT32_MAX}}); }, wavetext::kTracksTooLong);
}

// A stated data size of 0 (a recorder that never finished its header) or
// one past the end is read as the sound window reads it: to the end. Each
// tool then takes every sample.
TEST_F(WaveSplit, DataSizesOfZeroOrPastTheEndRunToTheEnd) {
    const SampleFormat f = SampleFormat::pcm(100, 16, 1);   // 200 bytes a second
    const Bytes data = loudData(f, 300);
    // A size of 0 and one far past the end are both read as running to the end: 300 two-byte
    // frames, 600 bytes.
    for (uint32_t size : {0u, 100000u}) {
        SCOPED_TRACE(size);
        Bytes file = waveBytes(f, data);
        putU32(file.data() + 40, size);
        writeAll(src(), file);
        EXPECT_EQ(waveLength(src()).dataBytes, 600);

        auto pieces = splitBySize(src(), PieceUnit::Seconds, 1);
        // 200 bytes a second: three full 1 s pieces and an empty fourth.
        ASSERT_EQ(pieces.size(), 4u);
        expectJoinsBack(pieces, waveBytes(f, data));

        auto tracks = splitAtSilences(src(), 10, 1);
        ASSERT_EQ(tracks.size(), 1u);
        EXPECT_EQ(readAll(tracks[0]), waveBytes(f, data));

        const std::string target = dir.file("joined.out");
        writeConcatenation(planConcatenation({src(), src()}, target), target);
        // Two sources joined get a header stating their true total size.
        EXPECT_EQ(readAll(target), waveBytes(f, data + data));
    }
}

TEST_F(WaveSplit, LengthOfASourceInWholeSeconds) {
    const SampleFormat f = SampleFormat::pcm(100, 16, 1);
    writeWave(src(), f, loudData(f, 350));
    const WaveLength l = waveLength(src());
    // 700 bytes at 200 bytes a second is 3.5 s, which is reported as 3 whole seconds.
    EXPECT_EQ(l.dataBytes, 700);
    EXPECT_EQ(l.seconds, 3);
}

} // namespace
} // namespace sv::test
