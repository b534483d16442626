/*
 * Performs the installer's system-level steps. It decides which files and folders the installation
 * touches, creates the missing folder levels, and copies each file while taking its SHA-256. It
 * also writes the registry entries through which a later uninstaller tells its own files and
 * folders from the user's. Checksums from copyFile are stored by recordInstalledFiles as "<sha256>
 * <size> <path>" lines, and isAsRecorded and filesInTheWay later compare files on disk against
 * those lines through matchesRecord. Multi-line registry values are read with splitLines, merged
 * with addMissing or by replacing the line for the same path or folder, and written back with
 * joinLines, so earlier installations' records survive.
 */
#include "installer/install_steps.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/help_file.h"
#include "platform/paths.h"
#include "platform/program_groups.h"
#include "platform/registry.h"
#include "installer/icon_theme.h"
#include "installer/uninstall_steps.h"

namespace sv::install {

// Built once on first call; the vector's order is the order in which files are copied, and five of
// the nine entries have showPath set.
const std::vector<InstallFile>& installFiles() {
    static const std::vector<InstallFile> files = {
        {kProgramName, true},
        {kHelpName, true},
        {"sample1.wav", true},
        {kReadmeName, true},
        {kUninstallerName, false},
        {"sample2.wav", true},
        {kSetupName, false},
        {"sv_globe.gif", false},
        {"background.svg", false},
    };
    return files;
}

// An exact, case-sensitive comparison against each name in installFiles.
bool isProgramFileName(const std::string& name) {
    for (const InstallFile& f : installFiles())
        if (name == f.name) return true;
    return false;
}

std::vector<std::string> installationFolders(const std::string& target) {
    std::vector<std::string> folders = {target, programDataFolder(), applicationsFolder(),
                                        applicationsFolder() + ProgramManager::fileNameFor(kGroupName) + "/",
                                        desktopDirectoriesFolder(), mergedMenusFolder(), registryFolder()};
    // Icon folders come after the fixed folders, so missingFolders sees them in this order among
    // levels of equal length.
    for (const std::string& dir : iconFolders()) folders.push_back(dir);
    const std::string mime = mimeAppsFile();
    // Keeps the mime apps file's folder with its trailing slash, for example
    // "/home/u/.config/mimeapps.list" gives "/home/u/.config/"; a name without any slash gives ""
    // because npos + 1 wraps to 0.
    folders.push_back(mime.substr(0, mime.find_last_of('/') + 1));
    return folders;
}

std::vector<std::string> missingFolders(const std::vector<std::string>& folders) {
    std::vector<std::string> missing;
    for (const std::string& folder : folders) {
        // Starting at index 1 skips the root's slash, so "/" is never checked, and a folder given
        // without a trailing slash does not have its last level checked.
        for (size_t i = 1; i < folder.size(); ++i) {
            if (folder[i] != '/') continue;
            std::string level = folder.substr(0, i + 1);
            struct stat st;
            if (::stat(level.c_str(), &st) == 0) continue;
            // Two folders sharing a parent would both report it; the find keeps each level once.
            if (std::find(missing.begin(), missing.end(), level) == missing.end()) missing.push_back(level);
        }
    }
    // A parent is a prefix of its child and so always shorter, so sorting by length puts every
    // parent before its children; the stable sort keeps discovery order among equal lengths.
    std::stable_sort(missing.begin(), missing.end(),
                     [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
    return missing;
}

int makeFolders(const std::string& folder, std::string* failedLevel) {
    // Running i up to size takes the last level even without a trailing slash. For "/a/b/" the
    // levels made are "/a" at i=2 and "/a/b" at i=4, and i=5 is skipped because the character
    // before it is a slash.
    for (size_t i = 1; i <= folder.size(); ++i) {
        if (i < folder.size() && folder[i] != '/') continue;
        if (folder[i - 1] == '/') continue;   // "a//b": the level was made
        const std::string level = folder.substr(0, i);
        int e = 0;
        if (::mkdir(level.c_str(), 0755) != 0) {
            e = errno;
            struct stat st;
            // stat follows links, so an existing link to a folder counts as made (0), while an
            // existing plain file gives ENOTDIR.
            if (e == EEXIST) e = ::stat(level.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
        }
        if (e) {
            // The trailing slash is added back so the reported level matches the folder convention
            // of the other functions.
            if (failedLevel) *failedLevel = level + "/";
            return e;
        }
    }
    return 0;
}

void removeEmptyFolders(std::vector<std::string> folders) {
    // The vector is taken by value, so sorting leaves the caller's list alone; longest first
    // empties children before their parents.
    std::stable_sort(folders.begin(), folders.end(),
                     [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    // rmdir fails on any folder that still holds something, and its result is ignored, so
    // non-empty folders simply stay.
    for (const std::string& f : folders) ::rmdir(f.c_str());
}

int copyFile(const std::string& source, const std::string& target, bool makeWritable, std::string* failedPath,
             std::string* sha256) {
    std::string unused;
    // Writing through this reference lets every step record its path whether or not the caller
    // asked for it.
    std::string& failed = failedPath ? *failedPath : unused;
    failed = source;
    ScopedFd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.fd < 0) return errno;
    struct stat st;
    if (::fstat(in.fd, &st) != 0) return errno;
    // Any source that is not a regular file is reported as EISDIR, a fifo or device included.
    if (!S_ISREG(st.st_mode)) return EISDIR;
    failed = target;
    // A link in the target's place would have the copy written into the
    // file it leads to, which may be anywhere: setup replaces plain files.
    struct stat tst;
    if (::lstat(target.c_str(), &tst) == 0 && S_ISLNK(tst.st_mode)) return ELOOP;
    SafeFileWriter out;
    if (int e = out.open(target)) return e;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    try {
        // Copies in 64 KiB chunks up to the size fstat reported; 150000 bytes go as 65536, 65536
        // and 18928.
        std::vector<char> buf(1 << 16);
        int64_t off = 0;
        while (off < st.st_size) {
            size_t n = static_cast<size_t>(std::min<int64_t>(int64_t(buf.size()), st.st_size - off));
            if (!readFullyAt(in.fd, off, buf.data(), n)) {
                failed = source;
                // A source that shrank mid-copy ends in a short read that may leave errno at 0,
                // hence the EIO fallback.
                return errno ? errno : EIO;
            }
            out.write(buf.data(), n);
            if (sha256) hash.addData(QByteArrayView(buf.data(), qsizetype(n)));
            off += int64_t(n);
        }
        // Permissions are set before the rename, so the target never shows
        // up without its execute bits.
        mode_t mode = st.st_mode & 07777;
        if (makeWritable) mode |= S_IWUSR;
        if (::fchmod(::fileno(out.file()), mode) != 0) return errno;
        // Every return before this point leaves the writer uncommitted, so the target keeps its
        // old content.
        out.commit();
    } catch (const FileIOError& e) {
        return e.code() ? e.code() : EIO;
    }
    // The checksum is handed out only after the commit, so the caller never records bytes that did
    // not land.
    if (sha256) *sha256 = hash.result().toHex().toStdString();
    return 0;
}

std::string fileSha256(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    std::vector<char> buf(1 << 16);
    // Uses the same chunking as copyFile and yields the same hex for the same bytes; an empty file
    // gives the checksum of no bytes, not "".
    for (int64_t off = 0; off < st.st_size;) {
        const size_t n = static_cast<size_t>(std::min<int64_t>(int64_t(buf.size()), st.st_size - off));
        if (!readFullyAt(fd, off, buf.data(), n)) return {};
        hash.addData(QByteArrayView(buf.data(), qsizetype(n)));
        off += int64_t(n);
    }
    return hash.result().toHex().toStdString();
}

std::vector<std::string> filesWritten(const std::string& target) {
    std::vector<std::string> files;
    for (const InstallFile& f : installFiles()) files.push_back(target + f.name);
    files.push_back(target + kSettingsName);
    files.push_back(uninstallerPath());
    files.push_back(registryFile());
    files.push_back(mimeAppsFile());
    files.push_back(applicationsFolder() + kWavDesktopId);
    files.push_back(applicationsFolder() + kCdDesktopId);
    // The group's folder; its three items' desktop files follow, named the way ProgramManager
    // names them.
    const std::string group = applicationsFolder() + ProgramManager::fileNameFor(kGroupName) + "/";
    for (const char* item : {"Sonvela", "Sonvela Help", "readme.txt"})
        files.push_back(group + ProgramManager::fileNameFor(item) + ".desktop");
    files.push_back(ProgramManager::menuFileFor(kGroupName));
    files.push_back(ProgramManager::directoryFileFor(kGroupName));
    for (const std::string& icon : iconFiles()) files.push_back(iconThemeFolder() + icon);
    return files;
}

bool fitsDesktopEntries(const std::string& path) {
    const QByteArray bytes = QByteArray::fromStdString(path);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    // Invalid UTF-8 is refused here, because the decoder would otherwise substitute characters and
    // the check below would pass a path that is not what the bytes say.
    if (utf8.hasError()) return false;
    for (QChar c : text)
        if (c.category() == QChar::Other_Control) return false;
    return true;
}

bool isPlainAbsolutePath(const std::string& path) {
    if (path.empty() || path[0] != '/') return false;
    std::string rest = path.substr(1);
    // Only one final slash is dropped, so "/opt/s/" is checked as "opt/s".
    if (!rest.empty() && rest.back() == '/') rest.pop_back();   // a folder's final slash
    if (rest.empty()) return true;
    for (size_t start = 0;;) {
        const size_t end = std::min(rest.find('/', start), rest.size());
        const std::string level = rest.substr(start, end - start);
        // Catches "//" as an empty level, so "/usr//x" fails at its second level, as do "/a/./b"
        // and "/a/../b".
        if (level.empty() || level == "." || level == "..") return false;
        if (end == rest.size()) return true;
        start = end + 1;
    }
}

std::string homeAtOrBelow(const std::string& folder) {
    if (folder.empty()) return {};
    std::vector<std::string> homes;
    if (const char* h = std::getenv("HOME"); h && *h) homes.push_back(h);
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) homes.push_back(pw->pw_dir);
    auto real = [](const std::string& path) {
        std::string r = canonicalPath(path);
        // Both sides get a trailing slash so that a prefix test stops at a whole level: "/home/u/"
        // is not a prefix of "/home/us/".
        if (!r.empty() && r.back() != '/') r += '/';
        return r;
    };
    const std::string f = real(folder);
    for (const std::string& h : homes) {
        const std::string home = real(h);
        // The home must start with the folder, so the folder is the home or one of its ancestors;
        // "/" matches every home. A folder whose real path cannot be found gives "" and matches
        // none.
        if (!f.empty() && home.compare(0, f.size(), f) == 0) return home;
    }
    return {};
}

bool matchesRecord(int fd, const InstalledFile& f) {
    struct stat st;
    // The size is compared first, and && stops there on a mismatch, so a file of the wrong size is
    // never read for hashing.
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) == f.size && fileSha256(fd) == f.sha256;
}

bool isAsRecorded(const InstalledFile& f) {
    // Not blocking on a pipe put in the file's place.
    ScopedFd fd(::open(f.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    return fd.fd >= 0 && matchesRecord(fd.fd, f);
}

FilesInTheWay filesInTheWay(const std::string& target, const std::string& source) {
    const Installation inst = findInstallation();
    // A plain string comparison, so the target must be spelled exactly as recorded, trailing slash
    // included.
    const bool installedHere = std::find(inst.folders.begin(), inst.folders.end(), target) != inst.folders.end();
    FilesInTheWay found;
    for (const InstallFile& pf : installFiles()) {
        const std::string path = target + pf.name;
        struct stat st;
        // An absent name is not in the way. A folder is not listed here either; checkWritable
        // reports it as EISDIR.
        if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
        if (!S_ISREG(st.st_mode)) {
            found.special.push_back(pf.name);
            continue;
        }
        // One open file answers every question, so that the size and the
        // checksum are of the same file.
        const ScopedFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
        bool ours = fd.fd >= 0 && std::any_of(inst.files.begin(), inst.files.end(), [&](const InstalledFile& f) {
                        return f.path == path && matchesRecord(fd.fd, f);
                    });
        // A file that cannot be opened stays unproven and is listed among the user's files.
        if (!ours && fd.fd >= 0 && installedHere) {
            const ScopedFd shipped(::open((source + pf.name).c_str(), O_RDONLY | O_CLOEXEC));
            struct stat own, ship;
            if (shipped.fd >= 0 && ::fstat(fd.fd, &own) == 0 && ::fstat(shipped.fd, &ship) == 0 &&
                own.st_size == ship.st_size) {
                const std::string sha = fileSha256(fd.fd);
                // The emptiness check keeps two unreadable files, both hashing to "", from
                // counting as equal.
                ours = !sha.empty() && sha == fileSha256(shipped.fd);
            }
        }
        if (!ours) found.users.push_back(pf.name);
    }
    return found;
}

std::string formatInstalledFile(const InstalledFile& f) {
    // The path comes last so it may hold spaces; parseInstalledFile splits only on the first two.
    return f.sha256 + " " + std::to_string(f.size) + " " + f.path;
}

bool parseInstalledFile(const std::string& line, InstalledFile& f) {
    const size_t a = line.find(' ');
    if (a == std::string::npos) return false;
    const size_t b = line.find(' ', a + 1);
    if (b == std::string::npos) return false;
    f.sha256 = line.substr(0, a);
    const std::string size = line.substr(a + 1, b - a - 1);
    f.path = line.substr(b + 1);
    // Exactly 64 lower-case hex digits, the form copyFile produces. The fields are already
    // assigned even when false is returned.
    if (f.sha256.size() != 64 || f.sha256.find_first_not_of("0123456789abcdef") != std::string::npos) return false;
    // At most 19 digits keeps std::stoull from overflowing, since any 19-digit number is below
    // 2^64.
    if (size.empty() || size.size() > 19 || size.find_first_not_of("0123456789") != std::string::npos) return false;
    f.size = std::stoull(size);
    return !f.path.empty();
}

void recordInstalledFiles(const std::vector<InstalledFile>& files) {
    Registry reg(RegistryRoot::LocalMachine);
    reg.openKey(kUninstallKey, true);
    std::vector<std::string> lines = splitLines(reg.readString(kInstalledFilesValue));
    for (const InstalledFile& f : files) {
        // Only lines that parse and name the same path go; unparsable lines stay. The re-added
        // file moves to the end.
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [&](const std::string& l) {
                                       InstalledFile old;
                                       return parseInstalledFile(l, old) && old.path == f.path;
                                   }),
                    lines.end());
        lines.push_back(formatInstalledFile(f));
    }
    reg.writeString(kInstalledFilesValue, joinLines(lines));
    reg.closeKey();
}

int checkWritable(const std::string& path) {
    // The copy renames its new file over path, which fails on a folder
    // even for the superuser.
    struct stat st;
    // lstat means a link to a folder is not caught here; the probe open below decides for it.
    if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return EISDIR;
    SafeFileWriter probe;   // removes its file again, being never committed
    return probe.open(path);
}

void registerWavEditor(const std::string& target) {
    const std::string program = target + kProgramName;
    Registry reg(RegistryRoot::ClassesRoot);
    reg.openKey("wavfile\\shell\\Play audio\\command", true);
    // An empty value name writes the key's default value.
    reg.writeString("", program + " -PLAY \"%1\"");
    reg.closeKey();
    // The "open" verb goes below the "wavfile\shell" just made; were it
    // missing, the command would land in whatever key is open, so it is
    // only written below the right key.
    if (reg.openKey("wavfile", false) && reg.openKey("shell", false)) {
        reg.openKey("open", true);
        reg.openKey("command", true);
        reg.writeString("", program + " \"%1\"");
    }
    reg.closeKey();
    reg.openKey(".wav", true);
    // The old association is read before it is overwritten. On a reinstall it reads "wavfile",
    // which the check below keeps from replacing the first record.
    const std::string old = reg.readString("");
    reg.writeString("", "wavfile");
    // Only the first installation records what ".wav" was before.
    if (!reg.valueExists("BeforeSonvela")) reg.writeString("BeforeSonvela", old);
    reg.closeKey();
}

void registerCdPlayer(const std::string& target) {
    Registry reg(RegistryRoot::ClassesRoot);
    reg.openKey("AudioCD", true);
    reg.openKey("shell", true);
    reg.openKey("play", true);
    reg.openKey("command", true);
    // The command this replaces, kept from the first installation as the
    // ".wav" association keeps its own.
    if (!reg.valueExists("Old")) reg.writeString("Old", reg.readString(""));
    reg.writeString("", target + kProgramName + " -CD \"%1\"");
    reg.closeKey();
}

std::string uninstallerPath() { return programDataFolder() + kUninstallerName; }

void registerUninstall(const std::string& target, const std::vector<std::string>& createdFolders) {
    Registry reg(RegistryRoot::LocalMachine);
    reg.openKey("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall", true);
    reg.openKey("Sonvela", true);
    reg.writeString("DisplayName", "Sonvela");
    std::string uninstaller = uninstallerPath();
    // A path with a space, tab or quote is wrapped in quotes so that the uninstall command stays
    // one word.
    if (uninstaller.find_first_of(" \t\"") != std::string::npos) uninstaller = "\"" + uninstaller + "\"";
    reg.writeString("UninstallString", uninstaller);
    // An installation into another folder leaves the earlier one in place,
    // so the uninstaller is told of every folder. Entries written before
    // the list was kept name their one folder in InstallLocation alone.
    std::vector<std::string> locations = splitLines(reg.readString("InstallLocations"));
    // The old single InstallLocation is merged first, then target, each added only if it is not
    // already listed.
    addMissing(locations, {reg.readString("InstallLocation"), target});
    reg.writeString("InstallLocation", target);
    reg.writeString("InstallLocations", joinLines(locations));
    // The uninstaller removes these folders when they are empty, and no
    // others: a folder that was there before stays, even empty.
    std::vector<std::string> folders = splitLines(reg.readString("CreatedFolders"));
    addMissing(folders, createdFolders);
    reg.writeString("CreatedFolders", joinLines(folders));
    struct stat st;
    // stat follows links, so the id is that of the folder the target resolves to; when stat fails,
    // no id is written.
    if (::stat(target.c_str(), &st) == 0) {
        std::vector<std::string> ids = splitLines(reg.readString(kInstallFolderIdsValue));
        // A previous id for the same folder is dropped first, so a folder that was deleted and
        // made again records its new inode.
        ids.erase(std::remove_if(ids.begin(), ids.end(),
                                 [&](const std::string& l) {
                                     uint64_t inode;
                                     std::string folder;
                                     return parseFolderId(l, inode, folder) && folder == target;
                                 }),
                  ids.end());
        ids.push_back(formatFolderId(st.st_ino, target));
        reg.writeString(kInstallFolderIdsValue, joinLines(ids));
    }
    reg.closeKey();
}

std::string formatFolderId(uint64_t inode, const std::string& folder) { return std::to_string(inode) + " " + folder; }

bool parseFolderId(const std::string& line, uint64_t& inode, std::string& folder) {
    const size_t a = line.find(' ');
    // Requires a non-empty run of at most 19 digits ending exactly at the first space, so "123
    // /opt/x/" parses while "12a /x" and " /x" fail.
    if (a == 0 || a == std::string::npos || a > 19 || line.find_first_not_of("0123456789") != a) return false;
    inode = std::stoull(line.substr(0, a));
    folder = line.substr(a + 1);
    return !folder.empty();
}

void addMissing(std::vector<std::string>& lines, const std::vector<std::string>& more) {
    for (const std::string& l : more)
        if (!l.empty() && std::find(lines.begin(), lines.end(), l) == lines.end()) lines.push_back(l);
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        // Empty lines are skipped, so "a\n\nb\n" gives {"a","b"}, and a trailing newline adds no
        // empty last line.
        if (end > start) lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

std::string programFilesDir() {
    Registry reg(RegistryRoot::LocalMachine);
    // Each level is opened below the one opened before and is never created; any missing level
    // gives "".
    for (const char* level : {"SOFTWARE", "Microsoft", "Windows", "CurrentVersion"})
        if (!reg.openKey(level, false)) return {};
    return reg.readString("ProgramFilesDir");
}

std::string createGroupMacro(const std::string& group) { return "[CreateGroup(" + group + ")]\r\n"; }

std::string addItemMacro(const std::string& commandLine, const std::string& name) {
    // A folder name with a comma, a bracket or a quote would split the
    // macro: such a command line is quoted, a quote in it doubled.
    std::string cmd = commandLine;
    // For example, /opt/a,b/sonvela becomes "/opt/a,b/sonvela" in quotes, and a quote inside it is
    // doubled.
    if (cmd.find_first_of(",()[]\"") != std::string::npos) {
        cmd = "\"";
        for (char c : commandLine) cmd += c == '"' ? std::string("\"\"") : std::string(1, c);
        cmd += "\"";
    }
    return "[AddItem(" + cmd + "," + name + ")]\r\n";
}

std::string menuItemCommand(const std::string& target, const std::string& file) {
    // Every other file, the readme and samples included, is its own command line.
    if (file == kHelpName) return target + kProgramName + " " + kHelpSwitch;
    return target + file;
}

} // namespace sv::install
