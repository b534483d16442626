/*
 * Plans and writes the splits of a WAVE file. Each planner reads the source's header through
 * readWaveSource, runs its checks in a fixed order and builds a list of pieces (name, offset into
 * the data, byte count) without writing anything. writeSplit then writes each piece as a header
 * followed by a block-by-block copy of the source's data. The silence planner is the only one that
 * reads samples, scanning the data through one reused buffer. The split* functions just chain a
 * planner and writeSplit, so a refusal always comes before the first file is made.
 */
#include "dialogs/wave_split.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "sound/engine/wave_file.h"

namespace sv {

namespace wavetext {
const char* const kFileMissing = "The file does not exist.";
const char* const kOpenError = "Error opening file";
const char* const kNotPcm = "This function works only with PCM wav files.";
const char* const kShorterThanPiece =
    "The selected file is shorter than the Max file size\nNo division has been made.";
const char* const kBadPieceSize = "The Max file size must be greater than 0.\nNo division has been made.";
const char* const kDamagedFormat =
    "The format of the selected file is damaged (0 bytes per second or per frame).\nNo division has been made.";
const char* const kSilenceLength = "Silence Length must be >= 1\"";
const char* const kEmptyTrackList = "Please add a track to the list.";
const char* const kTrackLength = "Please select Track Length";
const char* const kTracksTooLong =
    "The sum of all track lengths exceed maximum file length. Please select a smaller length.";
const char* const kTitleSlash = "A track title can not contain the character \"/\".";
const char* const kSuccess = "The operation has been performed successfully";
} // namespace wavetext

namespace {

// Pieces are copied through one block of this size.
constexpr int64_t kCopyBlock = int64_t(1) << 20;

// Owns a read-only descriptor and closes it on destruction; copying is deleted so only one object
// closes it. A failed open throws from the constructor, so the destructor never runs on -1.
struct SourceFd {
    int fd = -1;
    explicit SourceFd(const std::string& path) : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        if (fd < 0) throw FileIOError("I/O error opening " + path + ": " + std::strerror(errno), errno);
    }
    ~SourceFd() { ::close(fd); }
    SourceFd(const SourceFd&) = delete;
    SourceFd& operator=(const SourceFd&) = delete;

    // Reads exactly n bytes at off; a short file is an I/O error.
    void readAt(int64_t off, uint8_t* p, int64_t n, const std::string& path) const {
        while (n > 0) {
            ssize_t r = ::pread(fd, p, static_cast<size_t>(n), off);
            if (r < 0 && errno == EINTR) continue;
            // A return of 0 means the file ended before n bytes were read; errno is not set then,
            // so EIO is reported.
            if (r <= 0) throw FileIOError("I/O error reading " + path, r < 0 ? errno : EIO);
            p += r;
            n -= r;
            off += r;
        }
    }
};

// planAtSilences takes `end % nBlockAlign`, so a zero frame size must be refused before any
// planner reaches its arithmetic.
void checkUsableFormat(const WaveSource& s) {
    if (s.format.nAvgBytesPerSec == 0 || s.format.nBlockAlign == 0) throw WaveToolError(wavetext::kDamagedFormat);
}

void checkPcm(const WaveSource& s) {
    if (s.format.wFormatTag != kFormatPcm) throw WaveToolError(wavetext::kNotPcm);
}

// Rounds a piece size down to whole frames so that no piece starts inside a
// sample; a positive size keeps at least one frame.
int64_t wholeFrames(int64_t bytes, int blockAlign) {
    // Sizes of 0 or less pass through unchanged so callers can still refuse them. Example with
    // blockAlign 4: 1001 becomes 1000, and 3 becomes 0, then 4.
    if (bytes <= 0 || blockAlign <= 0) return bytes;
    bytes -= bytes % blockAlign;
    return bytes < blockAlign ? blockAlign : bytes;
}

void writePiece(const WaveSource& src, int64_t offset, int64_t bytes, const std::string& name) {
    SafeFileWriter out;
    // open returns an errno value, 0 on success.
    if (int e = out.open(name)) throw FileIOError("I/O error creating " + name + ": " + std::strerror(e), e);
    uint8_t h[kWaveHeaderBytes];
    WaveFileHeader::build(h, src.format, static_cast<uint32_t>(bytes));
    out.write(h, sizeof h);
    copyWaveData(src, offset, bytes, out);
    out.commit();
}

// Scans from `start` for a run of `limit` quiet sample values. Returns the
// bytes taken up to the value that completed the run (or to the end of the
// data) and whether the run was completed.
struct Scan {
    int64_t bytes = 0;
    bool silence = false;
};

template <typename T>
Scan scanForSilence(const SourceFd& fd, const WaveSource& src, int64_t start, int64_t limit, int threshold,
                    std::vector<uint8_t>& buf) {
    constexpr int64_t size = sizeof(T);
    int64_t pos = start;
    int64_t run = 0;
    while (pos < src.dataBytes) {
        const int64_t n = std::min<int64_t>(kCopyBlock, src.dataBytes - pos);
        // buf must hold kCopyBlock bytes; planAtSilences allocates it once and passes it to every
        // scan. `run` lives outside the block loop, so a quiet run continues across block
        // boundaries.
        fd.readAt(src.dataOffset + pos, buf.data(), n, src.path);
        const int64_t count = n / size;
        const uint8_t* p = buf.data();
        for (int64_t i = 0; i < count; ++i) {
            int v;
            if constexpr (size == 1) {
                v = int(p[i]) - kSilence8;
            } else {
                v = int16_t(uint16_t(p[2 * i] | (p[2 * i + 1] << 8)));
            }
            // The comparison is strict, so a threshold of 0 makes no value quiet and the scan runs
            // to the end of the data.
            const bool quiet = (v < 0 ? -v : v) < threshold;
            run = quiet ? run + 1 : 0;
            // Example, 16-bit, limit 3, threshold 3, values 5, 0, 1, 2: the 5 resets the run, and
            // the 2 at i = 3 completes it, giving (3 + 1) × 2 = 8 bytes from start.
            if (run == limit) return {pos - start + (i + 1) * size, true};
        }
        pos += n;  // a trailing part of a value ends the data with it
    }
    // No run was completed: the track takes everything left in the data.
    return {src.dataBytes - start, false};
}

} // namespace

WaveSource readWaveSource(const std::string& path, const char* tooShortText) {
    // Existence is tested first, so a missing file reports kFileMissing rather than an open error.
    if (!fileExists(path)) throw WaveToolError(wavetext::kFileMissing);
    // Sources are only read: a file on read-only media splits and joins.
    const WaveProbe pr = probeWave(path, false);
    if (pr.status == WaveProbe::Status::OpenFailed) throw WaveToolError(wavetext::kOpenError);
    if (pr.status == WaveProbe::Status::TooShort) throw WaveToolError(tooShortText);
    WaveSource s;
    s.path = path;
    s.format = pr.format;
    s.fileSize = pr.fileSize;
    s.dataOffset = pr.dataOffset;
    // The same rule as the sound window's reader, so a file that opens there
    // is split and joined whole.
    s.dataBytes = std::max<int64_t>(0, pr.dataBytes(true));
    return s;
}

std::string splitBase(const std::string& path) {
    const std::string folder = extractFilePath(path);
    const std::string name = extractFileName(path);
    // Example: "/music/song.live.wav" gives "/music/song". A name without a dot is kept whole,
    // because find returns npos and substr takes everything.
    return folder + name.substr(0, name.find('.'));
}

void copyWaveData(const WaveSource& src, int64_t offset, int64_t bytes, SafeFileWriter& out) {
    if (bytes <= 0) return;
    SourceFd fd(src.path);
    // The buffer is never larger than the piece, so a small piece allocates little. Each call
    // opens its own descriptor on the source.
    std::vector<uint8_t> buf(static_cast<size_t>(std::min(bytes, kCopyBlock)));
    while (bytes > 0) {
        const int64_t n = std::min<int64_t>(bytes, static_cast<int64_t>(buf.size()));
        fd.readAt(src.dataOffset + offset, buf.data(), n, src.path);
        out.write(buf.data(), static_cast<size_t>(n));
        offset += n;
        bytes -= n;
    }
}

int64_t pieceBytes(PieceUnit unit, int64_t value, const SampleFormat& f) {
    if (value <= 0) return 0;
    // The products are taken in 128 bits, so a large value × 60 × byte rate cannot overflow before
    // it is clamped to INT64_MAX.
    const __int128 avg = f.nAvgBytesPerSec;
    __int128 b = 0;
    switch (unit) {
    case PieceUnit::KBytes: b = __int128(value) * 1000; break;
    case PieceUnit::Minutes: b = __int128(value) * 60 * avg; break;
    case PieceUnit::Seconds: b = __int128(value) * avg; break;
    case PieceUnit::Milliseconds: b = __int128(value) * avg / 1000; break;
    }
    if (b > INT64_MAX) b = INT64_MAX;
    // Example: 1 ms at 500 bytes/s gives 0, raised to 1, then wholeFrames(1, 4) gives 4. Likewise
    // 1 KByte with a frame of 6 gives 996.
    if (b < 1) b = 1;  // a positive size below one frame still makes frames
    return wholeFrames(static_cast<int64_t>(b), f.nBlockAlign);
}

std::vector<std::string> SplitPlan::names() const {
    std::vector<std::string> out;
    out.reserve(pieces.size());
    // The names come out in piece order, for the question about existing files.
    for (const SplitPiece& p : pieces) out.push_back(p.name);
    return out;
}

std::vector<std::string> writeSplit(const SplitPlan& plan, const SplitProgress& progress) {
    const int64_t total = int64_t(plan.pieces.size());
    if (progress) progress(0, total);
    std::vector<std::string> written;
    for (const SplitPiece& p : plan.pieces) {
        // A throw here leaves `written` unreturned; pieces already committed stay on disk.
        writePiece(plan.source, p.offset, p.bytes, p.name);
        written.push_back(p.name);
        if (progress) progress(int64_t(written.size()), total);
    }
    return written;
}

SplitPlan planBySize(const std::string& path, PieceUnit unit, int64_t value) {
    SplitPlan plan;
    plan.source = readWaveSource(path);
    const WaveSource& src = plan.source;
    // The PCM check comes after the size checks, so a short non-PCM file reports
    // kShorterThanPiece.
    checkUsableFormat(src);
    const int64_t piece = pieceBytes(unit, value, src.format);
    if (piece <= 0) throw WaveToolError(wavetext::kBadPieceSize);
    if (src.dataBytes < piece) throw WaveToolError(wavetext::kShorterThanPiece);
    checkPcm(src);

    const std::string base = splitBase(path);
    // Example: 10000 data bytes in pieces of 4000 gives 3 pieces of 4000, 4000 and 2000; 8000 data
    // bytes also gives 3, with the last one empty.
    const int64_t total = src.dataBytes / piece + 1;
    for (int64_t n = 1; n <= total; ++n) {
        const int64_t offset = (n - 1) * piece;
        const int64_t bytes = std::min(piece, src.dataBytes - offset);
        plan.pieces.push_back({base + "~" + std::to_string(n) + ".wav", offset, bytes});
    }
    return plan;
}

int silenceThreshold(int thresholdPercent, int bitsPerSample) {
    const double full = bitsPerSample == 8 ? 127.0 : 32767.0;
    // Halves round to even, so 50 % of 127 = 63.5 gives 64.
    return static_cast<int>(roundHalfEven(thresholdPercent * full / 100.0));
}

SplitPlan planAtSilences(const std::string& path, int thresholdPercent, int silenceSeconds) {
    SplitPlan plan;
    plan.source = readWaveSource(path);
    const WaveSource& src = plan.source;
    checkPcm(src);
    checkUsableFormat(src);
    if (silenceSeconds < 1) throw WaveToolError(wavetext::kSilenceLength);
    // Example: 2 s at 44100 Hz stereo is a run of 176400 sample values. A rate or channel count of
    // 0 gives 0, which is refused next.
    const int64_t limit = int64_t(silenceSeconds) * src.format.nSamplesPerSec * src.format.nChannels;
    if (limit <= 0) throw WaveToolError(wavetext::kDamagedFormat);
    // Every width other than 8 bits is scanned as 16-bit values.
    const bool eightBit = src.format.wBitsPerSample == 8;
    const int threshold = silenceThreshold(thresholdPercent, eightBit ? 8 : 16);
    const int64_t align = src.format.nBlockAlign;

    // The scan only finds where each track ends; the tracks are copied
    // afterwards, so the source is read once to plan and once to write, as
    // when each track was copied right after it was found.
    const std::string base = splitBase(path);
    SourceFd fd(path);
    std::vector<uint8_t> buf(static_cast<size_t>(kCopyBlock));
    int64_t start = 0;
    // Each scan starts where the previous track ended, and the loop stops at the first scan that
    // reaches the end of the data without completing a run. When a silence ends exactly at the end
    // of the data, that last scan adds a track of 0 bytes.
    for (;;) {
        Scan s = eightBit ? scanForSilence<uint8_t>(fd, src, start, limit, threshold, buf)
                          : scanForSilence<int16_t>(fd, src, start, limit, threshold, buf);
        int64_t end = start + s.bytes;
        // A run can complete inside a frame; the track keeps the rest of
        // that frame so the next one starts on its first channel.
        if (s.silence && end % align) end = std::min(src.dataBytes, end + (align - end % align));
        plan.pieces.push_back({base + "~Track" + std::to_string(plan.pieces.size() + 1) + ".wav", start, end - start});
        start = end;
        if (!s.silence) break;
    }
    return plan;
}

SplitPlan planByLengths(const std::string& path, const std::vector<TrackLength>& tracks) {
    // The list is checked before the file is opened, so an empty list is refused even for a
    // missing file.
    if (tracks.empty()) throw WaveToolError(wavetext::kEmptyTrackList);
    SplitPlan plan;
    plan.source = readWaveSource(path);
    const WaveSource& src = plan.source;
    checkPcm(src);
    checkUsableFormat(src);

    // Every length is checked against the file, so a list made for another
    // file is refused whole.
    const std::string base = splitBase(path);
    const auto name = [&base](size_t n, const std::string& title) {
        return base + " - Track " + std::to_string(n) + " - " + title + ".wav";
    };
    int64_t sum = 0;
    for (const TrackLength& t : tracks) {
        if (t.seconds <= 0) throw WaveToolError(wavetext::kTrackLength);
        // A '/' in the title would turn it into a folder part of the piece's path.
        if (t.title.find('/') != std::string::npos) throw WaveToolError(wavetext::kTitleSlash);
        // Example: 3 s at 176400 bytes/s is 529200 bytes, already whole frames.
        const int64_t len = wholeFrames(t.seconds * int64_t(src.format.nAvgBytesPerSec), src.format.nBlockAlign);
        // A length that reaches the end exactly is accepted, and then no remainder track follows.
        if (len > src.dataBytes - sum) throw WaveToolError(wavetext::kTracksTooLong);
        plan.pieces.push_back({name(plan.pieces.size() + 1, t.title), sum, len});
        sum += len;
    }
    // The remainder gets an empty title, so its name ends in " - .wav".
    if (src.dataBytes > sum) plan.pieces.push_back({name(plan.pieces.size() + 1, {}), sum, src.dataBytes - sum});
    return plan;
}

std::vector<std::string> splitBySize(const std::string& path, PieceUnit unit, int64_t value,
                                     const SplitProgress& progress) {
    return writeSplit(planBySize(path, unit, value), progress);
}

std::vector<std::string> splitAtSilences(const std::string& path, int thresholdPercent, int silenceSeconds,
                                         const SplitProgress& progress) {
    return writeSplit(planAtSilences(path, thresholdPercent, silenceSeconds), progress);
}

std::vector<std::string> splitByLengths(const std::string& path, const std::vector<TrackLength>& tracks,
                                        const SplitProgress& progress) {
    return writeSplit(planByLengths(path, tracks), progress);
}

WaveLength waveLength(const std::string& path) {
    // Here a file shorter than a header reports kOpenError instead of kNotPcm.
    const WaveSource src = readWaveSource(path, wavetext::kOpenError);
    WaveLength l;
    l.dataBytes = src.dataBytes;
    // Whole seconds, truncated: 1,000,000 bytes at 176400 bytes/s is 5. A byte rate of 0 gives 0
    // rather than a division.
    l.seconds = src.format.nAvgBytesPerSec ? src.dataBytes / src.format.nAvgBytesPerSec : 0;
    return l;
}

} // namespace sv
