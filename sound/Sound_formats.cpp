// Reading and writing the other sound file formats in a sound window:
// A-law and mu-law WAVE files, Sun/NeXT files, raw samples and delimited
// text. The coding is in sound/engine/formats; here are the questions, the
// messages and the window's state.
#include "dialogs/ParamDialog.h"
#include "dialogs/formatselection.h"
#include "mainwindow/SonvelaMain.h"
#include "platform/activity.h"
#include "platform/exedir.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/prompts.h"
#include "platform/qt/qt_prompts.h"
#include "sound/Sound.h"
#include "sound/engine/formats/dvi_adpcm.h"
#include "sound/engine/formats/law_wave.h"
#include "sound/engine/formats/raw_file.h"
#include "sound/engine/formats/snd_file.h"
#include "sound/engine/formats/text_file.h"
#include "sound/engine/wave_file.h"
#include "sound/operation_failure.h"

using namespace sv;

namespace {

// readProbed shows this text for every Unsupported status, whichever probe (law WAVE, Sun/NeXT or
// raw) produced it.
const char* kSndUnsupported = "Sonvela only supports linear 8/16 bit or mulaw SND files";

} // namespace

// Reads what the probe found into this window. Every way out but success
// reports the problem and closes the window.
static bool readProbed(TSoundfrm* w, const std::string& name, const FormatProbe& probe) {
    // Both flags are cleared before the probe is looked at, so a read-only open earlier in this
    // window, which sets SaveDisabled and CloseHandled, does not carry over to this file.
    if (SVMainfrm) SVMainfrm->SaveDisabled = false;
    w->CloseHandled = false;
    switch (probe.status) {
    case FormatProbe::Status::OpenFailed:
        ShowMessage(openFailureText(name));
        w->closeFailedOpenPublic();
        return false;
    case FormatProbe::Status::Unsupported:
        ShowMessage(kSndUnsupported);
        w->closeFailedOpenPublic();
        return false;
    case FormatProbe::Status::Damaged:
        prompts().messageBox("Error", probe.problem, Buttons::Ok, Icon::Error);
        w->closeFailedOpenPublic();
        return false;
    case FormatProbe::Status::Ok:
        break;
    }
    // A damaged size is only a question: Yes goes on reading with what the probe found, No closes
    // the window.
    if (probe.sizeDamaged && !TSoundfrm::askOpenDamaged()) {
        w->closeFailedOpenPublic();
        return false;
    }
    // The samples go into a local buffer, so a read that throws leaves the window's Sound as it
    // was; it is moved in only after the whole read has succeeded.
    SoundBuffer sound;
    const OperationFailure f = attemptOperation([&] { readFormatSamples(name, probe, sound); });
    if (f.failed) {
        reportFailure(f);
        w->closeFailedOpenPublic();
        return false;
    }
    w->Sound = std::move(sound);
    return true;
}

// muLaw picks which of the two companding laws the probe expects; the rest of the open is shared
// with the Sun/NeXT and raw readers.
bool TSoundfrm::Obrir_law(const std::string& name, bool muLaw) {
    const FormatProbe probe = probeLawWave(name, muLaw);
    if (!readProbed(this, name, probe)) return false;
    finishFormatOpen(name, probe.fileSize);
    return true;
}

bool TSoundfrm::abrir_SND(const std::string& name) {
    const FormatProbe probe = probeSnd(name);
    if (!readProbed(this, name, probe)) return false;
    finishFormatOpen(name, probe.fileSize);
    return true;
}

// A raw file has no header, so its format comes only from the dialog, preset to 11025 Hz, one
// channel, 8 bits; Cancel closes the window as a failed open.
bool TSoundfrm::abrir_raw(const std::string& name) {
    Tformatselectionfrm dialog(this);
    dialog.preset(11025, 1, 8);
    if (showModal(dialog) != mrOk) {
        closeFailedOpen();
        return false;
    }
    const sv::SampleFormat format = sv::SampleFormat::pcm(uint32_t(dialog.SamplesPerSec), dialog.BitsPerSample,
                                                  dialog.Channels);
    const FormatProbe probe = probeRaw(name, format);
    if (!readProbed(this, name, probe)) return false;
    finishFormatOpen(name, probe.fileSize);
    return true;
}

// The order matters: Tag must be set before UndoCounter, and both before relocateUndo. Tag is the
// number of open files with this name minus one, never below 0, so a third window on one file gets
// Tag 2 and UndoCounter 20000. The fitting zoom is frames per pixel plus one (100000 frames over a
// width of 800 give 126), which applyPreferredZoom may then replace before Edit2 shows it.
void TSoundfrm::finishFormatOpen(const std::string& name, int64_t fileSize) {
    // Drawing a long sound takes a while too.
    BusyGuard busy;
    if (SVMainfrm) SVMainfrm->SoundLoaded = true;
    NoRedraw = false;
    FileSize = fileSize;
    IsNew = false;
    adoptFile(name);
    Tag = SVMainfrm ? SVMainfrm->QuantsFitxersIguals(name) - 1 : 0;
    if (Tag < 0) Tag = 0;
    UndoCounter = int64_t(Tag) * 10000;
    relocateUndo();
    if (SVMainfrm) SVMainfrm->SoundLength = FrameCount();
    Zoom = FitZoom = FrameCount() / waveWidth() + 1;
    applyPreferredZoom();
    if (SVMainfrm) SVMainfrm->Edit2->setText(QString::number(Zoom));
    // The byte rate is rebuilt from the block size and the rate, e.g. 4 × 44100 = 176400.
    SampleFormat.nAvgBytesPerSec = uint32_t(SampleFormat.nBlockAlign) * SampleFormat.nSamplesPerSec;
    updateStatusPanels();
    SoundLoaded = true;
    layoutControls();
    mostrar_sonido(Zoom);
}

// Unlike the WAVE save, this leaves the undo files and their place as they are.
void TSoundfrm::afterFormatSave(const std::string& name) {
    IsNew = false;
    Modified = false;
    StatusPanels[5]->setText("Saved");
    adoptFile(name);
    FileSize = fileSizeOf(name);
    ActualitzarOpcions();
}

bool TSoundfrm::salvar_law(const std::string& nameIn, bool muLaw) {
    const std::string name = forceExtension(nameIn, ".wav");
    if (!runSave(name, [&] { return writeLawWave(name, Sound, muLaw); })) return false;
    afterFormatSave(name);
    return true;
}

// A text export is a copy: the window keeps its name, FileSize and modified flag.
bool TSoundfrm::salvar_csv(const std::string& nameIn, char separator, const std::string& extension, char lineEnd) {
    const std::string name = forceExtension(nameIn, extension);
    return runSave(name, [&] { return writeDelimitedText(name, Sound, separator, lineEnd); });
}

// ---- Kept in the window's interface; no command reaches them ----

bool TSoundfrm::salvar_DVI_ADPCM(const std::string& nameIn) {
    const std::string name = forceExtension(nameIn, ".wav");
    if (!runSave(name, [&] { return writeDviAdpcmWave(name, Sound); })) return false;
    afterFormatSave(name);
    return true;
}

// One line: each sample's elapsed time in microseconds (a running sum of
// 1000000 / rate, truncated) and its value, the last sample left out.
bool TSoundfrm::salvar_ascii(const std::string& nameIn) {
    // Example: 3 stereo frames give 5 values. At 8000 Hz the step is 125, so the first time
    // written is 125, not 0; a rate of 0 writes 0 for every time.
    const std::string name = forceExtension(nameIn, ".txt");
    const bool eight = Sound.format.wBitsPerSample == 8;
    const int64_t samples = FrameCount() * Sound.format.nChannels - 1;
    const double step = Sound.format.nSamplesPerSec ? 1000000.0 / Sound.format.nSamplesPerSec : 0.0;
    return runSave(name, [&] {
        SafeFileWriter w;
        if (int e = w.open(name)) return e;
        std::string line;
        double elapsed = 0;
        const uint8_t* p = Sound.bytes.data();
        for (int64_t i = 0; i < samples; ++i) {
            elapsed += step;
            // 8-bit samples are written as their unsigned byte; 16-bit ones are read little-endian
            // and written signed.
            const int v = eight ? int(p[i]) : int(int16_t(uint16_t(p[2 * i] | (p[2 * i + 1] << 8))));
            line += std::to_string(int64_t(elapsed)) + " " + std::to_string(v) + " ";
            // The line is written out once it passes 65536 bytes, so a long sound never builds the
            // whole text in memory.
            if (line.size() > (1 << 16)) {
                w.write(line.data(), line.size());
                line.clear();
            }
        }
        w.write(line.data(), line.size());
        w.commit();
        return 0;
    });
}

// Names the window after the file and makes the empty work file, reads the
// header's fields and loads no samples.
void TSoundfrm::Obrir_ADPCM(const std::string& name) {
    FileName = name;
    Tag = SVMainfrm ? std::max(0, SVMainfrm->QuantsFitxersIguals(name) - 1) : 0;
    UndoCounter = int64_t(Tag) * 10000;
    SafeFileWriter work;
    // A work file that cannot be opened is skipped without a message.
    if (work.open(exeDir() + "~svADPCM.tmp") == 0) work.commit();
    adpcmHeader = probeWave(name);
}
