// The removal of temporary outputs on SIGINT, SIGTERM and SIGHUP. The handler may run at
// any moment on any thread, so the table is a fixed array of atomic pointers, and a path
// is not freed as soon as it leaves the table (the handler may be reading it).
#include "output/signal_cleanup.h"

#include "output/output_file.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#ifndef _WIN32
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace regdisc {

namespace {

constexpr int kSlots = 256;
std::atomic<const char *> temporaries[kSlots];  // "F<path>" a file, "D<path>" a folder
constexpr int kChildren = 16;
std::atomic<long> children[kChildren];

// A commit in progress defers the signal until its files are all in place (or none is).
std::atomic<int> committing{0};
std::atomic<bool> dying{false};
std::atomic<int> pendingSignal{0};

// A path no longer entered stays allocated for a while after: a handler that took it just
// before may still be reading it. The last kRetired are kept (and reachable), older ones
// freed.
constexpr int kRetired = 1024;
std::atomic<const char *> retired[kRetired];
std::atomic<unsigned> retiredNext{0};

}  // namespace

namespace output_detail {

int enterTemporary(const fs::path &path, bool folder)
{
    const std::string text = (folder ? "D" : "F") + path.string();
    char *copy = static_cast<char *>(std::malloc(text.size() + 1));
    if (!copy)
        return -1;
    std::memcpy(copy, text.c_str(), text.size() + 1);
    for (int i = 0; i < kSlots; ++i) {
        const char *expected = nullptr;
        if (temporaries[i].compare_exchange_strong(expected, copy))
            return i;
    }
    std::free(copy);
    return -1;
}

void forgetTemporary(int &slot)
{
    if (slot >= 0) {
        const char *text = temporaries[slot].exchange(nullptr);
        if (text) {
            const unsigned at = retiredNext.fetch_add(1) % kRetired;
            std::free(const_cast<char *>(retired[at].exchange(text)));
        }
    }
    slot = -1;
}

}  // namespace output_detail

namespace {

#ifndef _WIN32

void pauseBriefly()
{
    const timespec pause{0, 2'000'000};
    nanosleep(&pause, nullptr);
}

// Removes what a folder holds, with system calls that are safe in a signal handler.
void removeEntries(int dir, int depth)
{
    if (depth > 16)
        return;
    alignas(8) char buffer[4096];
    for (int pass = 0; pass < 64; ++pass) {
        if (lseek(dir, 0, SEEK_SET) < 0)
            return;
        bool any = false;
        for (;;) {
            const long n = syscall(SYS_getdents64, dir, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (long at = 0; at < n;) {
                struct Entry {
                    std::uint64_t ino;
                    std::int64_t off;
                    unsigned short reclen;
                    unsigned char type;
                    char name[1];
                };
                const auto *entry = reinterpret_cast<const Entry *>(buffer + at);
                at += entry->reclen;
                const char *name = entry->name;
                if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                    continue;
                any = true;
                if (unlinkat(dir, name, 0) == 0)
                    continue;
                const int sub = openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (sub >= 0) {
                    removeEntries(sub, depth + 1);
                    close(sub);
                }
                unlinkat(dir, name, AT_REMOVEDIR);
            }
        }
        if (!any)
            return;
    }
}

void removeFolderNow(const char *path)
{
    // Threads of the program may still be writing into it: try again until it is empty.
    for (int attempt = 0; attempt < 50; ++attempt) {
        const int dir = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (dir < 0)
            return;
        removeEntries(dir, 0);
        close(dir);
        if (rmdir(path) == 0 || errno == ENOENT)
            return;
        pauseBriefly();
    }
}

// Everything still open removed, the children ended. Safe in a signal handler.
void removeEverything()
{
    for (auto &child : children) {
        const long pid = child.load();
        if (pid > 0)
            kill(static_cast<pid_t>(pid), SIGKILL);
    }
    for (auto &entry : temporaries) {
        const char *text = entry.load();
        if (!text)
            continue;
        if (text[0] == 'D')
            removeFolderNow(text + 1);
        else
            unlink(text + 1);
    }
}

[[noreturn]] void dieOf(int signal)
{
    removeEverything();
    std::signal(signal, SIG_DFL);
    raise(signal);
    for (;;)
        pauseBriefly();
}

void onSignal(int signal)
{
    const int saved = errno;
    // A second signal while the first is handled (`timeout` and a terminal send one to the
    // process and one to its group) finds the handler still in place and leaves the first
    // to end the program: with the default action back at once, it would end it on another
    // thread before the files were removed.
    if (dying.exchange(true)) {
        errno = saved;
        return;
    }
    if (committing.load() > 0) {
        // The commit in progress finishes, then removes the rest and ends the program.
        pendingSignal.store(signal);
        errno = saved;
        return;
    }
    removeEverything();
    // The signal raised again is held for this thread until the handler returns, and then
    // ends the program by its default action.
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(signal, &byDefault, nullptr);
    raise(signal);
    errno = saved;
}

// A thread that meets a signal in the middle of a commit waits for the end here.
[[noreturn]] void awaitTheEnd()
{
    for (;;) {
        if (const int signal = pendingSignal.exchange(0))
            dieOf(signal);
        pauseBriefly();
    }
}

#endif

}  // namespace

namespace output_detail {

CommitGuard::CommitGuard()
{
    committing.fetch_add(1);
#ifndef _WIN32
    if (dying.load())
        awaitTheEnd();
#endif
}

CommitGuard::~CommitGuard()
{
    committing.fetch_sub(1);
#ifndef _WIN32
    if (dying.load())
        awaitTheEnd();
#endif
}

}  // namespace output_detail

using output_detail::enterTemporary;
using output_detail::forgetTemporary;

RemovedOnSignal::RemovedOnSignal(const fs::path &folder) : slot_(enterTemporary(folder, true)) {}

RemovedOnSignal::~RemovedOnSignal()
{
    forgetTemporary(slot_);
}

void endChildOnSignal(long processId)
{
    for (auto &child : children) {
        long expected = 0;
        if (child.compare_exchange_strong(expected, processId))
            return;
    }
}

void forgetChildOnSignal(long processId)
{
    for (auto &child : children) {
        long expected = processId;
        if (child.compare_exchange_strong(expected, 0))
            return;
    }
}

void removeTemporariesOnSignals()
{
#ifndef _WIN32
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction previous {};
        if (sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
            continue;  // nohup and the like: an ignored signal stays ignored
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        // A signal that finds the program already ending returns from the handler: the
        // system calls it interrupted go on.
        action.sa_flags = SA_RESTART;
        sigaction(signal, &action, nullptr);
    }
#endif
}

}  // namespace regdisc
