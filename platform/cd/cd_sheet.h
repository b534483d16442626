// The sheet of a disc image (a ".cue" or a ".toc" beside its music file),
// checked before libcdio reads it. libcdio's sheet readers trust the
// sheet: a track number it does not expect, a line out of place or more
// tracks than a disc holds make them write outside their track table. So a
// sheet reaches libcdio only in a strict form:
//
//   cue: one FILE "music.bin" BINARY before the first TRACK; TRACK 01,
//        02, ... each once and in order, each with its INDEX 01 (numbers
//        of one or two digits); every time m:s:f, later than the one before
//        and within the music file; REM, CATALOG, FLAGS, ISRC, PREGAP,
//        CDTEXTFILE and the CD-TEXT words (TITLE, PERFORMER, ..., their
//        values empty or not) where a cue sheet has them. The music is the
//        file FILE names, beside the sheet when the name is relative; when
//        that is not there (an image renamed after burning, a path or
//        letter case from another system), the file named like the sheet.
//   toc: CD_DA / CD_ROM / CD_ROM_XA and CATALOG before the first TRACK; at
//        most 99 tracks, each with one FILE or AUDIOFILE "music.bin"
//        <start> [<length>], one music file for all (beside the sheet when
//        relative), starts in order and every time within the file; the
//        track flags, ISRC, START, PREGAP and INDEX inside a track. CD_TEXT
//        blocks are not read.
//
// The words are upper case, as libcdio reads them. Anything else is
// refused with a message that names the sheet and the line at fault; a
// sheet whose music is not there, with one that names the files looked for.
//
// What libcdio would read otherwise than the sheet says, it reads from a
// private copy (see cd_sheet_copy.h): a sheet whose name ends in mixed
// case, which it does not take; a cue sheet whose music is not the file
// named like it, the only one it reads; a toc sheet naming its music from
// its own folder, which it looks for from the working folder; a byte-order
// mark, which it takes for part of the first word; UTF-16 text; and the
// lines it does not take or acts on without need (CDTEXTFILE, SIZE_INFO,
// TOC_INFO, TOC_INFO2), left out of the copy.
#pragma once
#include <string>

namespace sv {

// What a file is taken for, by the last three letters of its name in any
// letter case: a cue sheet, a toc sheet, the ".bin" of a cue sheet of the
// same name, or none of these.
enum class CdSheetKind { None, Cue, Toc, Bin };
CdSheetKind cdSheetKind(const std::string& path);

struct CdSheetCheck {
    enum Verdict { Readable, Refused };
    Verdict verdict = Readable;
    // When refused: the whole message for the user, naming the sheet.
    std::string message;
    // When readable: the sheet checked, whether it is a toc sheet, and the
    // music file that plays.
    std::string sheet;
    bool toc = false;
    std::string music;
    // libcdio reads `text` from a private copy instead of the sheet, the
    // music through a link beside it. In a toc sheet's copy each FILE line
    // names kCdMusicLinkMark, which the copy replaces by the link's path.
    bool needsCopy = false;
    std::string text;
};

// A control character: never in a sheet that passed the check.
constexpr char kCdMusicLinkMark[] = "\x01";

// `source` is what the drive was given: a cue or toc sheet, or the ".bin"
// of a cue sheet (the ".cue" of the same name is read). Any other source
// (a device, an NRG image) is not a sheet and passes.
CdSheetCheck checkCdSheet(const std::string& source);

// "The CD image sheet "<sheet>" cannot be played: <cause>."
std::string cdSheetCannotBePlayed(const std::string& sheet, const std::string& cause);

} // namespace sv
