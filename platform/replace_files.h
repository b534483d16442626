// The one question a job asks before it writes several files at once (the
// pieces of a split, the two halves of a stereo sound) when files of those
// names already stand: asked once, before anything is written, naming the
// folder, the first few files and how many there are.
#pragma once
#include <string>
#include <vector>

namespace sv {

// The targets that something already stands at: a file, or a link (even
// one that leads nowhere), since writing would replace or go through it. A
// folder is left out: nothing is written over it, the write itself fails.
std::vector<std::string> standingTargets(const std::vector<std::string>& targets);

// The question about the targets that stand (not empty).
std::string replaceFilesQuestion(const std::vector<std::string>& standing);

// True when nothing stands at any target, or the user answered Yes.
bool mayReplaceFiles(const std::string& caption, const std::vector<std::string>& targets);

} // namespace sv
