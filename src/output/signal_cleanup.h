// What a signal removes: the temporary files and folders of the outputs still being
// written, and the child processes writing into them.
#pragma once

#include <filesystem>

namespace regdisc::output_detail {

// Enters a temporary file or folder for removal on a signal. Returns its slot, or -1 when
// the table is full (it is then not removed on a signal).
int enterTemporary(const std::filesystem::path &path, bool folder);
// The entry in `slot` removed from the table; `slot` becomes -1.
void forgetTemporary(int &slot);

// Marks a commit: a signal that arrives meanwhile takes effect once the files are in place.
class CommitGuard {
public:
    CommitGuard();
    ~CommitGuard();
    CommitGuard(const CommitGuard &) = delete;
    CommitGuard &operator=(const CommitGuard &) = delete;
};

}  // namespace regdisc::output_detail
