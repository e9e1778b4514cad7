// A KeyKind's chain as one pass over the DetailIndexFile in order finds it: for every entry
// its key, its next-pointer, and whether the key of the entry it points to is below its own.
// What a walk checks between two entries is all in the pair, so the pairs are checked in
// memory after the pass instead of along the chain, where each read of the file waits on the
// one before. The skip index is built from these links and the disc check walks its chains
// along them; both then follow the chain rules (engine/chain_rules.h) in memory.
#pragma once

#include "engine/lookup_profile.h"
#include "platform/large_array.h"
#include "platform/record_source.h"
#include "platform/text.h"

#include <cstdint>
#include <functional>
#include <limits>

namespace regdisc {

struct ChainLinks {
    // A next-pointer too large for the links names no entry.
    static constexpr std::int32_t kNoEntry = std::numeric_limits<std::int32_t>::min();

    LargeArray<std::int32_t> next;  // by entry number ([0] unused): ChainEnd, an entry or none
    LargeArray<char16_t> keys;  // `width` characters by entry number
    LargeArray<std::uint8_t> down;  // by entry number: next names an entry of the links whose key is below
    std::size_t width = 0;

    // The entries linked: 1 .. count().
    std::int64_t count() const { return next.size() == 0 ? 0 : static_cast<std::int64_t>(next.size()) - 1; }
    bool holds(std::int64_t n) const { return n >= 1 && n <= count(); }
    TextView key(std::int64_t n) const
    {
        return TextView(keys.data() + static_cast<std::size_t>(n) * width, width);
    }
    std::int64_t nextOf(std::int64_t n) const { return next[static_cast<std::size_t>(n)]; }
    bool goesDown(std::int64_t n) const { return down[static_cast<std::size_t>(n)] != 0; }
};

enum class LinkOutcome {
    Linked,
    Stopped,  // `stopped` said to stop
    Failed,  // a record could not be read (the file changed under the pass), or no memory
};

// The links of KeyKind `kind` over DetailEntries 1 .. `count` of `detail`, from one pass over
// them in order, the decoding shared out among a thread a core; then each entry's key
// against its next entry's, in memory. `stopped` is asked now and then on this thread.
LinkOutcome linkChain(const LookupProfile &profile, const KeyKindSpec &kind, RecordSource &detail,
                      std::int64_t count, ChainLinks &links, const std::function<bool()> &stopped = {});

// Runs work(part, parts) on `helpers` threads and this one, parts = helpers + 1, and waits
// for them; where no thread is to be had, the parts not started run on this one. What a
// part throws is thrown here once all have ended.
void shareOut(unsigned helpers, const std::function<void(unsigned, unsigned)> &work);

// The threads that share a pass's work with the one that asks for it.
unsigned passHelpers();

// Asks the processor for the memory at `p` ahead of its use; a hint only.
inline void askAhead(const void *p)
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

}  // namespace regdisc
