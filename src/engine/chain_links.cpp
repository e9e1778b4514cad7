#include "engine/chain_links.h"

#include "engine/chain_rules.h"
#include "engine/index_layout.h"
#include "engine/record_text.h"
#include "platform/cores.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace regdisc {

namespace {

// Entries read at once by the pass, between two questions whether to stop, and how far
// ahead of its use a key is asked for.
constexpr std::int64_t kPassRun = 4096;
constexpr std::int64_t kAskAhead = 16;

std::int32_t linkOf(std::int64_t next)
{
    return next >= std::numeric_limits<std::int32_t>::min() + 1 &&
                   next <= std::numeric_limits<std::int32_t>::max()
               ? static_cast<std::int32_t>(next)
               : ChainLinks::kNoEntry;
}

// The pass over the entries in order: one pass over the file, which a slow medium reads
// without seeking. Decoding the entries is the pass's work: runs of entries are shared out in
// order among a thread a core, each filling the links of its own runs, so that the file is
// still read from its start to its end.
LinkOutcome passEntries(const LookupProfile &profile, const KeyKindSpec &kind, RecordSource &detail,
                        std::int64_t count, ChainLinks &links, const std::function<bool()> &stopped)
{
    const DetailEntryLayout entries(profile);
    // Runs of kPassRun entries, shorter on a small file so that it too is shared out.
    const std::int64_t runLength = std::clamp<std::int64_t>(count / 8, 16, kPassRun);
    std::atomic<std::int64_t> nextRun{0};
    std::atomic<bool> failed{false}, quit{false};
    const auto passRuns = [&](bool asks) {
        try {
            RecordReads reads(detail);
            const auto length = static_cast<size_t>(detail.recordLength());
            Text entry;
            for (;;) {
                const std::int64_t first = 1 + runLength * nextRun.fetch_add(1);
                if (first > count || failed || quit)
                    break;
                if (asks && first > 1 && stopped && stopped()) {
                    quit = true;
                    break;
                }
                const std::int64_t run = std::min(runLength, count - first + 1);
                const std::string_view bytes = reads.records(first, run);
                for (std::int64_t i = 0; i < run; ++i) {
                    const auto n = static_cast<size_t>(first + i);
                    recordText(bytes.substr(static_cast<size_t>(i) * length, length), profile.detailN, entry);
                    const TextView key = entries.key(entry, kind);
                    std::copy(key.begin(), key.end(), links.keys.data() + n * links.width);
                    links.next[n] = linkOf(entries.next(entry, kind));
                }
            }
            reads.confirm();
        } catch (...) {
            failed = true;  // the file changed under the pass, or no memory: nothing of it is kept
        }
    };
    // Threads read a file together only through lent bytes; another source is read on one.
    // A thread to be had for a part only: the runs are taken as they come, by those started.
    shareOut(detail.lends() && count > runLength ? passHelpers() : 0,
             [&](unsigned part, unsigned) { passRuns(part == 0); });
    return failed ? LinkOutcome::Failed : quit ? LinkOutcome::Stopped : LinkOutcome::Linked;
}

// Each entry's key against its next entry's, in memory, the entries shared out in ranges:
// each thread marks its own range. A name is compared by the collator, a while on millions
// of entries: the asking thread asks now and then whether to stop.
bool markDescents(const KeyKindSpec &kind, ChainLinks &links, const std::function<bool()> &stopped)
{
    const std::int64_t count = links.count();
    std::atomic<bool> quit{false};
    shareOut(count >= 64 ? passHelpers() : 0, [&](unsigned part, unsigned parts) {
        const std::int64_t first = 1 + count * part / parts, last = count * (part + 1) / parts;
        for (std::int64_t n = first; n <= last; ++n) {
            if ((n - first) % kPassRun == kPassRun - 1) {
                if (part == 0 && stopped && stopped())
                    quit = true;
                if (quit)
                    return;
            }
            if (n + kAskAhead <= last && links.holds(links.nextOf(n + kAskAhead)))
                askAhead(links.key(links.nextOf(n + kAskAhead)).data());
            const std::int64_t next = links.nextOf(n);
            links.down[static_cast<size_t>(n)] =
                links.holds(next) && keyGoesDown(kind.lookup, links.key(n), links.key(next)) ? 1 : 0;
        }
    });
    return !quit;
}

}  // namespace

unsigned passHelpers()
{
    return threadsACore() - 1;
}

void shareOut(unsigned helpers, const std::function<void(unsigned, unsigned)> &work)
{
    const unsigned parts = helpers + 1;
    std::vector<std::exception_ptr> failures(parts);
    const auto run = [&](unsigned part) {
        try {
            work(part, parts);
        } catch (...) {
            failures[part] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    unsigned started = 0;
    try {
        for (; started < helpers; ++started)
            threads.emplace_back(run, started + 1);
    } catch (const std::system_error &) {
    }
    run(0);
    for (unsigned part = started + 1; part < parts; ++part)
        run(part);
    for (std::thread &t : threads)
        t.join();
    for (const std::exception_ptr &failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

LinkOutcome linkChain(const LookupProfile &profile, const KeyKindSpec &kind, RecordSource &detail,
                      std::int64_t count, ChainLinks &links, const std::function<bool()> &stopped)
{
    count = std::clamp<std::int64_t>(count, 0, detail.recordCount());
    try {
        // Every entry is decoded to the same number of characters, so its key is the same
        // number of characters at the same place.
        const DetailEntryLayout entries(profile);
        links.width = entries.key(Text(static_cast<size_t>(profile.detailN), u' '), kind).size();
        links.next = LargeArray<std::int32_t>(static_cast<size_t>(count + 1));
        links.keys = LargeArray<char16_t>(static_cast<size_t>(count + 1) * links.width);
        links.down = LargeArray<std::uint8_t>(static_cast<size_t>(count + 1));
    } catch (const std::bad_alloc &) {
        links = ChainLinks();
        return LinkOutcome::Failed;
    }
    const LinkOutcome pass = passEntries(profile, kind, detail, count, links, stopped);
    if (pass != LinkOutcome::Linked)
        return pass;
    return markDescents(kind, links, stopped) ? LinkOutcome::Linked : LinkOutcome::Stopped;
}

}  // namespace regdisc
