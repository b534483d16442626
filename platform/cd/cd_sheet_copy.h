// The private copy of a disc image's sheet that libcdio reads in its place
// (cd_sheet.h says when one is needed), and the removal of copies left
// behind by runs that were killed.
//
// A copy is a folder "sonvela-sheet-XXXXXX" in the temporary folder, made
// for it alone (mode 0700) under a name nobody had, holding the sheet as
// libcdio is to read it ("disc.cue" or "disc.toc"), a link "disc.bin" to
// the music and the program's mark: a file "owner-<process id>" holding
// a fixed text, locked for as long as the copy lives.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/cd/cd_sheet.h"

namespace sv {

class CdSheetCopy {
public:
    // Null when it cannot be made; `refusal` then holds the message for
    // the user.
    static std::unique_ptr<CdSheetCopy> make(const CdSheetCheck& check, std::string& refusal);
    ~CdSheetCopy();
    CdSheetCopy(const CdSheetCopy&) = delete;
    CdSheetCopy& operator=(const CdSheetCopy&) = delete;

    const std::string& sheet() const { return sheet_; }

private:
    CdSheetCopy() = default;
    std::string folder_;
    std::vector<std::string> made_;   // in the folder, removed before it
    int mark_ = -1;                   // the mark, open and locked
    std::string sheet_;
};

// Removes the copies in the temporary folder that runs of this user which
// have ended left behind (killed before they could remove them): a folder
// of that name, of this user, whose mark no running program holds and
// whose process has ended. Only what a copy holds is removed; a folder
// without the mark, or holding anything else, stays.
void removeStaleCdSheetCopies();

} // namespace sv
