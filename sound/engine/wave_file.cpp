/*
 * Reads and writes WAV files whose samples the editor keeps exactly as stored. probeWave opens the
 * file without blocking and walks the RIFF chunks to find a format chunk followed by a data chunk.
 * When there is no such structure, it falls back to the fixed offsets of the canonical header. The
 * resulting WaveProbe tells how many data bytes there are, and readWaveSamples copies them
 * straight into a SoundBuffer. writeWaveFile does the reverse, putting a header from
 * WaveFileHeader::build in front unless raw output is asked for.
 */
#include "sound/engine/wave_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"
#include "sound/engine/formats/format_read.h"

namespace sv {

void WaveFileHeader::build(uint8_t h[kWaveHeaderBytes], const SampleFormat& f, uint32_t dataBytes) {
    std::memcpy(h + 0, "RIFF", 4);
    // The RIFF size counts everything after its own 8 bytes: "WAVE" (4), the fmt chunk header and
    // body (8 + 16) and the data chunk header (8) make 36, plus the samples.
    putU32(h + 4, 36u + dataBytes);
    std::memcpy(h + 8, "WAVE", 4);
    std::memcpy(h + 12, "fmt ", 4);
    putU32(h + 16, 16);
    uint8_t fmt[kSampleFormatBytes];
    f.toBytes(fmt);
    std::memcpy(h + 20, fmt, 16);
    std::memcpy(h + 36, "data", 4);
    putU32(h + 40, dataBytes);
}

int64_t WaveProbe::dataBytes(bool acceptDamaged) const {
    if (!chunked) return available;  // fixed offsets: everything after the header
    // A data size of 0, or one past the end (e.g. 1000 declared with 800 available), reads the 800
    // bytes there are; sizeDamaged reports the second case.
    if (declaredSize == 0 || declaredSize > available) return available;
    (void)acceptDamaged;
    return declaredSize;
}

bool WaveProbe::sizeDamaged() const { return declaredSize > available; }

bool WaveProbe::fitEditorLayout() {
    // Otherwise the block alignment is recomputed from channels and bits (2 channels of 16 bits
    // give 4) and the check repeated; the recomputed value stays in the probe even when it still
    // fails.
    if (format.isSupportedPcm()) return true;
    // In 32 bits: both fields come from the file and their int product
    // can overflow.
    format.nBlockAlign = uint16_t(uint32_t(format.nChannels) * format.wBitsPerSample / 8);
    return format.isSupportedPcm();
}

std::string WaveProbe::conversionRefusal() const {
    if (!chunked) return "Invalid file format.";
    if (format.nChannels == 0) return "Format seems corrupted.";
    if (format.nChannels > 2) return channelCountRefusal(format.nChannels);
    // Empty when neither rule gives a reason.
    return std::string();
}

WaveProbe probeWave(const std::string& path, bool checkWritable) {
    WaveProbe pr;
    // Never blocking: a pipe named like a sound must not make the program
    // wait for a writer (it is refused below as no regular file).
    ScopedFd f(checkWritable ? ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC) : -1);
    // Write access is tried only when asked for; failing that, the file is opened read only and
    // marked readOnly.
    if (f.fd < 0) {
        f.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (f.fd < 0) { pr.openErrno = errno; return pr; }
        pr.readOnly = checkWritable;
    }
    struct stat st;
    if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) { pr.openErrno = EISDIR; return pr; }
    pr.fileSize = st.st_size;

    uint8_t head[12];
    if (pr.fileSize >= 12 && readFullyAt(f.fd, 0, head, 12) && std::memcmp(head, "RIFF", 4) == 0 &&
        std::memcmp(head + 8, "WAVE", 4) == 0) {
        // Walk the chunks; each is padded to an even size.
        int64_t pos = 12;
        bool haveFmt = false;
        uint8_t fmt[kSampleFormatBytes] = {0};
        // A data chunk ends the walk: one found before any fmt chunk sends the file to the
        // fixed-offset reading below.
        while (pos + 8 <= pr.fileSize) {
            uint8_t ck[8];
            if (!readFullyAt(f.fd, pos, ck, 8)) break;
            const uint32_t size = getU32(ck + 4);
            if (std::memcmp(ck, "fmt ", 4) == 0 && size >= 16 && pos + 8 + 16 <= pr.fileSize) {
                if (!readFullyAt(f.fd, pos + 8, fmt, 16)) break;
                haveFmt = true;
            } else if (std::memcmp(ck, "data", 4) == 0) {
                if (haveFmt) {
                    pr.chunked = true;
                    pr.format = SampleFormat::fromBytes(fmt);
                    // Only the 16 base format bytes come from the file, so the extra-size field is
                    // cleared.
                    pr.format.cbSize = 0;
                    pr.dataOffset = pos + 8;
                    pr.declaredSize = size;
                    pr.available = pr.fileSize - pr.dataOffset;
                    pr.status = WaveProbe::Status::Ok;
                    return pr;
                }
                break;
            }
            // Example: a 17-byte chunk at pos is followed by the next one at pos + 8 + 17 + 1 =
            // pos + 26.
            pos += 8 + int64_t(size) + (size & 1);
        }
    }

    // No chunk structure: the fixed positions of the canonical header.
    if (pr.fileSize < kWaveHeaderBytes) {
        // The format tag alone may still be there for the dispatch.
        pr.status = WaveProbe::Status::TooShort;
        // The format tag is the first field at offset 20, so 22 bytes are enough to report it.
        uint8_t tag[22];
        if (pr.fileSize >= 22 && readFullyAt(f.fd, 0, tag, 22))
            pr.format.wFormatTag = static_cast<int16_t>(getU16(tag + 20));
        return pr;
    }
    uint8_t h[kWaveHeaderBytes];
    if (!readFullyAt(f.fd, 0, h, kWaveHeaderBytes)) { pr.status = WaveProbe::Status::TooShort; return pr; }
    uint8_t fmt[kSampleFormatBytes] = {0};
    std::memcpy(fmt, h + 20, 16);
    pr.format = SampleFormat::fromBytes(fmt);
    pr.format.cbSize = 0;
    pr.dataOffset = kWaveHeaderBytes;
    pr.declaredSize = getU32(h + 40);
    pr.available = pr.fileSize - kWaveHeaderBytes;
    pr.status = WaveProbe::Status::Ok;
    return pr;
}

void readWaveSamples(const std::string& path, const WaveProbe& probe, int64_t bytes, SoundBuffer& out) {
    const int64_t align = probe.format.nBlockAlign ? probe.format.nBlockAlign : 1;
    // Example: a request of 1003 bytes with 4-byte frames reads 1000; more than is available is
    // cut to what exists, and a zero alignment counts as 1.
    if (bytes > probe.available) bytes = probe.available;
    if (bytes < 0) bytes = 0;
    bytes -= bytes % align;
    ScopedFd f(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (f.fd < 0) throw FileIOError("Cannot open " + path + ": " + std::strerror(errno), errno);
    ::posix_fadvise(f.fd, probe.dataOffset, bytes, POSIX_FADV_SEQUENTIAL);
    ByteBlock block(static_cast<size_t>(bytes));
    if (bytes > 0 && !readLongAt(f.fd, probe.dataOffset, block.data(), static_cast<size_t>(bytes)))
        throw FileIOError("I/O error reading " + path, errno);
    out.format = probe.format;
    out.bytes = std::move(block);
    out.selectionStart = 0;
    out.selectionLength = 0;
}

int writeWaveFile(const std::string& path, const SampleFormat& f, const uint8_t* data, int64_t bytes, bool asWav) {
    // A wrapped size would make the file claim a fraction of its samples.
    if (asWav && bytes > WaveFileHeader::kMaxDataBytes) return EFBIG;
    SafeFileWriter w;
    if (int e = w.open(path)) return e;
    if (asWav) {
        uint8_t h[kWaveHeaderBytes];
        WaveFileHeader::build(h, f, static_cast<uint32_t>(bytes));
        w.write(h, sizeof h);
    }
    w.write(data, static_cast<size_t>(bytes));
    w.commit();
    return 0;
}

} // namespace sv
