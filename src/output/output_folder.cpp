// An output folder (the sample disc), written under a temporary name and renamed into
// place when whole.
#include "output/output_file.h"

#include "output/output_paths.h"
#include "output/signal_cleanup.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <string>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace regdisc {

using namespace output_detail;

namespace {

// Nothing in the folder but stk and stkidx (whatever their letter case), or nothing at all.
bool holdsOnlyADisc(const fs::path &folder, bool &empty)
{
    // empty turns false at the first entry. Any entry other than a real folder named stk or
    // stkidx, in any letter case ("STK" counts), gives false; an error while reading also gives
    // false.
    std::error_code error;
    empty = true;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder, error)) {
        empty = false;
        std::string name = entry.path().filename().string();
        for (char &c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if ((name != "stk" && name != "stkidx") || !entry.is_directory(error) || entry.is_symlink(error))
            return false;
    }
    return !error;
}

}  // namespace

OutputFolder::OutputFolder(fs::path target, bool replace) : target_(std::move(target)), replace_(replace)
{
    std::error_code error;
    // A trailing separator, as in "out/disc/", leaves an empty file name, so its parent "out/disc"
    // becomes the target.
    fs::path absolute = fs::absolute(target_, error).lexically_normal();
    if (!absolute.has_filename())
        absolute = absolute.parent_path();
    if (absolute.empty() || absolute == absolute.root_path())
        throw outputError(target_, u"不能寫在根資料夾");
    // The parent's links are resolved; when that fails the unresolved parent is used.
    const fs::path parent = fs::weakly_canonical(absolute.parent_path(), error);
    real_ = (error ? absolute.parent_path() : parent) / absolute.filename();
    const fs::file_status status = fs::symlink_status(real_, error);
    // A link at the target itself is refused, not followed.
    if (fs::is_symlink(status))
        throw outputError(target_, u"這是一個符號連結，不會取代它", OutputError::Kind::Exists);
    if (fs::exists(status)) {
        if (!fs::is_directory(status))
            throw outputError(target_, u"已有同名的檔案", OutputError::Kind::Exists);
        bool empty = false;
        const bool disc = holdsOnlyADisc(real_, empty);
        // An existing folder is accepted when empty, or when it holds only a disc and replace_ is
        // set.
        if (!empty && !(disc && replace_))
            throw outputError(
                target_, disc ? Text(u"資料夾已存在，裡面是一張光碟") : Text(u"資料夾已存在，而且不是空的"),
                disc ? OutputError::Kind::Exists : OutputError::Kind::System);
    }
    // As for every output file: the folder it goes into must be there; none is made.
    const fs::file_status parentStatus = fs::status(real_.parent_path(), error);
    if (!fs::exists(parentStatus))
        throw outputError(target_, ENOENT);
    if (!fs::is_directory(parentStatus))
        throw outputError(target_, ENOTDIR);
    // create_directory returns false with no error when the name is taken, which leads to another
    // name, up to 100; a real error stops at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary_ = temporaryBeside(real_);
        slot_ = enterTemporary(temporary_, true);  // before the folder is made, as for files
        if (fs::create_directory(temporary_, error))
            break;
        forgetTemporary(slot_);
        if (error)
            throw outputError(target_, error.value());
        temporary_.clear();
    }
    if (temporary_.empty())
        throw outputError(target_, EEXIST);
}

OutputFolder::~OutputFolder()
{
    if (!committed_) {
        std::error_code ignored;
        fs::remove_all(temporary_, ignored);
    }
    forgetTemporary(slot_);
}

void OutputFolder::commit()
{
#ifndef _WIN32
    // On Linux syncfs flushes the whole file system that holds the folder; elsewhere sync flushes
    // everything. If the folder cannot be opened, no sync is done.
    const int fd = open(temporary_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
#ifdef __linux__
        if (syncfs(fd) != 0) {
            const int failure = errno;
            close(fd);
            throw outputError(target_, failure);
        }
#else
        sync();
#endif
        close(fd);
    }
#endif
    std::error_code error;
    // The target is looked at again, as it may have changed since the constructor.
    const fs::file_status status = fs::symlink_status(real_, error);
    bool empty = true;
    const bool disc = fs::is_directory(status) && holdsOnlyADisc(real_, empty);
    fs::path old;  // the folder replaced, removed once the new one is in place
    {
        CommitGuard guard;
        int failure = 0;
        if (!fs::exists(status)) {
            failure = renameNoReplace(temporary_, real_);
        } else if (fs::is_directory(status) && empty) {
            failure = renameReplacing(temporary_, real_);  // an empty folder is replaced at once
        } else if (disc && replace_) {
#if defined(__linux__) && defined(RENAME_EXCHANGE)
            // The exchange swaps both names in one step, leaving the old disc under the temporary
            // name.
            if (renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, real_.c_str(), RENAME_EXCHANGE) == 0) {
                old = temporary_;  // now the old disc, still entered for removal on a signal
            } else
#endif
            {
                // Otherwise the old disc is moved aside first; if the new folder then cannot take
                // its place, the old one is moved back.
                old = temporaryBeside(real_);
                failure = renameNoReplace(real_, old);
                if (failure == 0) {
                    failure = renameNoReplace(temporary_, real_);
                    if (failure != 0) {
                        renameNoReplace(old, real_);
                        old.clear();
                    }
                }
            }
        } else {
            failure = EEXIST;
        }
        if (failure != 0)
            throw outputError(target_, failure);
        // After an exchange temporary_ holds the old disc, so committed_ stays false and its entry
        // stays until the old disc is removed below.
        committed_ = old != temporary_;
        if (committed_)
            forgetTemporary(slot_);
    }
    syncFolder(real_.parent_path());
    if (!old.empty()) {
        // The old disc is removed only after the new folder is in place and its parent synced;
        // errors here are ignored.
        fs::remove_all(old, error);
        if (old == temporary_) {
            committed_ = true;
            forgetTemporary(slot_);
        }
    }
}

}  // namespace regdisc
