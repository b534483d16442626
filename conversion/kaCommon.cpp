/*
 * Implements the conversion library's shared plumbing: codec error messages, byte streams over
 * files, memory and fixed windows of other streams, a 512-byte wave format record read and written
 * field by field in little-endian order, and publish/subscribe between audio components. Every
 * stream derives Size and Position from its own Seek, and ReadBuffer/WriteBuffer turn any short
 * transfer into a FileIOError. The sub stream keeps its own position and moves its parent to match
 * before each transfer. A subject holds raw observer pointers. Each TkaAudioObserver registers
 * with its subject's component for destruction notices, so a subject destroyed first clears the
 * observer's pointer.
 */
#include "conversion/kaCommon.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/codec/codec.h"
#include "platform/files.h"
#include "platform/qt/format_chooser.h"

namespace sv {

std::string ACMErrorMessage(int code, const std::string& prefix) {
    std::string msg = prefix;
    if (!prefix.empty()) msg += "\r\n";
    return msg + codec::resultText(code);
}

// ---- byte streams ----------------------------------------------------------

int64_t ByteStream::Size() {
    // Saves the position, seeks to the end for the size, then seeks back. A stream at 40 of 100
    // bytes returns 100 and is left at 40.
    const int64_t pos = Seek(0, soCurrent);
    const int64_t size = Seek(0, soEnd);
    Seek(pos, soBeginning);
    return size;
}

// A count of zero or less does nothing. A read that stops early, as at end of file, throws
// FileIOError with EIO.
void ByteStream::ReadBuffer(void* buffer, int64_t count) {
    if (count > 0 && Read(buffer, count) != count) throw FileIOError("Stream read error", EIO);
}

void ByteStream::WriteBuffer(const void* buffer, int64_t count) {
    if (count > 0 && Write(buffer, count) != count) throw FileIOError("Stream write error", EIO);
}

// The stream owns the FILE and closes it in its destructor. The path is kept so failure messages
// can name the file.
std::unique_ptr<FileByteStream> FileByteStream::OpenRead(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return nullptr;
    return std::make_unique<FileByteStream>(f, true, path);
}

std::unique_ptr<FileByteStream> FileByteStream::Create(const std::string& path) {
    std::FILE* f = createFile(path);
    if (!f) return nullptr;
    // createFile opens for writing only; the RIFF writer seeks back and the
    // converter may read what it wrote, so reopen for both.
    f = std::freopen(path.c_str(), "w+b", f);
    // freopen closes the original stream before it tries to reopen, so a failure here leaves
    // nothing open to close.
    if (!f) return nullptr;
    return std::make_unique<FileByteStream>(f, true, path);
}

// errno may be 0 after a short transfer, so EIO stands in for it. A failed read of "a.wav" gives
// "Cannot read "a.wav": <strerror text>.".
void FileByteStream::fail(const char* what, const char* verb) const {
    const int e = errno ? errno : EIO;
    if (name_.empty()) throw FileIOError(std::string(what) + " error", e);
    throw FileIOError("Cannot " + std::string(verb) + " \"" + name_ + "\": " + std::strerror(e) + ".", e);
}

// Only a stream that owns its FILE closes it. One built over a file opened elsewhere leaves it
// open.
FileByteStream::~FileByteStream() {
    if (owns_ && f_) std::fclose(f_);
}

// A short count without the error flag is end of file and is returned as is. A short count with
// the flag set throws.
int64_t FileByteStream::Read(void* buffer, int64_t count) {
    if (count <= 0) return 0;
    const size_t n = std::fread(buffer, 1, static_cast<size_t>(count), f_);
    if (n < static_cast<size_t>(count) && std::ferror(f_)) fail("Read", "read");
    return static_cast<int64_t>(n);
}

// Every short write throws, so a returned value is always the full count.
int64_t FileByteStream::Write(const void* buffer, int64_t count) {
    if (count <= 0) return 0;
    const size_t n = std::fwrite(buffer, 1, static_cast<size_t>(count), f_);
    if (n < static_cast<size_t>(count)) fail("Write", "write");
    return static_cast<int64_t>(n);
}

// A query for the current position skips fseeko and only reports ftello, so asking where the
// stream is never moves it.
int64_t FileByteStream::Seek(int64_t offset, SeekOrigin origin) {
    const int whence = origin == soBeginning ? SEEK_SET : (origin == soCurrent ? SEEK_CUR : SEEK_END);
    if (!(origin == soCurrent && offset == 0) && fseeko(f_, offset, whence) != 0)
        fail("Seek", "access");
    return ftello(f_);
}

// Clamps to the bytes left. With 10 bytes at position 8, asking for 5 copies 2. At or past the
// end, or with a negative count, it copies nothing, and pos_ moves by the count copied.
int64_t MemoryByteStream::Read(void* buffer, int64_t count) {
    const int64_t n = std::max<int64_t>(0, std::min<int64_t>(count, static_cast<int64_t>(data_.size()) - pos_));
    if (n > 0) std::memcpy(buffer, data_.data() + pos_, static_cast<size_t>(n));
    pos_ += n;
    return n;
}

int64_t MemoryByteStream::Write(const void* buffer, int64_t count) {
    if (count <= 0) return 0;
    // Writing past the end grows the buffer, and resize zero-fills any gap. Size 4, position 10, 2
    // bytes written gives size 12 with bytes 4 to 9 zero.
    if (pos_ + count > static_cast<int64_t>(data_.size())) data_.resize(static_cast<size_t>(pos_ + count));
    std::memcpy(data_.data() + pos_, buffer, static_cast<size_t>(count));
    pos_ += count;
    return count;
}

// Positions below 0 are clamped to 0. Positions past the end are allowed, and a later Write fills
// the gap.
int64_t MemoryByteStream::Seek(int64_t offset, SeekOrigin origin) {
    const int64_t base = origin == soBeginning ? 0 : (origin == soCurrent ? pos_ : static_cast<int64_t>(data_.size()));
    pos_ = std::max<int64_t>(0, base + offset);
    return pos_;
}

// Checks the window against the parent's current size, then moves the parent to the window's start
// so that position 0 of the window lines up with it.
TkaSubStream::TkaSubStream(ByteStream* parent, int64_t offset, int64_t size) : offset_(offset), parent_(parent), size_(size) {
    if (!parent) throw ESubStreamError("A sub stream needs a parent stream.");
    const int64_t parentSize = parent->Size();
    if (offset <= 0 || offset > parentSize || size < 0 || offset + size > parentSize)
        throw ESubStreamError("The sub stream does not lie inside its parent stream.");
    parent_->Seek(offset_, soBeginning);
}

// Runs in the destructor body, so the handler still sees a whole sub stream.
TkaSubStream::~TkaSubStream() {
    if (OnDestroy) OnDestroy(this);
}

// Position() goes through this class's Seek, which moves the parent back to offset_ + position_.
// Each read therefore starts in the right place even if the parent was moved meanwhile. With size
// 100 at position 90, asking for 20 reads 10.
int64_t TkaSubStream::Read(void* buffer, int64_t count) {
    const int64_t p = Position();
    if (p + count > size_) count = size_ - p;
    if (count <= 0) return 0;
    // A parent that gives less than asked (a file cut short since) is not
    // papered over: only what arrived counts.
    const int64_t n = parent_->Read(buffer, count);
    position_ += n;
    return n;
}

// The whole write is refused before anything reaches the parent when it would cross the window's
// end. Position() also re-syncs the parent here.
int64_t TkaSubStream::Write(const void* buffer, int64_t count) {
    if (Position() + count > size_) throw ESubStreamError("Write past end of sub stream.");
    const int64_t n = parent_->Write(buffer, count);
    position_ += n;
    return n;
}

// Clamps to the window before moving the parent. With size 100, Seek(-10, soEnd) lands at 90 and
// Seek(150, soBeginning) lands at 100.
int64_t TkaSubStream::Seek(int64_t offset, SeekOrigin origin) {
    int64_t r = origin == soBeginning ? offset : (origin == soCurrent ? position_ + offset : size_ + offset);
    r = std::max<int64_t>(0, std::min(r, size_));
    parent_->Seek(offset_ + r, soBeginning);
    position_ = r;
    return r;
}

// ---- the wave format holder --------------------------------------------------

namespace {
// Little-endian helpers. The record's fields are read and written byte by byte whatever the host
// order.
uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t get32(const uint8_t* p) { return get16(p) | (static_cast<uint32_t>(get16(p + 2)) << 16); }
void put16(uint8_t* p, uint16_t v) { p[0] = static_cast<uint8_t>(v); p[1] = static_cast<uint8_t>(v >> 8); }
void put32(uint8_t* p, uint32_t v) { put16(p, static_cast<uint16_t>(v)); put16(p + 2, static_cast<uint16_t>(v >> 16)); }
} // namespace

// The whole buffer is zeroed first, so bytes past the record are defined and IsEqual compares them
// predictably.
TkaWaveFormat::TkaWaveFormat() {
    std::memset(buf_, 0, sizeof buf_);
    Reset();
}

// Copies the buffer only. ChooseRestriction is not part of the copy.
void TkaWaveFormat::AssignTo(TkaWaveFormat& dest) const { std::memcpy(dest.buf_, buf_, sizeof buf_); }

bool TkaWaveFormat::IsEqual(const TkaWaveFormat& other) const { return std::memcmp(buf_, other.buf_, sizeof buf_) == 0; }

// Fields sit at offsets 0, 2, 4, 8, 12, 14 and 16 of the record. AvgBytesPerSec 22050 is 11025
// samples times block align 2 (two 8-bit channels).
void TkaWaveFormat::Reset() {
    SetFormatTag(1);
    SetChannels(2);
    SetSamplesPerSec(11025);
    SetAvgBytesPerSec(22050);
    SetBlockAlign(2);
    SetBitsPerSample(8);
    put16(buf_ + 16, 0);
}

uint16_t TkaWaveFormat::FormatTag() const { return get16(buf_); }
void TkaWaveFormat::SetFormatTag(uint16_t v) { put16(buf_, v); }
uint16_t TkaWaveFormat::Channels() const { return get16(buf_ + 2); }
void TkaWaveFormat::SetChannels(uint16_t v) { put16(buf_ + 2, v); }
uint32_t TkaWaveFormat::SamplesPerSec() const { return get32(buf_ + 4); }
void TkaWaveFormat::SetSamplesPerSec(uint32_t v) { put32(buf_ + 4, v); }
uint32_t TkaWaveFormat::AvgBytesPerSec() const { return get32(buf_ + 8); }
void TkaWaveFormat::SetAvgBytesPerSec(uint32_t v) { put32(buf_ + 8, v); }
uint16_t TkaWaveFormat::BlockAlign() const { return get16(buf_ + 12); }
void TkaWaveFormat::SetBlockAlign(uint16_t v) { put16(buf_ + 12, v); }
uint16_t TkaWaveFormat::BitsPerSample() const { return get16(buf_ + 14); }
void TkaWaveFormat::SetBitsPerSample(uint16_t v) { put16(buf_ + 14, v); }

// A stored value of 600 reads back as 494, the room left after the 18-byte record.
uint16_t TkaWaveFormat::ExtraSize() const { return std::min<uint16_t>(get16(buf_ + 16), kMaxExtraSize); }

void TkaWaveFormat::SetExtraSize(uint16_t v) {
    if (v > kMaxExtraSize) throw EACMError("The wave format buffer is too small.");
    put16(buf_ + 16, v);
}

// The record carries its own extra size at offset 16. An extra size of 22 copies 40 bytes and
// leaves the rest of the buffer as it was. Anything beyond 512 bytes is refused.
void TkaWaveFormat::AssignRecord(const uint8_t* record) {
    if (!record) throw std::invalid_argument("AssignRecord needs a wave format record");
    const size_t size = 18u + get16(record + 16);
    if (size > sizeof buf_) throw EACMError("This wave format cannot be assigned because it would cause a buffer overrun");
    std::memcpy(buf_, record, size);
}

std::string TkaWaveFormat::TagName() const {
    codec::FormatTagDetails tag;
    // An extensible record goes by the name of its sub-format, so a 24-bit
    // file reads "PCM: ..." whichever record it was written with.
    uint16_t named = FormatTag();
    // In the extensible layout, the sub-format GUID starts at offset 24, and its first two bytes
    // hold the tag. Those bytes exist only when the extra size is at least 22.
    if (named == codec::kTagExtensible && ExtraSize() >= 22) named = get16(buf_ + 24);
    if (codec::formatTagDetails(named, tag) != codec::kOk) return std::string();
    return tag.name.substr(0, 48);
}

// The codec is given the whole 512-byte buffer. The tag name is capped at 48 characters and the
// description at 128.
std::string TkaWaveFormat::FormatText() const {
    const std::string name = TagName();
    std::string description;
    if (codec::formatDetails(buf_, sizeof buf_, description) != codec::kOk) return std::string();
    return (name.empty() ? std::string() : name + ": ") + description.substr(0, 128);
}

// The chooser works on a scratch copy, so a cancelled or failed choice leaves this format
// untouched.
bool TkaWaveFormat::Choose(const std::string& title) {
    uint8_t scratch[kBufferSize];
    std::memcpy(scratch, buf_, sizeof scratch);
    FormatChooseRequest req;
    req.title = title;
    req.format = scratch;
    req.formatSize = sizeof scratch;
    req.style = kChooseInitToFormat;
    req.enumFlags = ChooseRestriction == 1 ? uint32_t(codec::kEnumInput) : (ChooseRestriction == 2 ? uint32_t(codec::kEnumOutput) : 0u);
    const int result = formatChoose(req);
    if (result == codec::kErrCanceled) return false;
    // The chooser's own code, not a stand-in, so the message says what failed.
    RaiseACMError<EACMConversionError>(result, "Error selecting format.");
    // A chosen record whose extra size would not fit is refused, so what ExtraSize reports always
    // matches what is stored.
    if (get16(scratch + 16) > kMaxExtraSize)
        throw EACMConversionError(ACMErrorMessage(codec::kErrInvalidParam, "Error selecting format."));
    std::memcpy(buf_, scratch, sizeof buf_);
    return true;
}

// Only the buffer is stored. ChooseRestriction is neither written nor read.
void TkaWaveFormat::WriteFormatBuffer(ByteStream& s) const { s.WriteBuffer(buf_, sizeof buf_); }
void TkaWaveFormat::ReadFormatBuffer(ByteStream& s) { s.ReadBuffer(buf_, sizeof buf_); }

// ---- publish and subscribe ---------------------------------------------------

AudioComponent::~AudioComponent() { NotifyDestroying(); }

// Each listener is popped before it is told, so a listener that calls RemoveFreeNotification
// meanwhile finds nothing to remove. The last one registered is told first. A second call, as from
// the base destructor, finds the list empty.
void AudioComponent::NotifyDestroying() {
    // Listeners may remove themselves while being told.
    while (!listeners_.empty()) {
        ComponentListener* l = listeners_.back();
        listeners_.pop_back();
        l->ComponentDestroyed(this);
    }
}

// A listener already present is not added twice.
void AudioComponent::FreeNotification(ComponentListener* l) {
    if (std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) listeners_.push_back(l);
}

// Removes every entry of the listener.
void AudioComponent::RemoveFreeNotification(ComponentListener* l) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), l), listeners_.end());
}

// No duplicate check: an observer attached twice receives each block twice, and DetachObserver
// removes one entry per call.
void TkaAudioSubject::AttachObserver(IkaAudioObserver* observer) { observers_.push_back(observer); }

// Removes only the first matching entry. An unknown observer is ignored.
void TkaAudioSubject::DetachObserver(IkaAudioObserver* observer) {
    auto it = std::find(observers_.begin(), observers_.end(), observer);
    if (it != observers_.end()) observers_.erase(it);
}

// The index moves on only when slot i still holds the observer just called. With [A, B, C], if A
// detaches itself, B moves into slot 0 and is called next.
void TkaAudioSubject::Notify(IkaAudioSubject* sender, const void* audioData, int32_t audioDataSize) {
    size_t i = 0;
    while (i < observers_.size()) {
        IkaAudioObserver* o = observers_[i];
        try {
            o->AudioDataReceived(sender, audioData, audioDataSize);
        } catch (const std::exception& e) {
            bool raise = RaiseExceptionDefault;
            if (OnObserverError) OnObserverError(this, o, e, raise);
            // Rethrows the original exception, and the observers after this one receive nothing
            // for this block.
            if (raise) throw;
        }
        if (i < observers_.size() && observers_[i] == o) ++i;
    }
}

// Detaches from the subject's publisher and stops listening for its destruction. After
// ComponentDestroyed, subject_ is null and nothing is touched.
TkaAudioObserver::~TkaAudioObserver() {
    if (subject_) {
        if (IkaAudioSubject* s = subject_->QueryAudioSubject()) s->DetachObserver(this);
        subject_->RemoveFreeNotification(this);
    }
}

// Both checks run before the old subject is let go. The new component takes the observer as a
// destruction listener before attaching it as an observer.
void TkaAudioObserver::SetSubject(AudioComponent* component) {
    if (component == &owner_) throw EACMError("Component cannot observe itself.");
    if (component && !component->QueryAudioSubject()) throw EACMError("The selected component is not an audio subject.");
    if (subject_) {
        if (IkaAudioSubject* s = subject_->QueryAudioSubject()) s->DetachObserver(this);
        subject_->RemoveFreeNotification(this);
    }
    subject_ = component;
    if (subject_) {
        subject_->FreeNotification(this);
        subject_->QueryAudioSubject()->AttachObserver(this);
    }
}

// With no callback set, the block is dropped.
void TkaAudioObserver::AudioDataReceived(IkaAudioSubject* subject, const void* audioData, int32_t audioDataSize) {
    if (OnAudioData) OnAudioData(subject, audioData, audioDataSize);
}

// Only clears the pointer. The component is being destroyed, so nothing is detached from it.
void TkaAudioObserver::ComponentDestroyed(AudioComponent* component) {
    if (component == subject_) subject_ = nullptr;
}

} // namespace sv
