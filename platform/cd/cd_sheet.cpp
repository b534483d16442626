#include "platform/cd/cd_sheet.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

#include "platform/cd/cd_commands.h"
#include "platform/paths.h"

namespace sv {

namespace {

constexpr int64_t kMaxSheetBytes = 1 << 20;
// libcdio reads a sheet in lines of up to 4095 characters and takes the
// rest of a longer one as a line of its own.
constexpr size_t kMaxLineChars = 4000;
constexpr int kMaxTracks = 99;
constexpr int64_t kSectorBytes = 2352;

// Why a sheet is not given to libcdio: the line (0 for the sheet as a
// whole) and what is wrong there. `invalid`: the sheet is at fault, not
// only something this program does not read or a file that is missing.
struct Refusal {
    std::string text;
    bool invalid = true;
};

std::string atLine(int line, const std::string& what) {
    return line > 0 ? "line " + std::to_string(line) + ": " + what : what;
}

[[noreturn]] void refuse(int line, const std::string& what) { throw Refusal{atLine(line, what)}; }
[[noreturn]] void cannotPlay(int line, const std::string& what) { throw Refusal{atLine(line, what), false}; }

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

std::string refusalMessage(const std::string& sheet, const Refusal& r) {
    return "The CD image sheet " + quoted(sheet) + (r.invalid ? " is not valid: " : " cannot be played: ") + r.text +
           ".";
}

std::string twoDigits(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

std::string upperCase(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The last three characters of a name, in lower case.
std::string ending(const std::string& s) {
    if (s.size() <= 3) return {};
    std::string tail = s.substr(s.size() - 3);
    for (char& c : tail) c = char(std::tolower(static_cast<unsigned char>(c)));
    return tail;
}

// libcdio takes a sheet by the last three characters of its name only when
// they are all lower or all upper case.
bool libcdioTakesName(const std::string& s) {
    const std::string tail = s.substr(s.size() - 3);
    return tail == ending(s) || tail == upperCase(ending(s));
}

// The same name with another three-letter ending, each letter in the case
// of the one it replaces: "disc.cue", "DISC.CUE" and "Disc.Cue" go with
// "disc.bin", "DISC.BIN" and "Disc.Bin", as libcdio pairs the first two.
std::string replaceTail(const std::string& s, const char* lower) {
    std::string out = s.substr(0, s.size() - 3);
    for (size_t k = 0; k < 3; ++k)
        out += std::isupper(static_cast<unsigned char>(s[s.size() - 3 + k]))
                   ? char(std::toupper(static_cast<unsigned char>(lower[k])))
                   : lower[k];
    return out;
}

bool allDigits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

bool allAlnum(const std::string& s) {
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

// "m:s:f" (one or two digits each; seconds below 60, frames below 75) or
// a lone "0", as libcdio reads a time, into sectors; -1 when it is not one.
int32_t sheetTime(const std::string& t) {
    if (t == "0") return 0;
    int field[3] = {0, 0, 0};
    size_t at = 0;
    for (int k = 0; k < 3; ++k) {
        const size_t end = k < 2 ? t.find(':', at) : t.size();
        if (end == std::string::npos) return -1;
        const std::string digits = t.substr(at, end - at);
        if (digits.size() > 2 || !allDigits(digits)) return -1;
        field[k] = std::stoi(digits);
        at = end + 1;
    }
    if (field[1] > 59 || field[2] >= kCdFramesPerSecond) return -1;
    return (field[0] * 60 + field[1]) * kCdFramesPerSecond + field[2];
}

int32_t timeField(const std::string& t, int line, const std::string& word) {
    const int32_t v = sheetTime(t);
    if (v < 0) refuse(line, "the time " + quoted(t) + " after " + word + " is not minutes:seconds:frames");
    return v;
}

const char kPlainText[] = "the sheet must be saved as plain text (UTF-8 or ANSI)";

void appendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// UTF-16 text after its byte-order mark, as UTF-8.
std::string fromUtf16(const std::string& bytes, bool bigEndian) {
    auto unit = [&](size_t i) {
        const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? uint32_t(a) << 8 | b : uint32_t(b) << 8 | a;
    };
    std::string out;
    auto broken = [&] {
        const int line = 1 + int(std::count(out.begin(), out.end(), '\n'));
        cannotPlay(line, "it is UTF-16 text with a broken character, and " + std::string(kPlainText));
    };
    for (size_t i = 2; i < bytes.size(); i += 2) {
        if (i + 1 == bytes.size()) broken();
        uint32_t c = unit(i);
        if (c >= 0xDC00 && c <= 0xDFFF) broken();
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 3 >= bytes.size()) broken();
            const uint32_t low = unit(i + 2);
            if (low < 0xDC00 || low > 0xDFFF) broken();
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        appendUtf8(out, c);
    }
    return out;
}

// The sheet's text. A UTF-8 byte-order mark is taken off and UTF-16 with
// its mark (an editor's "Unicode") is turned into UTF-8; `changed` then
// says that libcdio cannot read the file as it is.
std::string sheetText(const std::string& sheet, bool& changed) {
    const ReadProblem problem = readProblem(sheet);
    if (problem) refuse(0, "it cannot be read: " + problem.reason);
    const int64_t size = fileSizeOf(sheet);
    if (size > kMaxSheetBytes) refuse(0, "it is larger than a sheet can be (1 MB)");
    std::string text;
    if (std::FILE* f = std::fopen(sheet.c_str(), "rb")) {
        char buf[65536];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0 && int64_t(text.size()) <= kMaxSheetBytes;)
            text.append(buf, n);
        std::fclose(f);
    } else {
        refuse(0, "it cannot be read");
    }
    changed = true;
    if (text.compare(0, 4, std::string("\xFF\xFE\0\0", 4)) == 0 || text.compare(0, 4, std::string("\0\0\xFE\xFF", 4)) == 0)
        cannotPlay(0, "it is UTF-32 text, and " + std::string(kPlainText));
    if (text.compare(0, 2, "\xFF\xFE") == 0) return fromUtf16(text, false);
    if (text.compare(0, 2, "\xFE\xFF") == 0) return fromUtf16(text, true);
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) return text.substr(3);
    changed = false;
    return text;
}

// The sheet's lines, as libcdio will read them: split at line feeds only
// (a carriage return is a separator inside a line to libcdio, so it is to
// us), with no character that would end or bend a line early.
std::vector<std::string> sheetLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].size() > kMaxLineChars) refuse(int(i + 1), "the line is too long");
        for (char c : lines[i]) {
            // Text saved as UTF-16 or UTF-32 without its mark is full of
            // them.
            if (c == '\0') cannotPlay(int(i + 1), "it holds a NUL character, and " + std::string(kPlainText));
            const auto u = static_cast<unsigned char>(c);
            if (u < 0x20 && c != '\t' && c != '\r') refuse(int(i + 1), "it holds a control character");
        }
    }
    return lines;
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
    return text;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The first word of a line and the rest after it.
std::string firstWord(const std::string& line, std::string& rest) {
    size_t i = 0;
    while (i < line.size() && isBlank(line[i])) ++i;
    size_t j = i;
    while (j < line.size() && !isBlank(line[j])) ++j;
    rest = line.substr(j);
    return line.substr(i, j - i);
}

// The words after the first, a quoted one ("a b.bin") taken whole.
std::vector<std::string> fields(const std::string& rest, int line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (true) {
        while (i < rest.size() && isBlank(rest[i])) ++i;
        if (i == rest.size()) break;
        if (rest[i] == '"') {
            const size_t close = rest.find('"', i + 1);
            if (close == std::string::npos) refuse(line, "a quotation mark is not closed");
            if (close + 1 < rest.size() && !isBlank(rest[close + 1]))
                refuse(line, "a quoted name runs on after its closing quotation mark");
            out.push_back(rest.substr(i + 1, close - i - 1));
            i = close + 1;
        } else {
            size_t j = i;
            while (j < rest.size() && !isBlank(rest[j])) {
                if (rest[j] == '"') refuse(line, "a quotation mark stands inside a word");
                ++j;
            }
            out.push_back(rest.substr(i, j - i));
            i = j;
        }
    }
    return out;
}

void expectCount(const std::vector<std::string>& f, size_t least, size_t most, int line, const std::string& word) {
    if (f.size() < least) refuse(line, word + " lacks a value");
    if (f.size() > most) refuse(line, word + " is followed by more than it takes");
}

// libcdio knows the words of a sheet in upper case only: one of them in
// another case is said to be so, not taken for an unknown word.
void upperCaseOnly(const std::string& word, const std::set<std::string>& known, int line, const char* kind) {
    const std::string upper = upperCase(word);
    if (word != upper && known.count(upper))
        cannotPlay(line, quoted(word) + " is not in upper case: the words of a " + kind + " must be upper case (" +
                             quoted(upper) + ")");
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// No file of that name, as opposed to one that is there but cannot be
// reached or read.
bool notThere(int error) { return error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG; }

// A music file: its length in sectors, or -1 when it is not there (then
// no time can be checked against it).
int64_t musicSectors(const std::string& path, int line) {
    const ReadProblem problem = readProblem(path);
    if (notThere(problem.error)) return -1;
    if (problem) cannotPlay(line, "its music file " + quoted(path) + " cannot be read: " + problem.reason);
    return fileSizeOf(path) / kSectorBytes;
}

// A name in a sheet as a path: from the sheet's own folder when relative.
std::string besideSheet(const std::string& sheet, const std::string& name) {
    return name[0] == '/' ? name : extractFilePath(sheet) + name;
}

[[noreturn]] void musicMissing(const std::vector<std::string>& lookedFor) {
    std::string names;
    for (size_t i = 0; i < lookedFor.size(); ++i)
        names += (i ? " and " : "") + quoted(absolutePath(lookedFor[i]));
    cannotPlay(0, "its music file is not there (looked for " + names + ")");
}

[[noreturn]] void secondMusicFile(int line, const std::string& name) {
    cannotPlay(line, "a second music file, " + quoted(name) +
                         ": this program plays a disc image held in one music file");
}

void withinFile(int64_t sectors, int32_t at, int line, const std::string& what, const std::string& music) {
    if (sectors >= 0 && at >= sectors)
        refuse(line, what + " (" + cdTimeText(at) + ") lies beyond the end of " + quoted(extractFileName(music)) +
                         " (" + cdTimeText(int32_t(std::min<int64_t>(sectors, INT32_MAX))) + ")");
}

// Titles and names, kept by libcdio as they are.
const std::set<std::string>& cdTextWords() {
    static const std::set<std::string> words = {"TITLE",    "PERFORMER", "SONGWRITER", "COMPOSER", "ARRANGER",
                                                "MESSAGE",  "DISC_ID",   "GENRE",      "UPC_EAN"};
    return words;
}

// Words a burning program writes that libcdio refuses (the CD-TEXT sizes
// and tables) or acts on for titles this program never shows (the CD-TEXT
// file, whose absence would stop the disc): left out of the copy.
const std::set<std::string>& cueWordsLeftOut() {
    static const std::set<std::string> words = {"CDTEXTFILE", "SIZE_INFO", "TOC_INFO", "TOC_INFO2"};
    return words;
}

// A cue sheet, in `lines`: those libcdio does not take are emptied.
void checkCue(const std::string& sheet, std::vector<std::string>& lines, CdSheetCheck& out) {
    static const std::set<std::string> modes = {"AUDIO",      "MODE1/2048", "MODE1/2352", "MODE2/2336",
                                                "MODE2/2352", "MODE2/2048", "MODE2/2324"};
    static const std::set<std::string> flags = {"DCP", "4CH", "PRE", "SCMS"};
    static const std::set<std::string> words = [] {
        std::set<std::string> w = {"REM",   "CATALOG", "FILE",    "TRACK",  "FLAGS",  "ISRC",
                                   "PREGAP", "POSTGAP", "INDEX",  "BINARY", "WAVE",   "MP3",
                                   "AIFF",  "MOTOROLA"};
        w.insert(modes.begin(), modes.end());
        w.insert(flags.begin(), flags.end());
        w.insert(cdTextWords().begin(), cdTextWords().end());
        w.insert(cueWordsLeftOut().begin(), cueWordsLeftOut().end());
        return w;
    }();
    // The music when FILE's is not there, and the only file libcdio reads.
    const std::string likeSheet = replaceTail(sheet, "bin");
    bool fileSeen = false;
    std::string named;        // the music file as FILE names it
    int64_t sectors = -1;
    int tracks = 0;
    int lastIndex = -1;       // of the current track; -1 before its first INDEX
    int32_t lastTime = -1;    // of the last INDEX in the sheet
    int trackLine = 0;
    auto endTrack = [&](int line) {
        if (tracks > 0 && lastIndex < 1)
            refuse(line ? line : trackLine, "track " + twoDigits(tracks) + " has no INDEX 01");
    };
    for (size_t n = 0; n < lines.size(); ++n) {
        const int line = int(n + 1);
        std::string rest;
        const std::string word = firstWord(lines[n], rest);
        if (word.empty() || word == "REM") continue;
        // Any text will do, none included: libcdio keeps it as it is.
        if (cdTextWords().count(word)) continue;
        upperCaseOnly(word, words, line, "cue sheet");
        if (cueWordsLeftOut().count(word)) {
            lines[n].clear();
            out.needsCopy = true;
            continue;
        }
        const std::vector<std::string> f = fields(rest, line);
        if (word == "CATALOG") {
            if (tracks > 0) refuse(line, "CATALOG comes after the first TRACK");
            expectCount(f, 1, 1, line, word);
            if (f[0].size() != 13 || !allDigits(f[0])) refuse(line, "CATALOG is not 13 digits");
        } else if (word == "FILE") {
            if (fileSeen) secondMusicFile(line, f.empty() ? "" : f[0]);
            if (tracks > 0) refuse(line, "FILE comes after the first TRACK");
            expectCount(f, 2, 2, line, word);
            upperCaseOnly(f[1], words, line, "cue sheet");
            if (f[1] != "BINARY") cannotPlay(line, "the music file is " + f[1] + ", not BINARY (raw CD sectors)");
            if (f[0].empty()) refuse(line, "FILE names no file");
            fileSeen = true;
            // The music FILE names when it is there; a name that is not
            // there (an image renamed after burning, a path or letter case
            // of another system) is read as the file named like the sheet.
            named = besideSheet(sheet, f[0]);
            struct stat st {};
            if (::stat(named.c_str(), &st) == 0) {
                out.music = named;
            } else if (notThere(errno)) {
                out.music = likeSheet;
            } else {
                cannotPlay(line, "its music file " + quoted(named) + " cannot be read: " + std::strerror(errno));
            }
            sectors = musicSectors(out.music, line);
        } else if (word == "TRACK") {
            expectCount(f, 2, 2, line, word);
            if (!fileSeen) refuse(line, "TRACK comes before any FILE line");
            endTrack(line);
            if (tracks == kMaxTracks) refuse(line, "a disc holds at most 99 tracks");
            const std::string want = twoDigits(tracks + 1);
            if (!allDigits(f[0]) || f[0].size() > 2 || std::stoi(f[0]) != tracks + 1)
                refuse(line, "track " + f[0] + " comes where track " + want + " should");
            upperCaseOnly(f[1], words, line, "cue sheet");
            if (!modes.count(f[1])) refuse(line, "track " + want + " is of the unknown kind " + quoted(f[1]));
            ++tracks;
            lastIndex = -1;
            trackLine = line;
        } else if (word == "FLAGS") {
            if (tracks == 0) refuse(line, "FLAGS comes before the first TRACK");
            expectCount(f, 1, 4, line, word);
            for (const std::string& x : f) {
                upperCaseOnly(x, words, line, "cue sheet");
                if (!flags.count(x)) refuse(line, "FLAGS holds the unknown flag " + quoted(x));
            }
        } else if (word == "ISRC") {
            if (tracks == 0) refuse(line, "ISRC comes before the first TRACK");
            expectCount(f, 1, 1, line, word);
            if (f[0].size() != 12 || !allAlnum(f[0])) refuse(line, "ISRC is not 12 letters and digits");
        } else if (word == "PREGAP") {
            if (tracks == 0) refuse(line, "PREGAP comes before the first TRACK");
            if (lastIndex >= 0) refuse(line, "PREGAP comes after an INDEX of its track");
            expectCount(f, 1, 1, line, word);
            timeField(f[0], line, word);
        } else if (word == "INDEX") {
            if (tracks == 0) refuse(line, "INDEX comes before the first TRACK");
            expectCount(f, 2, 2, line, word);
            if (f[0].size() > 2 || !allDigits(f[0]))
                refuse(line, "the index number " + quoted(f[0]) + " is not one or two digits");
            const int index = std::stoi(f[0]);
            const std::string number = twoDigits(index);
            if (lastIndex < 0 ? index > 1 : index != lastIndex + 1)
                refuse(line, "INDEX " + number + " comes where INDEX " + twoDigits(lastIndex < 0 ? 1 : lastIndex + 1) +
                                 " should");
            const int32_t at = timeField(f[1], line, word);
            if (at <= lastTime) refuse(line, "INDEX " + number + " of track " + twoDigits(tracks) + " (" + f[1] +
                                                 ") does not come after the time before it");
            withinFile(sectors, at, line, "INDEX " + number + " of track " + twoDigits(tracks), out.music);
            lastIndex = index;
            lastTime = at;
        } else {
            refuse(line, quoted(word) + " is not a word of a cue sheet this program reads");
        }
    }
    if (!fileSeen) refuse(0, "it has no FILE line");
    if (tracks == 0) refuse(0, "it lists no TRACK");
    endTrack(0);
    if (sectors < 0) {
        if (named == likeSheet) musicMissing({likeSheet});
        musicMissing({named, likeSheet});
    }
    // libcdio reads the file named like the sheet, and only by a name it
    // takes.
    if (!libcdioTakesName(sheet) || !sameFile(out.music, likeSheet)) out.needsCopy = true;
}

// A toc sheet, in `lines`: the FILE lines name kCdMusicLinkMark, for the
// copy, should one be needed.
void checkToc(const std::string& sheet, std::vector<std::string>& lines, CdSheetCheck& out) {
    static const std::set<std::string> modes = {"AUDIO",       "MODE1",          "MODE1_RAW", "MODE2",
                                                "MODE2_FORM1", "MODE2_FORM2",    "MODE2_FORM_MIX",
                                                "MODE2_RAW"};
    static const std::set<std::string> subchannels = {"RW", "RW_RAW"};
    static const std::set<std::string> words = [] {
        std::set<std::string> w = {"CD_DA",     "CD_ROM",       "CD_ROM_XA",         "CATALOG",
                                   "TRACK",     "COPY",         "PRE_EMPHASIS",      "TWO_CHANNEL_AUDIO",
                                   "NO",        "ISRC",         "FOUR_CHANNEL_AUDIO", "FILE",
                                   "AUDIOFILE", "START",        "PREGAP",            "INDEX",
                                   "CD_TEXT",   "DATAFILE",     "SILENCE",           "ZERO"};
        w.insert(modes.begin(), modes.end());
        w.insert(subchannels.begin(), subchannels.end());
        return w;
    }();
    // libcdio sizes a track of these kinds without a length by a division
    // that fails: the process dies of SIGFPE.
    static const std::set<std::string> lengthNeeded = {"MODE2", "MODE2_FORM1", "MODE2_FORM2"};
    int tracks = 0;
    std::string trackMode;
    bool trackFile = false;
    std::string name;         // the music file as the first FILE names it
    int64_t sectors = -1;
    int32_t trackStart = 0, trackLength = -1, lastEnd = 0;
    int trackLine = 0;
    auto endTrack = [&](int line) {
        if (tracks > 0 && !trackFile)
            refuse(line ? line : trackLine, "track " + twoDigits(tracks) + " has no FILE line");
    };
    for (size_t n = 0; n < lines.size(); ++n) {
        const int line = int(n + 1);
        // libcdio ends a line at its first "//", in quotes or not.
        std::string text = lines[n];
        const size_t comment = text.find("//");
        if (comment != std::string::npos) text.resize(comment);
        std::string rest;
        const std::string word = firstWord(text, rest);
        if (word.empty()) continue;
        upperCaseOnly(word, words, line, "toc sheet");
        // Titles and names, for the disc or a track, in blocks of their
        // own that libcdio's reader does not take.
        if (word == "CD_TEXT") cannotPlay(line, "CD_TEXT blocks are not read: the sheet plays once they are taken out");
        const std::vector<std::string> f = fields(rest, line);
        if (word == "CD_DA" || word == "CD_ROM" || word == "CD_ROM_XA") {
            if (tracks > 0) refuse(line, word + " comes after the first TRACK");
            expectCount(f, 0, 0, line, word);
        } else if (word == "CATALOG") {
            if (tracks > 0) refuse(line, "CATALOG comes after the first TRACK");
            expectCount(f, 1, 1, line, word);
            if (f[0].size() != 13 || !allDigits(f[0])) refuse(line, "CATALOG is not 13 digits");
        } else if (word == "TRACK") {
            endTrack(line);
            if (tracks == kMaxTracks) refuse(line, "a disc holds at most 99 tracks");
            expectCount(f, 1, 2, line, word);
            for (const std::string& x : f) upperCaseOnly(x, words, line, "toc sheet");
            if (!modes.count(f[0])) refuse(line, "track " + twoDigits(tracks + 1) + " is of the unknown kind " + quoted(f[0]));
            if (f.size() == 2 && !subchannels.count(f[1]))
                refuse(line, "track " + twoDigits(tracks + 1) + " has the unknown sub-channel kind " + quoted(f[1]));
            ++tracks;
            trackMode = f[0];
            trackFile = false;
            trackLine = line;
        } else if (tracks == 0) {
            // Every other word belongs to a track; libcdio would write it
            // in front of its first one.
            refuse(line, quoted(word) + " comes before the first TRACK");
        } else if (word == "COPY" || word == "PRE_EMPHASIS" || word == "TWO_CHANNEL_AUDIO" ||
                   word == "FOUR_CHANNEL_AUDIO") {
            expectCount(f, 0, 0, line, word);
        } else if (word == "NO") {
            expectCount(f, 1, 1, line, word);
            upperCaseOnly(f[0], words, line, "toc sheet");
            if (f[0] != "COPY" && f[0] != "PRE_EMPHASIS") refuse(line, "NO " + f[0] + " is not a track flag");
        } else if (word == "ISRC") {
            expectCount(f, 1, 1, line, word);
            if (f[0].size() != 12 || !allAlnum(f[0])) refuse(line, "ISRC is not 12 letters and digits");
        } else if (word == "FILE" || word == "AUDIOFILE") {
            if (trackFile) refuse(line, "track " + twoDigits(tracks) + " has a second FILE line");
            expectCount(f, 2, 3, line, word);
            if (f[0].empty()) refuse(line, word + " names no file");
            if (f.size() == 2 && lengthNeeded.count(trackMode))
                cannotPlay(line, "track " + twoDigits(tracks) + " is a " + trackMode + " track whose " + word +
                                     " line gives no length, which the disc reader cannot take");
            // libcdio looks for a relative name from the working folder;
            // the user, and this program, beside the sheet.
            if (name.empty()) {
                name = f[0];
                out.music = besideSheet(sheet, name);
                sectors = musicSectors(out.music, line);
            } else if (f[0] != name && !sameFile(besideSheet(sheet, f[0]), out.music)) {
                secondMusicFile(line, f[0]);
            }
            if (f[0][0] != '/') out.needsCopy = true;
            const std::string what = "track " + twoDigits(tracks);
            trackStart = timeField(f[1], line, word);
            trackLength = f.size() == 3 ? timeField(f[2], line, word) : -1;
            if (trackStart < lastEnd)
                refuse(line, what + " starts (" + f[1] + ") before the track before it ends");
            withinFile(sectors, trackStart, line, "the start of " + what, out.music);
            lastEnd = trackStart + 1;
            if (trackLength > 0) {
                lastEnd = trackStart + trackLength;
                withinFile(sectors, lastEnd - 1, line, "the end of " + what, out.music);
            }
            trackFile = true;
            lines[n] = word + " \"" + kCdMusicLinkMark + "\" " + f[1] + (f.size() == 3 ? " " + f[2] : "");
        } else if (word == "START") {
            if (!trackFile) refuse(line, "START comes before the FILE line of its track");
            expectCount(f, 0, 1, line, word);
            if (f.size() == 1) {
                const int32_t at = timeField(f[0], line, word);
                if (trackLength >= 0 && at >= trackLength) refuse(line, "START lies beyond the end of its track");
                withinFile(sectors, trackStart + at, line, "START of track " + twoDigits(tracks), out.music);
            }
        } else if (word == "PREGAP" || word == "INDEX") {
            expectCount(f, 1, 1, line, word);
            timeField(f[0], line, word);
        } else {
            refuse(line, quoted(word) + " is not a word of a toc sheet this program reads");
        }
    }
    if (tracks == 0) refuse(0, "it lists no TRACK");
    endTrack(0);
    if (sectors < 0) musicMissing({out.music});
    if (!libcdioTakesName(sheet)) out.needsCopy = true;
}

} // namespace

CdSheetKind cdSheetKind(const std::string& path) {
    const std::string tail = ending(path);
    if (tail == "cue") return CdSheetKind::Cue;
    if (tail == "toc") return CdSheetKind::Toc;
    if (tail == "bin") return CdSheetKind::Bin;
    return CdSheetKind::None;
}

std::string cdSheetCannotBePlayed(const std::string& sheet, const std::string& cause) {
    return refusalMessage(sheet, Refusal{cause, false});
}

CdSheetCheck checkCdSheet(const std::string& source) {
    const CdSheetKind kind = cdSheetKind(source);
    CdSheetCheck check;
    if (kind == CdSheetKind::None) return check;
    check.sheet = source;
    if (kind == CdSheetKind::Bin) {
        // A ".bin" is read through the cue sheet of the same name.
        check.sheet = replaceTail(source, "cue");
        struct stat st {};
        if (::stat(check.sheet.c_str(), &st) != 0) {
            check.verdict = CdSheetCheck::Refused;
            check.message = "The CD image " + quoted(source) + " cannot be played: it is read through its cue sheet, " +
                            "and " + quoted(absolutePath(check.sheet)) + " is not there.";
            return check;
        }
    }
    check.toc = kind == CdSheetKind::Toc;
    try {
        bool changed = false;
        std::vector<std::string> lines = sheetLines(sheetText(check.sheet, changed));
        if (check.toc) checkToc(check.sheet, lines, check);
        else checkCue(check.sheet, lines, check);
        check.needsCopy = check.needsCopy || changed;
        if (check.needsCopy) check.text = joinLines(lines);
    } catch (const Refusal& r) {
        check.verdict = CdSheetCheck::Refused;
        check.message = refusalMessage(check.sheet, r);
    }
    return check;
}

} // namespace sv
