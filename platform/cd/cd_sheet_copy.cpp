#include "platform/cd/cd_sheet_copy.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"
#include "platform/paths.h"

namespace sv {

namespace {

constexpr char kCdSheetCopyMark[] = "Sonvela: a private copy of a CD image sheet\n";
constexpr char kCopyPrefix[] = "sonvela-sheet-";
constexpr char kMarkPrefix[] = "owner-";
// What a copy holds besides its mark: nothing else is removed with it.
constexpr const char* kCopySheets[] = {"disc.cue", "disc.toc"};
constexpr char kMusicLink[] = "disc.bin";

// "sonvela-sheet-" and the six letters and digits mkdtemp puts in.
bool isCopyName(const std::string& name) {
    const size_t n = sizeof kCopyPrefix - 1;
    if (name.size() != n + 6 || name.compare(0, n, kCopyPrefix) != 0) return false;
    for (size_t i = n; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

// The process that made the mark named `name`, or 0 for any other name.
long markOwner(const std::string& name) {
    const size_t n = sizeof kMarkPrefix - 1;
    if (name.compare(0, n, kMarkPrefix) != 0) return 0;
    const std::string digits = name.substr(n);
    if (digits.empty() || digits.size() > 10 || digits[0] == '0') return 0;
    for (char c : digits)
        if (c < '0' || c > '9') return 0;
    return std::stol(digits);
}

bool isMark(int fd, int64_t size) {
    const size_t n = sizeof kCdSheetCopyMark - 1;
    char buf[sizeof kCdSheetCopyMark];
    return size == int64_t(n) && readFullyAt(fd, 0, buf, n) && std::memcmp(buf, kCdSheetCopyMark, n) == 0;
}

std::vector<std::string> marksIn(const std::string& folder) {
    std::vector<std::string> marks;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d))
            if (markOwner(e->d_name) > 0) marks.push_back(folder + e->d_name);
        ::closedir(d);
    }
    return marks;
}

// Removes `path` when it is of the kind (`S_IFREG`, `S_IFLNK`) a copy
// makes it.
void removeIfOfKind(const std::string& path, mode_t kind) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == kind) ::unlink(path.c_str());
}

// The temporary folder the copies go in: $TMPDIR, or /tmp.
std::string cdSheetCopyFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && *tmp ? tmp : "/tmp";
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base;
}

} // namespace


std::unique_ptr<CdSheetCopy> CdSheetCopy::make(const CdSheetCheck& check, std::string& refusal) {
    const std::string base = cdSheetCopyFolder();
    std::unique_ptr<CdSheetCopy> copy(new CdSheetCopy);
    // A toc sheet's copy names the link in quotes, on a line libcdio ends
    // at "//": the folder's path as the system has it, without either.
    std::string where = canonicalPath(base) + "/" + kCopyPrefix + "XXXXXX";
    int error = 0;
    if (check.toc && (where.find('"') != std::string::npos || where.find("//") != std::string::npos)) {
        error = EINVAL;
    } else if (::mkdtemp(where.data())) {
        // The folder is this copy's alone from the start: made under a name
        // nobody had, for this user only, and marked as the program's at
        // once, so that a run killed from here on leaves it recognisable.
        copy->folder_ = where + "/";
        const std::string mark = copy->folder_ + kMarkPrefix + std::to_string(::getpid());
        copy->mark_ = createOwnFile(mark, 0600, isMark);
        // Removed with the folder even when its text could not be written,
        // since then nothing would ever recognise it.
        if (copy->mark_ >= 0) copy->made_.push_back(mark);
        const size_t markBytes = sizeof kCdSheetCopyMark - 1;
        if (copy->mark_ >= 0 && writeFullyAt(copy->mark_, 0, kCdSheetCopyMark, markBytes)) {
            // libcdio tells a sheet by its ending and a cue sheet's music
            // by the sheet's name.
            const std::string sheet = copy->folder_ + (check.toc ? kCopySheets[1] : kCopySheets[0]);
            const std::string music = copy->folder_ + kMusicLink;
            std::string text = check.text;
            for (size_t at = 0; (at = text.find(kCdMusicLinkMark, at)) != std::string::npos; at += music.size())
                text.replace(at, sizeof kCdMusicLinkMark - 1, music);
            const ScopedFd fd(::open(sheet.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
            if (fd.fd >= 0) {
                copy->made_.insert(copy->made_.begin(), sheet);
                if (writeFullyAt(fd.fd, 0, text.data(), text.size()) &&
                    ::symlink(canonicalPath(check.music).c_str(), music.c_str()) == 0) {
                    copy->made_.insert(copy->made_.begin(), music);
                    copy->sheet_ = sheet;
                    return copy;
                }
            }
        }
    }
    if (!error) error = errno;
    refusal = cdSheetCannotBePlayed(check.sheet, "the disc reader reads it through a copy, and none could be made in " +
                                                     ("\"" + base + "\": ") + std::strerror(error));
    return nullptr;
}

CdSheetCopy::~CdSheetCopy() {
    // The mark goes last, so that the folder is never left unmarked with
    // something in it.
    for (const std::string& f : made_) ::unlink(f.c_str());
    if (mark_ >= 0) ::close(mark_);
    if (!folder_.empty()) ::rmdir(folder_.c_str());
}

void removeStaleCdSheetCopies() {
    const std::string base = cdSheetCopyFolder() + "/";
    std::vector<std::string> folders;
    if (DIR* d = ::opendir(base.c_str())) {
        while (dirent* e = ::readdir(d))
            if (isCopyName(e->d_name)) folders.push_back(base + e->d_name + "/");
        ::closedir(d);
    }
    for (const std::string& folder : folders) {
        struct stat st {};
        if (::lstat(folder.substr(0, folder.size() - 1).c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        const std::vector<std::string> marks = marksIn(folder);
        if (marks.empty()) continue;
        removeLeftoversOfEndedProcesses(folder, markOwner, isMark);
        if (!marksIn(folder).empty()) continue;
        for (const char* sheet : kCopySheets) removeIfOfKind(folder + sheet, S_IFREG);
        removeIfOfKind(folder + kMusicLink, S_IFLNK);
        ::rmdir(folder.c_str());
    }
}

} // namespace sv
