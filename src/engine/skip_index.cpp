#include "engine/skip_index.h"

#include "engine/chain_links.h"
#include "engine/chain_rules.h"
#include "engine/index_layout.h"
#include "engine/record_text.h"
#include "platform/large_array.h"

#include <algorithm>
#include <functional>
#include <limits>

namespace regdisc {

namespace {

// The first entries of every section of a KeyKind, in the order of its blocks: what the
// block scans can name.
std::vector<std::int64_t> sectionStarts(const LookupProfile &profile, const KeyKindSpec &kind,
                                        RecordSource &top)
{
    std::vector<std::int64_t> starts;
    const IndexRecordLayout layout(profile, kind);
    RecordReads reads(top);
    const Text topText = recordText(reads.record(kind.number), layout.characters);
    // The blocks a top scan can name: those of the entries before the first unused one.
    const int reachable = reachableTopEntries(layout, topText);
    for (int e = 0; e < reachable; ++e) {
        const std::int64_t block = layout.pointer(topText, e);
        if (!top.hasRecord(block))
            continue;
        const Text blockText = recordText(reads.record(block), layout.characters);
        for (int b = 0; b < kEntriesPerIndexRecord; ++b)
            if (!layout.unused(blockText, b))
                starts.push_back(layout.pointer(blockText, b));
    }
    reads.confirm();
    return starts;
}

// Whether a number fits a Point's fields.
bool fitsPoint(std::int64_t value)
{
    return value >= 0 && value <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

// One section's walk during a build, along the links: where it stands and what it has
// remembered so far. It ends where the engine's walk from the section's first entry would
// end: at the next section's first entry, the chain's end, an entry outside the file, a
// loop, a key going down, or the budget spent.
struct SkipIndex::SectionWalk {
    SectionWalk(std::int64_t start, std::int64_t end, int keyWidth)
        : start(start), end(end), keyWidth(static_cast<std::size_t>(std::max(keyWidth, 0))), n(start)
    {
    }

    // Takes the walk's next step; true when the walk has ended.
    bool step(const ChainLinks &links, std::int64_t chainEnd, int spacing, std::int64_t &budget)
    {
        if (budget-- <= 0 || (position > 0 && n == end))
            return true;
        if (stepOnto(n, links.count(), guard))
            return true;
        // An entry whose numbers do not fit a point is not remembered: the walk passes it.
        if (remembers(spacing) && fitsPoint(n) && fitsPoint(guard.visited()) && fitsPoint(guard.saved()))
            remember(links);
        // The engine's walk would read the next entry and find its key below this one's.
        if (links.goesDown(n))
            return true;
        n = links.nextOf(n);
        if (n == chainEnd)
            return true;
        ++position;
        if (links.holds(n)) {
            askAhead(&links.next[static_cast<size_t>(n)]);
            if (remembers(spacing))
                askAhead(links.key(n).data());
        }
        return false;
    }

    // Whether the entry the walk reads next is one it remembers.
    bool remembers(int spacing) const { return (position + 1) % spacing == 0; }

    // The entry read now, with the guard as it stands and its key as the walk compares it.
    void remember(const ChainLinks &links)
    {
        points.push_back({static_cast<std::int32_t>(n), static_cast<std::int32_t>(guard.visited()),
                          static_cast<std::int32_t>(guard.saved())});
        const TextView key = links.key(n).substr(0, keyWidth);
        keys.append(key);
        keys.append(keyWidth - key.size(), u' ');
    }

    void finish(Kind &k)
    {
        if (points.empty())
            return;
        k.sections.push_back(
            {start, static_cast<std::uint32_t>(k.points.size()), static_cast<std::uint32_t>(points.size())});
        k.points.insert(k.points.end(), points.begin(), points.end());
        k.keys.append(keys);
    }

    std::int64_t start, end;
    std::size_t keyWidth;
    std::int64_t n;  // the entry read next
    std::int64_t position = 0;  // entries read before it
    ChainGuard guard;
    std::vector<Point> points;
    Text keys;  // keyWidth characters per point
};

TextView SkipIndex::Kind::key(std::size_t point) const
{
    return TextView(keys).substr(point * static_cast<std::size_t>(keyWidth),
                                 static_cast<std::size_t>(keyWidth));
}

// The sections of a KeyKind walked along its links, remembering every spacing-th entry of
// each; false when asked to stop.
bool SkipIndex::walkSections(Kind &k, const ChainLinks &links, const std::vector<std::int64_t> &starts,
                             std::int64_t chainEnd, int spacing, const std::function<bool()> &stopped)
{
    const std::int64_t entryCount = links.count();
    // Sections that would each walk on to the chain's end (a damaged index) are not
    // followed past twice the entries the file holds.
    std::int64_t budget = 2 * entryCount + 1;
    // Several sections are walked in turns, each asking ahead for its next link, so that
    // their waits for memory overlap; each walk is still its own, in its chain's order.
    // A section of L entries remembers L / spacing of them: the points and keys are
    // reserved at once instead of growing (and copied) as the walks finish.
    const auto expected = static_cast<size_t>(entryCount / spacing) + starts.size();
    k.points.reserve(expected);
    k.keys.reserve(expected * static_cast<size_t>(std::max(k.keyWidth, 0)));
    std::vector<std::unique_ptr<SectionWalk>> walks(kWalksInTurn);
    size_t nextSection = 0;
    bool walking = true;
    for (std::int64_t round = 1; walking; ++round) {
        if (round % 4096 == 0 && stopped && stopped())
            return false;
        walking = false;
        for (std::unique_ptr<SectionWalk> &w : walks) {
            if (!w && nextSection < starts.size() && budget > 0) {
                const size_t s = nextSection++;
                const std::int64_t end = s + 1 < starts.size() ? starts[s + 1] : chainEnd;
                w = std::make_unique<SectionWalk>(starts[s], end, k.keyWidth);
            }
            if (!w)
                continue;
            walking = true;
            if (w->step(links, chainEnd, spacing, budget)) {
                w->finish(k);
                w.reset();
            }
        }
    }
    std::sort(k.sections.begin(), k.sections.end(),
              [](const Section &a, const Section &b) { return a.start < b.start; });
    // Two BlockEntries naming one first entry walk the same way: the first is kept.
    k.sections.erase(std::unique(k.sections.begin(), k.sections.end(),
                                 [](const Section &a, const Section &b) { return a.start == b.start; }),
                     k.sections.end());
    // Sections cut short by damage remember fewer: what is then left over is given back.
    if (k.points.capacity() - k.points.size() > k.points.size() / 8) {
        k.points.shrink_to_fit();
        k.keys.shrink_to_fit();
    }
    return true;
}

std::shared_ptr<const SkipIndex> SkipIndex::build(const LookupProfile &profile, DataSetFiles files,
                                                  const std::vector<int> &keyKinds, int spacing,
                                                  const std::function<bool()> &stopped)
{
    auto index = std::make_shared<SkipIndex>();
    index->spacing_ = std::max(spacing, 1);
    index->detail_ = files.detail->identity();
    index->kinds_.resize(profile.keyKinds.size());
    // The chains are walked all over the DetailIndexFile: it is read ahead in one pass first,
    // so that a slow medium is read in order rather than seeking for every entry.
    files.detail->readAhead();
    const std::int64_t entryCount = files.detail->recordCount();

    for (const KeyKindSpec &kind : profile.keyKinds) {
        if (!keyKinds.empty() && std::find(keyKinds.begin(), keyKinds.end(), kind.number) == keyKinds.end())
            continue;
        Kind &k = index->kinds_[static_cast<size_t>(kind.number - 1)];
        k.keyWidth = kind.keyWidth;
        k.comparison = kind.lookup;
        k.built = true;
        std::vector<std::int64_t> starts;
        try {
            starts = sectionStarts(profile, kind, *files.top);
        } catch (const RecordReadError &) {
            starts.clear();
        }
        // A pass that could not read the file, or found no memory, verifies nothing: every
        // walk of this KeyKind starts at its section, as without an index.
        ChainLinks links;
        const LinkOutcome linked = starts.empty()
                                       ? LinkOutcome::Failed
                                       : linkChain(profile, kind, *files.detail, entryCount, links, stopped);
        if (linked == LinkOutcome::Stopped || (linked == LinkOutcome::Failed && stopped && stopped()))
            return nullptr;
        if (linked != LinkOutcome::Linked)
            continue;
        if (!walkSections(k, links, starts, profile.chainEnd(), index->spacing_, stopped))
            return nullptr;
    }
    return index;
}

bool SkipIndex::describes(const DataSetFiles &files) const
{
    return files.detail->identity() == detail_;
}

const SkipIndex::Point *SkipIndex::below(const KeyKindSpec &kind, std::int64_t start, TextView query) const
{
    if (kind.number < 1 || static_cast<size_t>(kind.number) > kinds_.size())
        return nullptr;
    const Kind &k = kinds_[static_cast<size_t>(kind.number - 1)];
    const auto section =
        std::lower_bound(k.sections.begin(), k.sections.end(), start,
                         [](const Section &s, std::int64_t value) { return s.start < value; });
    if (section == k.sections.end() || section->start != start)
        return nullptr;
    // The points ascend: the query is greater than the keys of a first run of them.
    std::uint32_t low = 0, high = section->count;
    while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        if (inputGreater(k.comparison, query, k.key(section->first + middle)))
            low = middle + 1;
        else
            high = middle;
    }
    return low == 0 ? nullptr : &k.points[section->first + low - 1];
}

std::int64_t SkipIndex::points() const
{
    std::int64_t n = 0;
    for (const Kind &k : kinds_)
        n += static_cast<std::int64_t>(k.points.size());
    return n;
}

std::size_t SkipIndex::bytes() const
{
    std::size_t n = sizeof(*this);
    for (const Kind &k : kinds_)
        n += k.sections.capacity() * sizeof(Section) + k.points.capacity() * sizeof(Point) +
             k.keys.capacity() * sizeof(char16_t);
    return n;
}

}  // namespace regdisc
