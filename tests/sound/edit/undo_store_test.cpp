/*
 * Tests UndoStore, which writes each undo step of a sound to its own temporary file and reads the
 * newest one back to undo it. A step file is a 91-byte UndoFileHeader followed by the saved
 * frames. The header holds the start, the old length and the new length as 32-bit values, the
 * previous step's words in 60 bytes, the 18-byte format and a whole-sound flag. An edit calls
 * guardar_deshacer before it changes the sound and completar_guardar_deshacer after, which patches
 * in the new length; deshacer then puts the frames back. The tests cover naming, level limits, the
 * menu caption, failures that drop steps, and clearing files that ended runs left behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/exedir.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "sound/engine/undo_store.h"
#include "sound/engine/wave_file.h"
#include "tests/sound/edit/edit_test_util.h"
#include "tests/support/scripted_prompts.h"

using namespace sv;
using sv::test::bytesOf;
using sv::test::makeSound;
using sv::test::slurpFile;
using sv::test::spitFile;

namespace {

// Clears the create-fault hook when the test's scope ends, so a failed assertion cannot leave the
// hook active for later tests.
struct FaultReset {
    ~FaultReset() { setCreateFaultHook(nullptr); }
};

// Reads the 32-bit field at byte offset off and casts it to signed, so a stored start of -1
// compares as -1.
int32_t i32At(const std::vector<uint8_t>& v, size_t off) { return int32_t(getU32(v.data() + off)); }

} // namespace

TEST(UndoFile, LayoutIsByteExact) {
    test::TempExeDir dir;
    UndoStore store(dir.path(), "a");
    SoundBuffer s = makeSound(16, 2, 50);
    s.setSelection(3, 2);
    // Two steps are saved so that the newest header carries "Cut", the words of the step before
    // it. At 16 bits stereo a frame is 4 bytes, so the 2-frame selection at frame 3 stores 8
    // bytes.
    ASSERT_TRUE(store.guardar_deshacer("Cut", 2, false, s));
    ASSERT_TRUE(store.guardar_deshacer("Paste", 2, false, s));
    // Patches the newest step's new length, which is read back below at offset 8.
    store.completar_guardar_deshacer(7);

    const std::vector<uint8_t> f = slurpFile(store.newestPath());
    // 91 header bytes plus 2 frames of 4 bytes: 99 bytes.
    ASSERT_EQ(f.size(), 91u + 2 * 4);
    EXPECT_EQ(i32At(f, 0), 3);
    EXPECT_EQ(i32At(f, 4), 2);
    EXPECT_EQ(i32At(f, 8), 7);
    // The previous step's words, NUL-terminated in 60 bytes.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.data() + 12)), "Cut");
    // Bytes 15 to 71 are the rest of the 60-byte words field after "Cut", and all of them must be
    // zero.
    for (int i = 15; i < 72; ++i) EXPECT_EQ(f[i], 0) << i;
    uint8_t fmt[18];
    s.format.toBytes(fmt);
    // The format sits at bytes 72 to 89 exactly as SampleFormat::toBytes writes it. Byte 90 is the
    // whole flag, which is 0 for a selection step.
    EXPECT_TRUE(std::equal(fmt, fmt + 18, f.begin() + 72));
    EXPECT_EQ(f[90], 0);
    EXPECT_TRUE(std::equal(f.begin() + 91, f.end(), s.frame(3)));
}

TEST(UndoFile, WholeStepStartsAtZeroWithEveryFrame) {
    test::TempExeDir dir;
    UndoStore store(dir.path());
    SoundBuffer s = makeSound(8, 1, 20);
    s.setSelection(5, 3);
    // A whole step ignores the selection at 5 and the length 3. It starts at 0, records all 20
    // frames as the old length, stores 20 one-byte frames and sets the flag byte to 1.
    store.guardar_deshacer("Trim", 3, true, s);
    const std::vector<uint8_t> f = slurpFile(store.newestPath());
    EXPECT_EQ(i32At(f, 0), 0);
    EXPECT_EQ(i32At(f, 4), 20);
    EXPECT_EQ(f[90], 1);
    EXPECT_EQ(f.size(), 91u + 20);
}

TEST(UndoFile, HeaderRoundTripsAndCutsLongWords) {
    UndoFileHeader h;
    // A start of -1 checks that the field survives as a signed 32-bit value.
    h.start = -1;
    h.oldLength = 123456789;
    h.newLength = 42;
    // 80 characters are more than the field holds: toBytes keeps 59 and puts the NUL in the
    // field's last byte, 12 + 59 = 71.
    h.previousDescription = std::string(80, 'x');
    h.format = SampleFormat::pcm(44100, 16, 2);
    h.whole = true;
    uint8_t b[UndoFileHeader::kBytes];
    h.toBytes(b);
    EXPECT_EQ(b[12 + 59], 0);
    const UndoFileHeader r = UndoFileHeader::fromBytes(b);
    EXPECT_EQ(r.start, -1);
    EXPECT_EQ(r.oldLength, 123456789);
    EXPECT_EQ(r.newLength, 42);
    EXPECT_EQ(r.previousDescription, std::string(59, 'x'));
    EXPECT_EQ(r.format, h.format);
    EXPECT_TRUE(r.whole);
}

TEST(UndoStoreNames, FolderFollowsTheSound) {
    test::TempExeDir dir;
    // When the first argument is true the folder is the program's own. When it is false the folder
    // is the sound's, ending in a slash.
    EXPECT_EQ(UndoStore::folderFor(true, "/music/a.wav"), exeDir());
    EXPECT_EQ(UndoStore::folderFor(false, "/music/a.wav"), "/music/");
    // A combined sound has a name but no folder.
    EXPECT_EQ(UndoStore::folderFor(false, "a_b.wav"), exeDir());
    // Only the folder and the last extension are removed, so "a.b" is kept.
    EXPECT_EQ(UndoStore::baseNameFor("/music/a.b.wav"), "a.b");
    EXPECT_EQ(UndoStore::baseNameFor(""), "");
}

TEST(UndoStoreNames, TwoStoresOfOneNameNeverShareFiles) {
    test::TempExeDir dir;
    UndoStore a(dir.path(), "a"), b(dir.path(), "a");
    // Stores of the same name in the same folder still get distinct step paths, so neither can
    // overwrite or delete the other's steps.
    EXPECT_NE(a.pathFor(1), b.pathFor(1));
    EXPECT_EQ(extractFilePath(a.pathFor(1)), dir.path());
    // Step files begin with "~" and the base name and end in ".tmp", the shape the clean-up of
    // ended runs looks for.
    EXPECT_EQ(extractFileName(a.pathFor(1)).substr(0, 2), "~a");
    EXPECT_EQ(lowerFileExt(a.pathFor(1)), ".tmp");
}

// A sound whose name takes a whole folder entry edits, undoes and saves:
// its steps' names are cut to fit and stay its own. A name of two-byte
// characters is never cut inside one.
TEST(UndoStoreNames, ANameAsLongAsAFolderEntryTakesEditsUndoesAndSaves) {
    test::TempExeDir dir;
    std::string twoByte;
    while (twoByte.size() < 250) twoByte += "\xC3\xA9";   // 'e' with an acute accent
    // Both names are 251 bytes. The second is 125 two-byte UTF-8 characters plus "y". With ".wav"
    // each last path entry is exactly kLongestFileName bytes.
    for (const std::string& name : {std::string(251, 'y'), twoByte + "y"}) {
        const std::string path = dir.file(name + ".wav");
        ASSERT_EQ(path.size() - dir.path().size(), kLongestFileName);
        UndoStore a(UndoStore::folderFor(false, path), UndoStore::baseNameFor(path));
        UndoStore b(UndoStore::folderFor(false, path), UndoStore::baseNameFor(path));
        SoundBuffer s = makeSound(16, 2, 100);
        const auto before = bytesOf(s);
        s.setSelection(10, 30);
        ASSERT_TRUE(a.guardar_deshacer("Delete", 30, false, s));
        ASSERT_TRUE(b.guardar_deshacer("Delete", 30, false, s));
        EXPECT_NE(a.newestPath(), b.newestPath());
        for (const std::string& step : {a.newestPath(), b.newestPath()}) {
            const std::string stepName = extractFileName(step);
            EXPECT_LE(stepName.size(), kLongestFileName);
            // "~" + the start of the name, cut where a character begins.
            size_t cut = stepName.size();
            // Step names end in "-<process>-<serial>-<step>.tmp". Three backward searches for '-'
            // therefore stop at the dash before the process number, and kept is the part of the
            // sound's name that the store kept.
            for (int dash = 0; dash < 3; ++dash) cut = stepName.rfind('-', cut - 1);
            const std::string kept = stepName.substr(1, cut - 1);
            EXPECT_GT(kept.size(), 200u);
            EXPECT_EQ(name.compare(0, kept.size(), kept), 0);
            // A UTF-8 continuation byte has the top bits 10. If the first byte left out were one,
            // the cut would have split a character.
            EXPECT_NE(static_cast<unsigned char>(name[kept.size()]) & 0xC0, 0x80) << "a character cut in two";
        }
        // Deleting 30 four-byte frames at frame 10 moves the 60 frames from 40 to 99 down and
        // shrinks the buffer by 120 bytes. The region's new length is therefore 0.
        std::memmove(s.frame(10), s.frame(40), 60 * 4);   // the selection deleted
        s.bytes.resize(s.bytes.size() - 30 * 4);
        a.completar_guardar_deshacer(0);
        EXPECT_TRUE(a.deshacer(s).restored);
        EXPECT_EQ(bytesOf(s), before);

        // The sound is saved under the long name before both histories are cleared. A declared
        // data size of 400 is 100 frames of 16-bit stereo.
        ASSERT_EQ(writeWaveFile(path, s.format, s.bytes.data(), int64_t(s.bytes.size())), 0);
        a.Borrar_Deshacer();
        b.Borrar_Deshacer();
        EXPECT_EQ(probeWave(path).declaredSize, 400);
    }
    // Only the saved sounds are left.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

TEST(UndoStoreHistory, TwoNewSoundsKeepSeparateHistories) {
    test::TempExeDir dir;
    // Two new sounds share the program's folder and an empty name, the case most open to their
    // files colliding.
    UndoStore ua(UndoStore::folderFor(true, ""), ""), ub(UndoStore::folderFor(true, ""), "");
    SoundBuffer a = makeSound(8, 1, 100, 1), b = makeSound(8, 1, 100, 2);
    const auto a0 = bytesOf(a), b0 = bytesOf(b);
    a.setSelection(10, 10);
    b.setSelection(20, 30);
    ua.guardar_deshacer("Cut", 10, false, a);
    ub.guardar_deshacer("Cut", 30, false, b);
    // The sounds are 8-bit mono, so 10 bytes are 10 frames.
    std::memset(a.frame(10), 0, 10);
    std::memset(b.frame(20), 0, 30);
    // Clearing ub must leave ua's step in place. ub then has nothing to undo, so b stays changed.
    ub.Borrar_Deshacer();
    EXPECT_TRUE(fileExists(ua.newestPath()));
    EXPECT_TRUE(ua.deshacer(a).restored);
    EXPECT_EQ(bytesOf(a), a0);
    EXPECT_FALSE(ub.deshacer(b).restored);
    EXPECT_NE(bytesOf(b), b0);
}

TEST(UndoStoreHistory, ElevenStepsWithTenLevelsDropTheFirst) {
    test::TempExeDir dir;
    UndoStore store(dir.path(), "s");
    store.setLevels(10);
    SoundBuffer s = makeSound(8, 1, 100);
    std::vector<std::vector<uint8_t>> before;
    // Each step saves 5 frames at frame i and then fills them with i. before[i-1] is therefore
    // what undoing step i must give back.
    for (int i = 1; i <= 11; ++i) {
        s.setSelection(i, 5);
        before.push_back(bytesOf(s));
        store.guardar_deshacer("Step" + std::to_string(i), 5, false, s);
        std::memset(s.frame(i), i, 5);
    }
    // With 10 levels, the eleventh step deletes the first step's file.
    EXPECT_FALSE(fileExists(store.pathFor(1)));
    for (int i = 2; i <= 11; ++i) EXPECT_TRUE(fileExists(store.pathFor(i))) << i;
    EXPECT_EQ(store.stepCount(), 10u);
    // Undo runs newest first and also restores the step's selection.
    for (int i = 11; i >= 2; --i) {
        ASSERT_TRUE(store.deshacer(s).restored) << i;
        EXPECT_EQ(bytesOf(s), before[i - 1]) << i;
        EXPECT_EQ(s.selectionStart, i);
        EXPECT_EQ(s.selectionLength, 5);
    }
    // After ten undos the history is empty: the menu entry is off and a further undo changes
    // nothing.
    EXPECT_FALSE(store.habilitomenuundo());
    EXPECT_EQ(store.counter(), 0);
    const auto now = bytesOf(s);
    EXPECT_FALSE(store.deshacer(s).restored);
    EXPECT_EQ(bytesOf(s), now);
}

TEST(UndoStoreHistory, LevelsBelowOneCountAsOne) {
    test::TempExeDir dir;
    UndoStore store(dir.path());
    // setLevels clamps to at least 1. With one level, the second step replaces the first.
    store.setLevels(0);
    EXPECT_EQ(store.levels(), 1);
    store.setLevels(-5);
    EXPECT_EQ(store.levels(), 1);
    SoundBuffer s = makeSound(8, 1, 10);
    s.setSelection(0, 2);
    store.guardar_deshacer("A", 2, false, s);
    store.guardar_deshacer("B", 2, false, s);
    EXPECT_EQ(store.stepCount(), 1u);

    IniFile ini = Settings();
    // With no UndoLevels entry the value is 10. A 0 is raised to 1, and text that is not a number
    // falls back to 10.
    EXPECT_EQ(UndoStore::levelsFromSettings(ini), 10);
    ini.WriteInteger("Options", "UndoLevels", 0);
    EXPECT_EQ(UndoStore::levelsFromSettings(ini), 1);
    ini.WriteString("Options", "UndoLevels", "abc");
    EXPECT_EQ(UndoStore::levelsFromSettings(ini), 10);
    EXPECT_FALSE(UndoStore::disabledFromSettings(ini));
    ini.WriteInteger("Options", "DisableUndo", 1);
    EXPECT_TRUE(UndoStore::disabledFromSettings(ini));
}

TEST(UndoStoreCaption, FollowsTheWordsOfTheTopStep) {
    test::TempExeDir dir;
    UndoStore store(dir.path());
    // With no step the caption has no words. Each step's words follow "&Undo ".
    EXPECT_EQ(store.menuCaption(), "&Undo");
    SoundBuffer s = makeSound(16, 1, 40);
    s.setSelection(0, 4);
    store.guardar_deshacer("Cut", 4, false, s);
    EXPECT_EQ(store.menuCaption(), "&Undo Cut");
    store.guardar_deshacer("Paste", 4, false, s);
    EXPECT_EQ(store.menuCaption(), "&Undo Paste");
    store.deshacer(s);
    EXPECT_EQ(store.menuCaption(), "&Undo Cut");
    store.deshacer(s);
    // After both steps are undone, the caption keeps its space but has no words.
    EXPECT_EQ(store.menuCaption(), "&Undo ");
    // The window's words are left by an undo; the next step records them.
    EXPECT_EQ(store.description(), "Paste");
    store.guardar_deshacer("Trim", 4, true, s);
    // The next step's header records the words left in the window, "Paste", even though no step
    // with those words remains.
    EXPECT_EQ(UndoFileHeader::fromBytes(slurpFile(store.newestPath()).data()).previousDescription, "Paste");
}

TEST(UndoStoreDisabled, WritesNothingAndCompletesNothing) {
    test::TempExeDir dir;
    UndoStore store(dir.path());
    SoundBuffer s = makeSound(8, 2, 30);
    s.setSelection(2, 3);
    store.guardar_deshacer("Cut", 3, false, s);
    store.completar_guardar_deshacer(0);
    const std::string first = store.newestPath();
    // While disabled nothing is written and the completion that follows is ignored, so the older
    // step keeps the new length of 0 patched earlier.
    store.setDisabled(true);
    EXPECT_FALSE(store.guardar_deshacer("Paste", 3, false, s));
    store.completar_guardar_deshacer(9);   // must not patch the older step
    EXPECT_EQ(store.stepCount(), 1u);
    EXPECT_EQ(store.menuCaption(), "&Undo Cut");
    EXPECT_EQ(i32At(slurpFile(first), 8), 0);
}

TEST(UndoStoreFailure, FailedWriteLeavesTheHistory) {
    test::TempExeDir dir;
    FaultReset reset;
    UndoStore store(dir.path(), "x");
    SoundBuffer s = makeSound(8, 1, 30);
    s.setSelection(0, 3);
    store.guardar_deshacer("Cut", 3, false, s);
    // The hook fails the creation of this store's files, whose paths contain "/~x", with ENOSPC;
    // it lets other creations through.
    setCreateFaultHook([](const std::string& p) { return p.find("/~x") != std::string::npos ? ENOSPC : 0; });
    EXPECT_THROW(store.guardar_deshacer("Paste", 3, false, s), FileIOError);
    // The failed step leaves no file and changes none of the counter, the step count, the caption
    // or the words.
    EXPECT_EQ(store.counter(), 1);
    EXPECT_EQ(store.stepCount(), 1u);
    EXPECT_EQ(store.menuCaption(), "&Undo Cut");
    EXPECT_EQ(store.description(), "Cut");
    EXPECT_FALSE(fileExists(store.pathFor(2)));
}

TEST(UndoStoreFailure, StepThatDoesNotFitIsTreatedAsMissing) {
    test::TempExeDir dir;
    UndoStore store(dir.path());
    SoundBuffer s = makeSound(16, 2, 50);
    s.setSelection(10, 10);
    store.guardar_deshacer("Echo", 10, false, s);
    store.guardar_deshacer("Cut", 10, false, s);
    // The newest step now claims the region grows to 5000 frames, which a 50-frame sound cannot
    // hold, so undo refuses it.
    store.completar_guardar_deshacer(5000);   // more frames than the sound has
    const auto now = bytesOf(s);
    const std::string older = store.pathFor(1);
    const UndoOutcome o = store.deshacer(s);
    EXPECT_FALSE(o.restored);
    EXPECT_EQ(bytesOf(s), now);
    EXPECT_FALSE(store.habilitomenuundo());
    // A step that cannot be applied ends the whole history: the older step's file is deleted as
    // well and the menu entry goes off.
    EXPECT_FALSE(fileExists(older));
}

TEST(UndoStoreFailure, TruncatedOrMissingStepIsTreatedAsMissing) {
    test::TempExeDir dir;
    UndoStore store(dir.path());
    SoundBuffer s = makeSound(8, 1, 50);
    s.setSelection(0, 20);
    store.guardar_deshacer("A", 20, false, s);
    auto f = slurpFile(store.newestPath());
    // The file is now one byte short of the frames its header promises, and undo must not apply
    // part of a step.
    f.resize(f.size() - 1);
    spitFile(store.newestPath(), f);
    const auto now = bytesOf(s);
    EXPECT_FALSE(store.deshacer(s).restored);
    EXPECT_EQ(bytesOf(s), now);

    store.guardar_deshacer("B", 20, false, s);
    // A step whose file has vanished is refused too, and the history is left empty: counter 0 and
    // a caption with no words.
    deleteFile(store.newestPath());
    EXPECT_FALSE(store.deshacer(s).restored);
    EXPECT_EQ(store.counter(), 0);
    EXPECT_EQ(store.menuCaption(), "&Undo");
}

TEST(UndoStoreRestore, WholeStepRestoresTheFormat) {
    test::TempExeDir dir;
    UndoStore store(dir.path());
    SoundBuffer s = makeSound(16, 2, 64);
    const SampleFormat f0 = s.format;
    const auto b0 = bytesOf(s);
    // A whole step saved before a format change. The sound then gets another format and 17 bytes,
    // which the old 4-byte frame does not divide.
    store.guardar_deshacer("Resample", 0, true, s);
    s.format = SampleFormat::pcm(8000, 8, 1);
    s.bytes.resize(17);
    const UndoOutcome o = store.deshacer(s);
    EXPECT_TRUE(o.restored);
    EXPECT_TRUE(o.whole);
    EXPECT_EQ(s.format, f0);
    EXPECT_EQ(bytesOf(s), b0);
    EXPECT_EQ(s.selectionStart, 0);
    // A whole undo selects the whole restored sound: 64 frames from 0.
    EXPECT_EQ(s.selectionLength, 64);
}

TEST(UndoStoreFailure, WholeStepWithAFormatNoSoundHasIsTreatedAsMissing) {
    test::TempExeDir dir;
    SoundBuffer s = makeSound(16, 1, 40);
    const auto now = bytesOf(s);
    // Bits per sample, channels, rate: each alone makes a layout no sound has
    // (the block align still divides the stored bytes).
    for (const auto& patch : std::vector<std::pair<size_t, uint16_t>>{{72 + 14, 0xFF10}, {72 + 2, 3}, {72 + 4, 0}}) {
        // Each pass uses a fresh store, so it undoes only its own single step. Each patch writes a
        // 16-bit value low byte first at 72, where the format starts, plus 14, 2 or 4, the fields
        // named above.
        UndoStore store(dir.path());
        store.guardar_deshacer("Resample", 0, true, s);
        auto f = slurpFile(store.newestPath());
        f[patch.first] = uint8_t(patch.second);
        f[patch.first + 1] = uint8_t(patch.second >> 8);
        // The rate field is four bytes wide, so its upper two bytes are zeroed too.
        if (patch.first == 72 + 4) f[patch.first + 2] = f[patch.first + 3] = 0;
        spitFile(store.newestPath(), f);
        EXPECT_FALSE(store.deshacer(s).restored) << patch.first;
        // After each refusal the sound keeps its format and its bytes.
        EXPECT_EQ(s.format, SampleFormat::pcm(22050, 16, 1));
        EXPECT_EQ(bytesOf(s), now);
    }
}

TEST(UndoStoreRestore, UndoOfACutReinsertsAndSelects) {
    test::TempExeDir dir;
    UndoStore store(dir.path());
    SoundBuffer s = makeSound(8, 2, 40);
    const auto b0 = bytesOf(s);
    s.setSelection(5, 7);
    store.guardar_deshacer("Cut", 7, false, s);
    // 8-bit stereo frames are 2 bytes. Cutting frames 5 to 11 moves the 28 frames from 12 down and
    // leaves 33 frames.
    std::memmove(s.frame(5), s.frame(12), 28 * 2);
    s.bytes.resize(33 * 2);
    store.completar_guardar_deshacer(0);
    const UndoOutcome o = store.deshacer(s);
    // lengthChanged reports that the undo grew the sound from 33 frames back to 40.
    EXPECT_TRUE(o.restored && o.lengthChanged);
    EXPECT_EQ(bytesOf(s), b0);
    EXPECT_EQ(s.selectionStart, 5);
    EXPECT_EQ(s.selectionLength, 7);
}

TEST(UndoStoreLifecycle, ClearingAndDestroyingDeleteOnlyOwnFiles) {
    test::TempExeDir dir;
    SoundBuffer s = makeSound(8, 1, 10);
    s.setSelection(0, 1);
    UndoStore keep(dir.path(), "a");
    keep.guardar_deshacer("A", 1, false, s);
    std::string gone1, gone2;
    {
        UndoStore other(dir.path(), "a");
        other.guardar_deshacer("A", 1, false, s);
        gone1 = other.newestPath();
        // Clearing or destroying other deletes only the step files it wrote. keep, which has the
        // same name and folder, still has its step.
        other.Borrar_Deshacer();
        EXPECT_FALSE(fileExists(gone1));
        other.guardar_deshacer("A", 1, false, s);
        gone2 = other.newestPath();
    }
    EXPECT_FALSE(fileExists(gone2));
    EXPECT_TRUE(fileExists(keep.newestPath()));
    const std::string old = keep.newestPath();
    // Relocating to another name deletes the store's steps and empties its history.
    keep.relocate(dir.path(), "b");
    EXPECT_FALSE(fileExists(old));
    EXPECT_FALSE(keep.habilitomenuundo());
}

// Only what is recognisably an undo file of a run that has ended goes: a
// user's file named like one stays, and so do the steps of a run that still
// holds them (on another machine sharing the folder its process id means
// nothing here; its lock does).
TEST(UndoStoreLifecycle, StepsLeftByEndedRunsAreClearedWhereASoundGoes) {
    test::TempExeDir dir;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    std::string steps[3];
    // The child leaves through _exit, which runs no destructors, so its step files stay behind as
    // a killed run would leave them.
    const pid_t run = ::fork();
    ASSERT_GE(run, 0);
    if (run == 0) {
        // A run killed with three steps of "song.wav" and one of a new sound.
        UndoStore song(dir.path(), "song"), fresh(dir.path(), "");
        SoundBuffer s = makeSound(16, 2, 50);
        s.setSelection(3, 20);
        for (int i = 0; i < 3; ++i) song.guardar_deshacer("Cut", 20, false, s);
        fresh.guardar_deshacer("Trim", 0, true, s);
        ::_exit(0);
    }
    ::waitpid(run, nullptr, 0);
    const std::string ended = std::to_string(run);
    std::vector<std::string> songSteps;
    std::string freshStep;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        const std::string n = e.path().filename();
        // Step names carry the ended child's process id after the base name. A new sound has an
        // empty name, hence "~-".
        if (n.rfind("~song-" + ended + "-", 0) == 0) songSteps.push_back(e.path());
        if (n.rfind("~-" + ended + "-", 0) == 0) freshStep = e.path();
    }
    std::sort(songSteps.begin(), songSteps.end());
    ASSERT_EQ(songSteps.size(), 3u);
    ASSERT_FALSE(freshStep.empty());
    // Sorting fixes which file each index names. steps[1] is then cut to the header plus 7 bytes,
    // fewer than the 80 its twenty 4-byte frames need.
    std::copy(songSteps.begin(), songSteps.end(), steps);
    // One step was cut short by the kill: still an undo file.
    ASSERT_EQ(::truncate(steps[1].c_str(), UndoFileHeader::kBytes + 7), 0);

    // The same kind of run on another machine, still working on its step.
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        // The second child takes an exclusive flock on steps[2] before it writes to the pipe, so
        // the parent's read returns only once the lock is held.
        const int fd = ::open(steps[2].c_str(), O_RDWR);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
        (void)!::write(ready[1], "x", 1);
        for (;;) ::pause();
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);

    // A user's notes whose name reads as process, serial and step numbers,
    // and files of other names.
    const std::vector<std::string> kept = {"~notes-" + ended + "-12-25.tmp", "song-" + ended + "-3-7.tmp",
                                           "~song-" + ended + "-3-7.tmp.bak", "~song-x" + ended + "-3-7.tmp",
                                           "~song-" + std::to_string(::getpid()) + "-3-7.tmp"};
    // Each of these files holds one byte, so none has an undo header. Several also break the
    // step-name pattern, and all must survive.
    for (const auto& n : kept) spitFile(dir.file(n), {1});
    // 200 bytes is longer than a header but holds no undo header, so a name that matches exactly
    // is not enough to get the file deleted.
    spitFile(dir.file("~big-" + ended + "-1-1.tmp"), std::vector<uint8_t>(200, 'x'));

    ASSERT_EQ(::mkdir(dir.file("new").c_str(), 0755), 0);
    // The store starts in a subfolder. Moving it with relocate into the folder of the steps is
    // what clears the files ended runs left there.
    UndoStore store(dir.file("new/"), "");
    // The lock holder is killed only after the clean-up, so steps[2] stayed locked the whole time.
    store.relocate(dir.path(), "song");   // a sound opened or saved there
    ::kill(other, SIGKILL);
    ::waitpid(other, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);

    EXPECT_FALSE(fileExists(steps[0]));
    EXPECT_FALSE(fileExists(steps[1]));
    EXPECT_FALSE(fileExists(freshStep));
    EXPECT_TRUE(fileExists(steps[2])) << "held by a running program";
    for (const auto& n : kept) EXPECT_EQ(slurpFile(dir.file(n)), std::vector<uint8_t>{1}) << n;
    EXPECT_TRUE(fileExists(dir.file("~big-" + ended + "-1-1.tmp"))) << "no undo header";
}

TEST(UndoStoreFailure, FailedCompletionDropsTheUntrustworthyStep) {
    test::TempExeDir dir;
    UndoStore store(dir.path());
    SoundBuffer s = makeSound(8, 1, 30);
    s.setSelection(0, 3);
    store.guardar_deshacer("Echo", 3, false, s);
    store.guardar_deshacer("Cut", 3, false, s);
    // A new length equal to the 3 saved frames writes nothing, so the deleted file is first met by
    // the next completion.
    store.completar_guardar_deshacer(3);   // unchanged length: no write at all
    deleteFile(store.newestPath());
    // A completion that cannot patch its file throws and drops that step, and "Echo" becomes the
    // top step again.
    EXPECT_THROW(store.completar_guardar_deshacer(0), FileIOError);
    EXPECT_EQ(store.stepCount(), 1u);
    EXPECT_EQ(store.counter(), 1);
    EXPECT_TRUE(fileExists(store.newestPath()));
    EXPECT_EQ(store.menuCaption(), "&Undo Echo");
    EXPECT_EQ(store.description(), "Echo");
}

TEST(UndoStoreFailure, NewLengthBeyondThirtyTwoBitsDropsTheStep) {
    test::TempExeDir dir;
    UndoStore store(dir.path());
    SoundBuffer s = makeSound(8, 1, 30);
    s.setSelection(0, 3);
    store.guardar_deshacer("Echo", 3, false, s);
    store.guardar_deshacer("Paste", 3, false, s);
    // Stored as 32 bits this would read back as 5 frames.
    EXPECT_THROW(store.completar_guardar_deshacer((int64_t(1) << 32) + 5), FileIOError);
    // The completion throws instead of storing a wrapped length, and the history falls back to the
    // "Echo" step.
    EXPECT_EQ(store.stepCount(), 1u);
    EXPECT_EQ(store.menuCaption(), "&Undo Echo");
}
