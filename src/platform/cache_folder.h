// The user's cache folder: what regdisc keeps between runs only to be faster, and may lose
// or rebuild at any time (never anything on the disc, which is never written). Its files are
// written under a temporary name in the same folder and renamed into place when complete,
// so that a file under its own name is always whole; one that cannot be written is no error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#ifdef _WIN32
#include <fstream>
#endif
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace regdisc {

// The folder for regdisc's cache files: REGDISC_CACHE_DIR when it is set (empty or "off":
// no cache at all), else the platform's user cache folder (XDG_CACHE_HOME or ~/.cache on
// Linux, %LOCALAPPDATA% on Windows) with a folder "regdisc" in it; nothing when there is
// none to be had.
std::optional<std::filesystem::path> userCacheFolder();

// A cache file opened for reading pieces of it by position.
class CacheFileReader {
public:
    CacheFileReader() = default;
    CacheFileReader(const CacheFileReader &) = delete;
    CacheFileReader &operator=(const CacheFileReader &) = delete;
    ~CacheFileReader();
    // False when the file is missing, is no regular file or cannot be opened.
    bool open(const std::filesystem::path &path);
    std::uint64_t size() const { return size_; }
    // `length` bytes from `offset`; false when they are not all there or cannot be read.
    bool read(std::uint64_t offset, char *to, std::size_t length);

private:
#ifdef _WIN32
    std::ifstream in_;
#else
    int fd_ = -1;
#endif
    std::uint64_t size_ = 0;
};

// Writes `parts` one after another as the file `name` in `folder` (made when missing):
// under a temporary name beside it, flushed, then renamed over it. False when any step
// fails; the temporary file is then removed and a file that was there is as it was. A
// temporary file of the same name an hour old or more (of a writer that was stopped
// before its rename) is removed first.
bool writeCacheFile(const std::filesystem::path &folder, const std::string &name,
                    const std::vector<std::string_view> &parts);

}  // namespace regdisc
