#include "platform/replace_files.h"

#include <sys/stat.h>

#include "platform/paths.h"
#include "platform/prompts.h"

namespace sv {

namespace {

// Names listed in the question; the rest are counted.
constexpr size_t kNamesShown = 5;

// The folder as the user knows it: a relative name is written into the
// working folder, so the question says which one that is. Links are kept
// as they are named, not resolved.
std::string shownFolder(const std::string& path) { return extractFilePath(absolutePath(path)); }

} // namespace

std::vector<std::string> standingTargets(const std::vector<std::string>& targets) {
    std::vector<std::string> out;
    for (const std::string& t : targets) {
        struct stat st;
        if (::lstat(t.c_str(), &st) != 0) continue;
        if (::stat(t.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
        out.push_back(t);
    }
    return out;
}

std::string replaceFilesQuestion(const std::vector<std::string>& standing) {
    const std::string folder = standing.empty() ? std::string() : shownFolder(standing.front());
    bool oneFolder = true;
    for (const std::string& s : standing) oneFolder = oneFolder && shownFolder(s) == folder;
    if (standing.size() == 1)
        return "The file " + extractFileName(standing.front()) + " already exists in the folder " + folder +
               ".\n\nDo you want to replace it?";

    std::string text = std::to_string(standing.size()) + " of the files to be written already exist" +
                       (oneFolder ? " in the folder " + folder : std::string()) + ":\n";
    for (size_t i = 0; i < standing.size() && i < kNamesShown; ++i) {
        const std::string& s = standing[i];
        text += "\n" + (oneFolder ? extractFileName(s) : shownFolder(s) + extractFileName(s));
    }
    if (standing.size() > kNamesShown) text += "\nand " + std::to_string(standing.size() - kNamesShown) + " more";
    return text + "\n\nDo you want to replace them?";
}

bool mayReplaceFiles(const std::string& caption, const std::vector<std::string>& targets) {
    const std::vector<std::string> standing = standingTargets(targets);
    return standing.empty() || askYesNo(caption, replaceFilesQuestion(standing), Icon::Warning);
}

} // namespace sv
