// The paths an output goes through: the temporary name beside its target, the target's
// real place, and the renames and folder syncs that put it there.
#pragma once

#include <filesystem>

namespace regdisc::output_detail {

// A temporary name beside `real`: hidden, and short enough for any file system.
std::filesystem::path temporaryBeside(const std::filesystem::path &real);
// The place an output goes: its folder's links resolved (the file's own link too, so that
// a link is written through, not replaced), `..` taken away.
std::filesystem::path realTarget(const std::filesystem::path &target);
// Whether both paths name one file or folder (false where either is missing).
bool sameFile(const std::filesystem::path &a, const std::filesystem::path &b);
// The folder's entries on the disk (a rename made lasting).
void syncFolder(const std::filesystem::path &folder);
// Renames without replacing a file that appeared meanwhile.
int renameNoReplace(const std::filesystem::path &from, const std::filesystem::path &to);
// Renames over whatever is there. Both return 0 or the error number.
int renameReplacing(const std::filesystem::path &from, const std::filesystem::path &to);

}  // namespace regdisc::output_detail
