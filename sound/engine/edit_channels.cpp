// Dividing a stereo sound into two mono WAVE files and combining two mono
// WAVE files into a stereo sound (declared in edit_ops.h).
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/paths.h"
#include "sound/engine/edit_ops.h"
#include "sound/engine/wave_file.h"

namespace sv {

// DivideResult::message returns this for SameName.
const char* const kDivideSameNameMessage = "The left and right channels must be written to different files.";

namespace {

// Frames handled per block, so that a long sound needs no second copy.
constexpr int64_t kBlockFrames = 1 << 16;

// Each frame holds the left sample then the right one, each Bytes long; for 16-bit the frame bytes
// L0 L1 R0 R1 go to left as L0 L1 and to right as R0 R1.
template <int Bytes>
void splitFrames(const uint8_t* src, int64_t frames, uint8_t* left, uint8_t* right) {
    for (int64_t i = 0; i < frames; ++i) {
        std::memcpy(left, src, Bytes);
        std::memcpy(right, src + Bytes, Bytes);
        src += 2 * Bytes;
        left += Bytes;
        right += Bytes;
    }
}

// The inverse of splitFrames: one sample from each channel, left first, makes each output frame.
template <int Bytes>
void joinFrames(const uint8_t* left, const uint8_t* right, int64_t frames, uint8_t* dst) {
    for (int64_t i = 0; i < frames; ++i) {
        std::memcpy(dst, left, Bytes);
        std::memcpy(dst + Bytes, right, Bytes);
        left += Bytes;
        right += Bytes;
        dst += 2 * Bytes;
    }
}

bool isMonoPcm(const SampleFormat& f) { return f.nChannels == 1 && f.isSupportedPcm(); }

} // namespace

ChannelFileNames proposeChannelFileNames(const std::string& fileName) {
    // The extension is dropped first and ".wav" appended whole, so a dotted
    // name keeps its full stem ("x.y.wav" gives "x.yLeft.wav").
    const std::string base = nameWithoutExt(fileName);
    return {base + "Left.wav", base + "Right.wav"};
}

// NotStereo and Ok give an empty text, which the window takes as nothing to show.
std::string DivideResult::message() const {
    switch (status) {
    case SameName: return kDivideSameNameMessage;
    case LeftFailed:
    case RightFailed: return "Error " + std::to_string(error) + " accessing the file, try another name.";
    default: return std::string();
    }
}

// Equal strings are caught at once; otherwise two spellings that canonicalPath maps to one path
// also count as one file.
bool namesOneFile(const std::string& leftName, const std::string& rightName) {
    return leftName == rightName || canonicalPath(leftName) == canonicalPath(rightName);
}

// Only the selected frames are written. Every refusal before the writers open returns without
// creating a file.
DivideResult divideChannels(const SoundBuffer& sound, const std::string& leftName, const std::string& rightName) {
    DivideResult res;
    const SampleFormat& f = sound.format;
    if (f.nChannels != 2 || !f.hasFrameLayout()) {
        res.status = DivideResult::NotStereo;
        return res;
    }
    if (namesOneFile(leftName, rightName)) {
        res.status = DivideResult::SameName;
        return res;
    }
    const FrameSpan sel = sound.selection();
    const int64_t s = sel.start, l = sel.length;
    // Bytes of one channel's sample: 16-bit stereo has nBlockAlign 4, so half is 2.
    const int64_t half = f.nBlockAlign / 2;
    // The size is checked before any file is opened; a too-large selection is reported as a left
    // failure with EFBIG.
    if (half * l > WaveFileHeader::kMaxDataBytes) {
        res.status = DivideResult::LeftFailed;
        res.error = EFBIG;
        return res;
    }
    SafeFileWriter left, right;
    if (int e = left.open(leftName)) {
        res.status = DivideResult::LeftFailed;
        res.error = e;
        return res;
    }
    if (int e = right.open(rightName)) {
        res.status = DivideResult::RightFailed;
        res.error = e;
        return res;   // the left writer removes its partial file
    }

    SampleFormat mono = f;
    mono.nChannels = 1;
    // Example: 16-bit stereo at 44100 Hz gives a mono block of 2 and a byte rate of 88200.
    mono.nBlockAlign = static_cast<uint16_t>(half);
    mono.nAvgBytesPerSec = static_cast<uint32_t>(half) * f.nSamplesPerSec;
    uint8_t head[kWaveHeaderBytes];
    // Both files share one header, since they have the same format and length: 1000 frames of
    // 16-bit give 2000 data bytes.
    WaveFileHeader::build(head, mono, static_cast<uint32_t>(half * l));
    left.write(head, sizeof head);
    right.write(head, sizeof head);

    // An empty selection gives empty blocks and no loop pass, so each file holds only its header.
    ByteBlock lb(static_cast<size_t>(std::min(l, kBlockFrames) * half));
    ByteBlock rb(lb.size());
    // Blocks of at most 65536 frames: 150000 frames go as 65536, 65536 and 18928.
    for (int64_t at = 0; at < l;) {
        const int64_t n = std::min(kBlockFrames, l - at);
        // Any half other than 1 takes the two-byte path.
        if (half == 1)
            splitFrames<1>(sound.frame(s + at), n, lb.data(), rb.data());
        else
            splitFrames<2>(sound.frame(s + at), n, lb.data(), rb.data());
        left.write(lb.data(), static_cast<size_t>(n * half));
        right.write(rb.data(), static_cast<size_t>(n * half));
        at += n;
    }
    // The files are committed only after all blocks are written.
    left.commit();
    right.commit();
    return res;
}

std::string CombineResult::message(const std::string& leftName, const std::string& rightName) const {
    switch (status) {
    case LeftOpenFailed:
    case RightOpenFailed: return "Error opening file";
    case LeftNotMono: return leftName + "is not a mono file... operation canceled";
    case RightNotMono: return rightName + "is not a mono file... operation canceled";
    case FormatsDiffer: return "The files doesn't have the same format... operation canceled";
    case NotPcm: return "Only PCM 8 or 16 bit files can be combined... operation canceled";
    default: return std::string();
    }
}

CombineResult combineChannels(const std::string& leftName, const std::string& rightName, SoundBuffer& out) {
    CombineResult res;
    const WaveProbe lp = probeWave(leftName);
    if (lp.status == WaveProbe::Status::OpenFailed) {
        res.status = CombineResult::LeftOpenFailed;
        return res;
    }
    const WaveProbe rp = probeWave(rightName);
    if (rp.status == WaveProbe::Status::OpenFailed) {
        res.status = CombineResult::RightOpenFailed;
        return res;
    }
    // A probe that is not Ok skips the channel and format checks and ends as NotPcm.
    const bool complete = lp.status == WaveProbe::Status::Ok && rp.status == WaveProbe::Status::Ok;
    const SampleFormat& lf = lp.format;
    const SampleFormat& rf = rp.format;
    if (complete && lf.nChannels > 1) {
        res.status = CombineResult::LeftNotMono;
        return res;
    }
    if (complete && rf.nChannels > 1) {
        res.status = CombineResult::RightNotMono;
        return res;
    }
    if (complete && (lf.nSamplesPerSec != rf.nSamplesPerSec || lf.nAvgBytesPerSec != rf.nAvgBytesPerSec ||
                     lf.nBlockAlign != rf.nBlockAlign || lf.wBitsPerSample != rf.wBitsPerSample)) {
        res.status = CombineResult::FormatsDiffer;
        return res;
    }
    // The right file's channel count and format fields were compared already, so only its format
    // tag is left to check here.
    if (!complete || !isMonoPcm(lf) || rf.wFormatTag != kFormatPcm) {
        res.status = CombineResult::NotPcm;
        return res;
    }

    // Bytes per sample: 1 for 8-bit, 2 for 16-bit.
    const int64_t bps = lf.wBitsPerSample / 8;
    const int64_t leftSamples = lp.dataBytes(true) / bps;
    const int64_t rightSamples = rp.dataBytes(true) / bps;
    // The longer file sets the length: 1000 left samples and 800 right ones give 1000 frames, the
    // last 200 right samples padded.
    const int64_t frames = std::max(leftSamples, rightSamples);

    ScopedFd lfd, rfd;
    lfd.fd = ::open(leftName.c_str(), O_RDONLY | O_CLOEXEC);
    if (lfd.fd < 0) {
        res.status = CombineResult::LeftOpenFailed;
        return res;
    }
    rfd.fd = ::open(rightName.c_str(), O_RDONLY | O_CLOEXEC);
    if (rfd.fd < 0) {
        res.status = CombineResult::RightOpenFailed;
        return res;
    }

    // The whole stereo result is built in memory; only the two input blocks are bounded.
    ByteBlock block(static_cast<size_t>(frames * 2 * bps));
    ByteBlock lb(static_cast<size_t>(std::min(frames, kBlockFrames) * bps));
    ByteBlock rb(lb.size());
    // The channel that ran out is silent: 127 for 8-bit, 0 for 16-bit.
    const int pad = bps == 1 ? 127 : 0;
    for (int64_t at = 0; at < frames;) {
        const int64_t n = std::min(kBlockFrames, frames - at);
        // How many of this block's samples the file still has, between 0 and n: for the example
        // above, the one block reads 1000 left and 800 right.
        const int64_t ln = std::clamp<int64_t>(leftSamples - at, 0, n);
        const int64_t rn = std::clamp<int64_t>(rightSamples - at, 0, n);
        // Reads are positional from the data start; a short or failed read throws FileIOError
        // carrying errno.
        if (!readFullyAt(lfd.fd, lp.dataOffset + at * bps, lb.data(), size_t(ln * bps)))
            throw FileIOError("I/O error reading " + leftName, errno);
        if (!readFullyAt(rfd.fd, rp.dataOffset + at * bps, rb.data(), size_t(rn * bps)))
            throw FileIOError("I/O error reading " + rightName, errno);
        if (ln < n) std::memset(lb.data() + ln * bps, pad, static_cast<size_t>((n - ln) * bps));
        if (rn < n) std::memset(rb.data() + rn * bps, pad, static_cast<size_t>((n - rn) * bps));
        uint8_t* dst = block.data() + at * 2 * bps;
        if (bps == 1)
            joinFrames<1>(lb.data(), rb.data(), n, dst);
        else
            joinFrames<2>(lb.data(), rb.data(), n, dst);
        at += n;
    }

    // The stereo format is the left file's with each size doubled: 8-bit at 22050 Hz becomes a
    // block of 2 and a byte rate of 44100.
    SampleFormat stereo = lf;
    stereo.nChannels = 2;
    stereo.nAvgBytesPerSec = lf.nAvgBytesPerSec * 2;
    stereo.nBlockAlign = static_cast<uint16_t>(lf.nBlockAlign * 2);
    stereo.cbSize = 0;
    out.format = stereo;
    out.bytes = std::move(block);
    out.selectionStart = 0;
    out.selectionLength = 0;
    // The proposed name joins the two stems: drums.wav and bass.wav give drums_bass.wav.
    res.fileName = nameWithoutExt(extractFileName(leftName)) + "_" + nameWithoutExt(extractFileName(rightName)) + ".wav";
    res.dataBytes = frames * 2 * bps;
    return res;
}

} // namespace sv
