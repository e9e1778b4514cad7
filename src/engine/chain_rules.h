// The rules of the index's chains, in one place for the query screens' lookup, the tools'
// cursor, the skip index and the disc check: which TopEntries a top scan can take, one step
// along a chain and the damage that ends it, the order a chain keeps, and the prefix test.
// Each damage a walk can meet has a name (ChainDamage); the text of a ChainDamaged error is
// derived from it.
#pragma once

#include "engine/chain_guard.h"
#include "engine/index_layout.h"
#include "engine/lookup_profile.h"
#include "platform/record_source.h"
#include "platform/text.h"

#include <cstdint>
#include <optional>

namespace regdisc {

// Whether the input is greater than the key under the comparison.
bool inputGreater(Comparison comparison, TextView input, TextView key);
// Whether two texts are equal under the comparison.
bool equalUnder(Comparison comparison, TextView a, TextView b);

// The damage that ends a walk along a chain.
enum class ChainDamage {
    LeavesFile,  // a pointer names no entry of the DetailIndexFile, and is not ChainEnd
    Loops,  // the chain comes back to an entry it visited
    KeysGoDown,  // an entry's key is below the key of the entry before it
    NumbersNotDigits,  // the entry a step stops at has a record number or next-pointer that is no number
    RecordNamedTwice,  // two entries of one chain name the same DataFile record
    SkipPointOutside,  // a skip index names an entry the DetailIndexFile does not hold
};

// What a ChainDamaged error says of its damage.
const char *chainDamageText(ChainDamage damage);

// A read that met damage along a chain: to every reader a record that could not be read.
struct ChainDamaged : RecordReadError {
    explicit ChainDamaged(ChainDamage kind) : RecordReadError(chainDamageText(kind)), damage(kind) {}
    ChainDamage damage;
};

// One step along a chain: onto DetailEntry n, as the next entry of the chain `guard` follows,
// in a DetailIndexFile of `entries` entries. Nothing when the step may be taken, else the
// damage that ends the walk: n is no entry of the file, or the chain has come back to an
// entry it visited (a chain of more entries than the file holds must have).
inline std::optional<ChainDamage> stepOnto(std::int64_t n, std::int64_t entries, ChainGuard &guard)
{
    if (n < 1 || n > entries)
        return ChainDamage::LeavesFile;
    if (!guard.visit(n) || guard.visited() > entries)
        return ChainDamage::Loops;
    return std::nullopt;
}

// A chain ascends under its KeyKind's comparison; equal keys may follow each other.
inline bool keyGoesDown(Comparison comparison, TextView previousKey, TextView key)
{
    return inputGreater(comparison, previousKey, key);
}

// The prefix test of 查詢, of the look-ahead and of 次筆: the `length` characters of the
// entry from its key's position equal the typed text under the comparison.
inline bool beginsWith(Comparison comparison, const KeyKindSpec &kind, TextView entry, TextView typed,
                       int length)
{
    return equalUnder(comparison, fieldView(entry, kind.keyPos, length), typed);
}

// The TopEntries a top scan can take: those before the first unused one. A scan that passes
// an unused entry ends there (the input is above every used key), so an entry after it names
// a block that no lookup reaches; the disc check reports such an entry.
inline int reachableTopEntries(const IndexRecordLayout &layout, TextView topRecord)
{
    int e = 0;
    while (e < kEntriesPerIndexRecord && !layout.unused(topRecord, e))
        ++e;
    return e;
}

}  // namespace regdisc
