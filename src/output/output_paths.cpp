// Temporary names, resolved targets and the renames that put an output in place.
#include "output/output_paths.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace regdisc::output_detail {

namespace {

std::string randomSuffix()
{
    static std::atomic<unsigned> counter{0};
    std::random_device device;
    std::mt19937_64 random((static_cast<std::uint64_t>(device()) << 32) ^ device() ^ counter.fetch_add(1));
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string s;
    for (int i = 0; i < 8; ++i)
        s += letters[random() % (sizeof letters - 1)];
    return s;
}

}  // namespace

// A temporary name beside `real`: hidden, and short enough for any file system.
fs::path temporaryBeside(const fs::path &real)
{
    std::string name = real.filename().string();
    if (name.size() > 120) {
        size_t cut = 120;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;  // not inside a UTF-8 character
        name.resize(cut);
    }
    return real.parent_path() / ("." + name + "." + randomSuffix() + ".tmp");
}

// The place an output goes: its folder's links resolved (the file's own link too, so that
// a link is written through, not replaced), `..` taken away.
fs::path realTarget(const fs::path &target)
{
    std::error_code error;
    fs::path absolute = fs::absolute(target, error);
    if (error)
        absolute = target;
    const fs::path real = fs::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal() : real;
}

bool sameFile(const fs::path &a, const fs::path &b)
{
    std::error_code error;
    return fs::equivalent(a, b, error) && !error;
}

void syncFolder(const fs::path &folder)
{
#ifndef _WIN32
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
#else
    (void)folder;
#endif
}

// Renames without replacing a file that appeared meanwhile.
int renameNoReplace(const fs::path &from, const fs::path &to)
{
#if defined(__linux__) && defined(RENAME_NOREPLACE)
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
#endif
    std::error_code error;
    if (fs::exists(fs::symlink_status(to, error)))
        return EEXIST;
    fs::rename(from, to, error);
    return error.value();
}

int renameReplacing(const fs::path &from, const fs::path &to)
{
    std::error_code error;
    fs::rename(from, to, error);
    return error.value();
}

}  // namespace regdisc::output_detail
