// An output file: its target checked, written under a temporary name, and put in place
// alone or together with others.
#include "output/output_file.h"

#include "output/output_paths.h"
#include "output/signal_cleanup.h"

#include <cerrno>
#include <cstdio>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace regdisc {

using namespace output_detail;

// The input checks use the target with its folder's links resolved; failures of fs::status are
// ignored and leave the status as not found, so the later checks decide.
void checkOutputTarget(const fs::path &target, const OutputOptions &options)
{
    if (target.empty() || !target.has_filename())
        throw outputError(target, u"這是一個資料夾");
    const fs::path real = realTarget(target);
    std::error_code error;
    const fs::file_status status = fs::status(real, error);
    for (const fs::path &input : options.inputs) {
        if (input.empty())
            continue;
        // The same-file test runs only when the target exists.
        if (fs::exists(status) && sameFile(real, input))
            throw outputError(target, u"這是輸入的檔案 " + fromUtf8(input.string()) + u"，不能寫在它上面",
                              OutputError::Kind::Input);
        if (!fs::is_directory(input, error))
            continue;
        // Walks up from the target's folder to the root, for /d/stk/x.csv checking /d/stk, /d and
        // /; the break ends the walk at the root, whose parent is itself.
        for (fs::path folder = real.parent_path(); !folder.empty(); folder = folder.parent_path()) {
            if (sameFile(folder, input))
                throw outputError(target,
                                  u"這在光碟的資料夾 " + fromUtf8(input.string()) + u" 內，不能寫在那裡",
                                  OutputError::Kind::Input);
            if (folder == folder.parent_path())
                break;
        }
    }
    if (fs::is_directory(status))
        throw outputError(target, EISDIR);
    const fs::file_status folder = fs::status(real.parent_path(), error);
    if (!fs::exists(folder))
        throw outputError(target, ENOENT);
    if (!fs::is_directory(folder))
        throw outputError(target, ENOTDIR);
    if (fs::exists(status) && !options.replace)
        throw outputError(target, EEXIST);
}

// ---------------------------------------------------------------------------------------

OutputFile::OutputFile(fs::path target, const OutputOptions &options) : target_(std::move(target))
{
    checkOutputTarget(target_, options);
    real_ = realTarget(target_);
    replace_ = options.replace;
#ifndef _WIN32
    struct stat existing {};
    // The permissions of a regular file being replaced are kept so complete can give them to the
    // new file.
    if (stat(real_.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        mode_ = static_cast<int>(existing.st_mode & 07777);
    // The name is entered for removal on a signal before the file is made: a signal that
    // comes in between finds it.
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        // Each attempt takes a new name; O_EXCL makes a taken name fail with EEXIST, the only
        // failure that leads to another attempt, up to 100.
        temporary_ = temporaryBeside(real_);
        slot_ = enterTemporary(temporary_, false);
        fd_ = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            const int failure = errno;
            forgetTemporary(slot_);
            if (failure != EEXIST)
                throw error(failure);
        }
    }
    if (fd_ < 0)
        throw error(EEXIST);
#else
    // On Windows the file is created and closed at once, so no descriptor is kept and fd_ stays
    // -1; the name is entered for removal only after the file exists.
    temporary_ = temporaryBeside(real_);
    std::FILE *file = std::fopen(temporary_.string().c_str(), "wb");
    if (!file)
        throw error(errno);
    std::fclose(file);
    slot_ = enterTemporary(temporary_, false);
#endif
}

OutputFile::~OutputFile()
{
#ifndef _WIN32
    if (fd_ >= 0)
        close(fd_);
#endif
    if (!committed_) {
        std::error_code ignored;
        fs::remove(temporary_, ignored);
    }
    forgetTemporary(slot_);
}

OutputError OutputFile::error(int error) const
{
    return outputError(target_, error);
}

void OutputFile::complete()
{
    // A second call does nothing, as when finish completes files and commitTogether completes them
    // again.
    if (fd_ < 0)
        return;
#ifndef _WIN32
    if (mode_ >= 0)
        fchmod(fd_, static_cast<mode_t>(mode_));
    const int fd = fd_;
    // fd_ is cleared before fsync, so after a failure the destructor does not close the descriptor
    // again.
    fd_ = -1;
    // EINVAL from fsync, a file that cannot be synced, is not treated as a failure.
    if (fsync(fd) != 0 && errno != EINVAL) {
        const int failure = errno;
        close(fd);
        throw error(failure);
    }
    if (close(fd) != 0)
        throw error(errno);
#else
    fd_ = -1;
#endif
}

void OutputFile::discard()
{
#ifndef _WIN32
    if (fd_ >= 0)
        close(fd_);
#endif
    fd_ = -1;
    std::error_code ignored;
    fs::remove(temporary_, ignored);
}

void OutputFile::commit()
{
    commitTogether({this});
}

void commitTogether(const std::vector<OutputFile *> &files)
{
    for (OutputFile *file : files)
        file->complete();
    CommitGuard guard;
    // What each target held before, kept until every file is in place.
    struct Replaced {
        fs::path backup;
        int slot = -1;
    };
    std::vector<Replaced> replaced(files.size());
    // Undoes the first count renames: the backup goes back over the target, or the new file is
    // removed where there was no backup.
    const auto putBack = [&](size_t count) {
        for (size_t i = 0; i < count; ++i) {
            std::error_code ignored;
            if (!replaced[i].backup.empty())
                fs::rename(replaced[i].backup, files[i]->real_, ignored);
            else
                fs::remove(files[i]->real_, ignored);
        }
    };
    const auto dropBackups = [&] {
        for (Replaced &r : replaced) {
            std::error_code ignored;
            if (!r.backup.empty())
                fs::remove(r.backup, ignored);
            forgetTemporary(r.slot);
        }
    };
    // Backups are made only when several files go in together; a single rename either happens or
    // not. A failed link leaves that file without a backup.
    if (files.size() > 1) {
        for (size_t i = 0; i < files.size(); ++i) {
            std::error_code error;
            if (!fs::exists(fs::symlink_status(files[i]->real_, error)))
                continue;
            const fs::path backup = temporaryBeside(files[i]->real_);
            fs::create_hard_link(files[i]->real_, backup, error);
            if (!error) {
                replaced[i].backup = backup;
                replaced[i].slot = enterTemporary(backup, false);
            }
        }
    }
    for (size_t i = 0; i < files.size(); ++i) {
        OutputFile &file = *files[i];
        // replace_ decides whether the rename may take the place of an existing file or must fail.
        const int failure = file.replace_ ? renameReplacing(file.temporary_, file.real_)
                                          : renameNoReplace(file.temporary_, file.real_);
        if (failure != 0) {
            putBack(i);
            dropBackups();
            throw file.error(failure);
        }
    }
    // Files are marked committed only after every rename succeeded, so a throw above leaves each
    // temporary file to its destructor.
    for (OutputFile *file : files) {
        file->committed_ = true;
        forgetTemporary(file->slot_);
    }
    dropBackups();
    // The folders are synced so the renames themselves reach the disk.
    for (OutputFile *file : files)
        syncFolder(file->real_.parent_path());
}

}  // namespace regdisc
