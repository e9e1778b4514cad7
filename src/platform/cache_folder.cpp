/*
 * Finds the per-user cache folder from environment variables, and reads and writes its files, with
 * one POSIX and one Windows version of each operation picked at compile time. A reader takes the
 * file's size when it opens and checks every range against that size. A writer creates the folder,
 * removes old temporaries of the same name, and writes all parts into a temporary file beside the
 * target. It renames that file over the target only when every step succeeded.
 */
#include "platform/cache_folder.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <system_error>

#ifndef _WIN32
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace regdisc {

namespace {

std::optional<std::filesystem::path> environmentPath(const char *name)
{
    const char *value = std::getenv(name);
    if (!value || !*value)
        return std::nullopt;
    return std::filesystem::path(value);
}

// Removes what a writer of `name` that ended before its rename (killed, the machine
// stopped) left in `folder`: temporary files of that name an hour old or more.
void removeLeftTemporaries(const std::filesystem::path &folder, const std::string &name)
{
    std::error_code error;
    const std::string prefix = "." + name + ".";
    // Temporaries less than an hour old are left alone, since a writer may still be working on
    // them.
    const auto before = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string file = it->path().filename().string();
        std::error_code timeError;
        // A failed last_write_time yields the clock's minimum, which is older than any cut-off, so
        // the !timeError test keeps such a file. The separate error code lets the listing go on
        // past one unreadable entry.
        if (file.starts_with(prefix) && it->is_regular_file(timeError) &&
            it->last_write_time(timeError) < before && !timeError)
            std::filesystem::remove(it->path(), timeError);
    }
}

}  // namespace

std::optional<std::filesystem::path> userCacheFolder()
{
    if (const char *chosen = std::getenv("REGDISC_CACHE_DIR")) {
        const std::string_view text(chosen);
        if (text.empty() || text == "off")
            return std::nullopt;
        return std::filesystem::path(text);
    }
#ifdef _WIN32
    if (auto local = environmentPath("LOCALAPPDATA"))
        return *local / "regdisc" / "cache";
    return std::nullopt;
#else
    // A relative XDG_CACHE_HOME is to be ignored.
    if (auto xdg = environmentPath("XDG_CACHE_HOME"); xdg && xdg->is_absolute())
        return *xdg / "regdisc";
    // With HOME=/home/u and no usable XDG_CACHE_HOME, this gives /home/u/.cache/regdisc.
    if (auto home = environmentPath("HOME"); home && home->is_absolute())
        return *home / ".cache" / "regdisc";
    return std::nullopt;
#endif
}

#ifndef _WIN32

CacheFileReader::~CacheFileReader()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool CacheFileReader::open(const std::filesystem::path &path)
{
    // Opened non-blocking so that a FIFO in the file's place cannot hang here; fstat then refuses
    // anything but a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    size_ = static_cast<std::uint64_t>(info.st_size);
    return true;
}

bool CacheFileReader::read(std::uint64_t offset, char *to, std::size_t length)
{
    // The offset is checked first, so size_ - offset cannot wrap, as offset + length could. With
    // size_ 100, offset 90 and length 20, the read is refused.
    if (fd_ < 0 || offset > size_ || length > size_ - offset)
        return false;
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fd_, to + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        // A zero return means the file is now shorter than at opening, so the read fails instead
        // of looping.
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool writeCacheFile(const std::filesystem::path &folder, const std::string &name,
                    const std::vector<std::string_view> &parts)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error && !std::filesystem::is_directory(folder))
        return false;
    removeLeftTemporaries(folder, name);
    const std::filesystem::path target = folder / name;
    std::string temporary = (folder / ("." + name + ".XXXXXX")).string();
    // mkstemp fills in the X's and creates the file, so writers of one name get distinct
    // temporaries, all matching removeLeftTemporaries' prefix.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    bool written = true;
    for (std::string_view part : parts) {
        while (written && !part.empty()) {
            const ssize_t n = ::write(fd, part.data(), part.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                written = false;
            else
                part.remove_prefix(static_cast<std::size_t>(n));
        }
    }
    // The data reaches the disc before the rename makes it visible; the sync is skipped once a
    // write has failed.
    written = written && ::fdatasync(fd) == 0;
    // close comes first so that the descriptor is released even when writing already failed.
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

#else

CacheFileReader::~CacheFileReader() = default;

bool CacheFileReader::open(const std::filesystem::path &path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    size_ = std::filesystem::file_size(path, error);
    if (error)
        return false;
    in_.open(path, std::ios::binary);
    return in_.is_open();
}

bool CacheFileReader::read(std::uint64_t offset, char *to, std::size_t length)
{
    if (!in_.is_open() || offset > size_ || length > size_ - offset)
        return false;
    // Clears the eof or fail state a previous read left, which would make the seek and read do
    // nothing.
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(offset));
    in_.read(to, static_cast<std::streamsize>(length));
    return static_cast<std::size_t>(in_.gcount()) == length;
}

bool writeCacheFile(const std::filesystem::path &folder, const std::string &name,
                    const std::vector<std::string_view> &parts)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error && !std::filesystem::is_directory(folder))
        return false;
    removeLeftTemporaries(folder, name);
    const std::filesystem::path target = folder / name;
    const std::filesystem::path temporary = folder / ("." + name + ".tmp");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        for (std::string_view part : parts)
            out.write(part.data(), static_cast<std::streamsize>(part.size()));
        out.flush();
        // The flush brings out buffered write failures before the state is checked.
        if (!out) {
            out.close();
            std::filesystem::remove(temporary, error);
            return false;
        }
    }
    std::filesystem::rename(temporary, target, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

#endif

}  // namespace regdisc
