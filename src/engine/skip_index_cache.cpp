#include "engine/skip_index_cache.h"

#include "engine/index_layout.h"
#include "engine/index_walk.h"
#include "engine/record_text.h"
#include "platform/cache_folder.h"
#include "platform/collation.h"
#include "platform/content_hash.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <type_traits>

namespace regdisc {

namespace {

// The file's first bytes, and the version of its layout: a file of another version is
// built again.
constexpr std::array<char, 8> kMagic{'R', 'D', 'S', 'K', 'I', 'P', '\r', '\n'};
constexpr std::uint64_t kFormatVersion = 2;
// A byte-order mark: a file written on a machine of the other byte order is not read.
constexpr std::uint64_t kByteOrder = 0x0102030405060708ULL;

struct IdentityWords {
    std::uint64_t device = 0, number = 0, size = 0;
    std::int64_t modified = 0, changed = 0;
    bool operator==(const IdentityWords &) const = default;
};

IdentityWords words(const SourceIdentity &identity)
{
    return {identity.device, identity.number, identity.size, identity.modified, identity.changed};
}

// The layout of what is kept: plain numbers, written as they lie in memory.
static_assert(std::is_trivially_copyable_v<SkipIndex::Point> && sizeof(SkipIndex::Point) == 12);

}  // namespace

// What a cache file was built from, as its header holds it.
struct SkipIndexCache::Key {
    std::array<char, 8> magic = kMagic;
    std::uint64_t version = kFormatVersion;
    std::uint64_t byteOrder = kByteOrder;
    std::array<char, 8> dataSet{};
    std::uint64_t kind = 0;
    std::uint64_t layout = 0;  // the KeyKind's layout and comparison, the collator's version
    std::uint64_t spacing = 0;
    std::uint64_t topLength = 0, detailLength = 0;
    IdentityWords top, detail;
    std::uint64_t topHash = 0;  // of the KeyKind's top record and blocks
    bool operator==(const Key &) const = default;
};

SkipIndexCache::SkipIndexCache(std::filesystem::path folder, std::string dataSet, std::int64_t fromEntries,
                               int spacing)
    : folder_(std::move(folder)), dataSet_(std::move(dataSet)), fromEntries_(fromEntries),
      spacing_(std::max(spacing, 1))
{
}

bool SkipIndexCache::keeps(const DataSetFiles &files) const
{
    return files.detail && files.detail->recordCount() >= fromEntries_;
}

std::filesystem::path SkipIndexCache::fileOf(const DataSetFiles &files, int kind) const
{
    // Named after where the index files lie: a file rewritten in place has the same cache
    // file, which is then built again over the stale one. Indexes of two spacings are two
    // files: a batch's and a screen's do not write over each other's.
    const SourceIdentity top = files.top->identity(), detail = files.detail->identity();
    const std::uint64_t place[] = {top.device, top.number, detail.device, detail.number};
    char name[80];
    std::snprintf(
        name, sizeof name, "-%d-every%d-%016llx.skip", kind, spacing_,
        static_cast<unsigned long long>(contentHash({reinterpret_cast<const char *>(place), sizeof place})));
    return folder_ / (dataSet_ + name);
}

SkipIndexCache::Key SkipIndexCache::keyOf(const LookupProfile &profile, const KeyKindSpec &kind,
                                          const DataSetFiles &files, const SourceIdentity &top,
                                          const SourceIdentity &detail, std::uint64_t topHash) const
{
    Key key;
    std::copy_n(dataSet_.begin(), std::min(dataSet_.size(), key.dataSet.size()), key.dataSet.begin());
    key.kind = static_cast<std::uint64_t>(kind.number);
    const std::int64_t layout[] = {profile.pointerWidth, profile.detailN, profile.recordNoPos, kind.keyPos,
                                   kind.keyWidth, kind.nextPos, kind.topKeyWidth, kind.doubleByte,
                                   static_cast<int>(kind.lookup), static_cast<int>(profile.keyKinds.size()),
                                   // A name's order is the collator's, which a new ICU may change.
                                   kind.lookup == Comparison::Text ? std::int64_t{collationVersion()} : 0};
    key.layout = contentHash({reinterpret_cast<const char *>(layout), sizeof layout});
    key.spacing = static_cast<std::uint64_t>(spacing_);
    key.topLength = static_cast<std::uint64_t>(files.top->recordLength());
    key.detailLength = static_cast<std::uint64_t>(files.detail->recordLength());
    key.top = words(top);
    key.detail = words(detail);
    key.topHash = topHash;
    return key;
}

namespace {

// After the key: how many sections and points the file holds, and the header's checksum.
struct FileHeader {
    std::uint64_t sections = 0, points = 0;
};
constexpr std::uint64_t kHeadBytes = 160 + sizeof(FileHeader) + sizeof(std::uint64_t);

// The table: one entry a section, in the order of their first remembered keys (the chain's
// order), so that a lookup finds the sections near its key by halving it. Each entry is
// followed by that first key; each section's points and keys lie together at `offset`, in
// the table's order. An entry's checksum covers its numbers, its first key, its points and
// their keys: a section is checked on its own, and one lookup reads a few of them.
struct TableEntry {
    std::int64_t start = 0;
    std::uint32_t count = 0;
    std::uint32_t reserved = 0;
    std::uint64_t offset = 0;
    std::uint64_t hash = 0;
};
static_assert(std::is_trivially_copyable_v<TableEntry> && sizeof(TableEntry) == 32);

std::uint64_t sectionHash(const TableEntry &entry, std::string_view firstKey, std::string_view block)
{
    TableEntry numbers = entry;
    numbers.hash = 0;
    ContentHash hash;
    hash.add(&numbers, sizeof numbers);
    hash.add(firstKey);
    hash.add(block);
    return hash.value();
}

std::string_view bytesOf(const char16_t *text, std::size_t characters)
{
    return {reinterpret_cast<const char *>(text), characters * sizeof(char16_t)};
}

// The checksum of what a KeyKind's sections are read from: its top record and the blocks
// that record names (the TopIndexFile's other records are other KeyKinds'); nothing when
// they cannot be read.
std::optional<std::uint64_t> topHashOf(const LookupProfile &profile, const KeyKindSpec &kind,
                                       RecordSource &top)
{
    try {
        const IndexRecordLayout layout(profile, kind);
        RecordReads reads(top);
        ContentHash hash;
        const std::string_view topBytes = reads.record(kind.number);
        hash.add(topBytes);
        const Text topText = recordText(topBytes, layout.characters);
        for (int e = 0; e < kEntriesPerIndexRecord; ++e) {
            if (layout.unused(topText, e))
                continue;
            const std::int64_t block = layout.pointer(topText, e);
            if (top.hasRecord(block))
                hash.add(reads.record(block));
        }
        reads.confirm();
        return hash.value();
    } catch (const RecordReadError &) {
        return std::nullopt;
    }
}

}  // namespace

bool SkipIndexCache::load(const std::filesystem::path &path, const Key &key, SkipIndex::Kind &kind,
                          std::optional<TextView> near) const
{
    static_assert(std::is_trivially_copyable_v<Key> && sizeof(Key) == 160,
                  "a key without padding: its bytes are written and compared as they are");
    CacheFileReader file;
    if (!file.open(path) || file.size() < kHeadBytes)
        return false;
    char head[kHeadBytes];
    if (!file.read(0, head, sizeof head))
        return false;
    Key stored;
    FileHeader header;
    std::uint64_t headerHash = 0;
    std::memcpy(&stored, head, sizeof stored);
    std::memcpy(&header, head + sizeof stored, sizeof header);
    std::memcpy(&headerHash, head + sizeof stored + sizeof header, sizeof headerHash);
    if (stored.magic != kMagic || stored.version != kFormatVersion || stored.byteOrder != kByteOrder ||
        headerHash != contentHash({head, sizeof stored + sizeof header}) || !(stored == key))
        return false;
    // The table's size against the file's, bounded first so that no product overflows.
    const auto keyWidth = static_cast<std::size_t>(kind.keyWidth);
    const std::size_t entryBytes = sizeof(TableEntry) + keyWidth * sizeof(char16_t);
    const std::size_t pointBytes = sizeof(SkipIndex::Point) + keyWidth * sizeof(char16_t);
    const std::uint64_t rest = file.size() - kHeadBytes;
    if (header.sections > rest / entryBytes || header.points > rest / pointBytes ||
        header.points > std::numeric_limits<std::uint32_t>::max())
        return false;
    const std::uint64_t tableEnd = kHeadBytes + header.sections * entryBytes;
    const auto sectionCount = static_cast<std::size_t>(header.sections);
    // The sections read: all, or those whose first keys are nearest below the lookup's
    // key (a walk may begin at any remembered entry below its key: a section not read only
    // means a longer walk). The table is then halved entry by entry, one small read each,
    // and only the entries chosen are read with their sections: each is checked on its own,
    // and a damaged entry elsewhere can only make the choice a worse one. A section's points
    // are contiguous after those of the one before it in the table.
    std::size_t from = 0, to = sectionCount;
    if (near) {
        std::string probe(entryBytes, '\0');
        Text key(keyWidth, u' ');
        std::size_t low = 0, high = sectionCount;  // the first section whose first key is not below
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (!file.read(kHeadBytes + middle * entryBytes, probe.data(), probe.size()))
                return false;
            std::memcpy(key.data(), probe.data() + sizeof(TableEntry), keyWidth * sizeof(char16_t));
            if (inputGreater(kind.comparison, *near, key))
                low = middle + 1;
            else
                high = middle;
        }
        constexpr std::size_t kBefore = 4, kAfter = 1;
        from = low > kBefore ? low - kBefore : 0;
        to = std::min(sectionCount, low + kAfter);
    }
    std::string table((to - from) * entryBytes, '\0');
    if (!file.read(kHeadBytes + from * entryBytes, table.data(), table.size()))
        return false;
    const auto entryAt = [&](std::size_t i) {
        TableEntry entry;
        std::memcpy(&entry, table.data() + (i - from) * entryBytes, sizeof entry);
        return entry;
    };
    const auto firstKeyAt = [&](std::size_t i) {
        return std::string_view(table.data() + (i - from) * entryBytes + sizeof(TableEntry),
                                keyWidth * sizeof(char16_t));
    };
    if (from >= to)
        return false;
    const TableEntry firstEntry = entryAt(from);
    std::uint64_t points = 0;
    for (std::size_t i = from; i < to; ++i)
        points += entryAt(i).count;
    if (points > header.points)
        return false;
    const std::uint64_t blockStart = firstEntry.offset, blockLength = points * pointBytes;
    if (blockStart < tableEnd || blockStart > file.size() || blockLength > file.size() - blockStart ||
        (!near && blockStart + blockLength != file.size()))
        return false;
    auto blocks = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(blockLength));
    if (!file.read(blockStart, blocks.get(), static_cast<std::size_t>(blockLength)))
        return false;

    struct Read {
        std::int64_t start;
        std::uint64_t at;  // in `blocks`
        std::uint32_t count;
    };
    std::vector<Read> read;
    read.reserve(to - from);
    std::uint64_t at = 0;
    for (std::size_t i = from; i < to; ++i) {
        const TableEntry entry = entryAt(i);
        const std::uint64_t length = std::uint64_t{entry.count} * pointBytes;
        if (entry.count == 0 || entry.offset != blockStart + at ||
            sectionHash(entry, firstKeyAt(i), {blocks.get() + at, static_cast<std::size_t>(length)}) !=
                entry.hash)
            return false;
        read.push_back({entry.start, at, entry.count});
        at += length;
    }
    // By their first entries, as the index looks them up; two sections of one first entry
    // walk alike: the first is kept.
    std::stable_sort(read.begin(), read.end(),
                     [](const Read &a, const Read &b) { return a.start < b.start; });
    read.erase(std::unique(read.begin(), read.end(),
                           [](const Read &a, const Read &b) { return a.start == b.start; }),
               read.end());
    kind.sections.clear();
    kind.sections.reserve(read.size());
    kind.points.clear();
    kind.points.reserve(static_cast<std::size_t>(points));
    kind.keys.clear();
    kind.keys.reserve(static_cast<std::size_t>(points) * keyWidth);
    for (const Read &r : read) {
        kind.sections.push_back({r.start, static_cast<std::uint32_t>(kind.points.size()), r.count});
        // Copied out byte by byte: a section's points lie at any even offset of the buffer.
        const char *at = blocks.get() + r.at;
        for (std::uint32_t i = 0; i < r.count; ++i, at += sizeof(SkipIndex::Point)) {
            SkipIndex::Point point;
            std::memcpy(&point, at, sizeof point);
            kind.points.push_back(point);
        }
        const std::size_t keysBefore = kind.keys.size();
        kind.keys.resize(keysBefore + std::size_t{r.count} * keyWidth);
        std::memcpy(kind.keys.data() + keysBefore, at, std::size_t{r.count} * keyWidth * sizeof(char16_t));
    }
    kind.built = true;
    return true;
}

bool SkipIndexCache::store(const std::filesystem::path &path, const Key &key,
                           const SkipIndex::Kind &kind) const
{
    const auto keyWidth = static_cast<std::size_t>(kind.keyWidth);
    // The sections in the order of their first keys.
    std::vector<std::size_t> order(kind.sections.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return inputGreater(kind.comparison, kind.key(kind.sections[b].first),
                            kind.key(kind.sections[a].first));
    });
    const std::size_t entryBytes = sizeof(TableEntry) + keyWidth * sizeof(char16_t);
    const std::size_t pointBytes = sizeof(SkipIndex::Point) + keyWidth * sizeof(char16_t);
    std::string table;
    table.reserve(order.size() * entryBytes);
    std::string blocks;
    blocks.reserve(kind.points.size() * pointBytes);
    const std::uint64_t blocksStart = kHeadBytes + order.size() * entryBytes;
    for (std::size_t i : order) {
        const SkipIndex::Section &s = kind.sections[i];
        TableEntry entry;
        entry.start = s.start;
        entry.count = s.count;
        entry.offset = blocksStart + blocks.size();
        const std::size_t blockAt = blocks.size();
        blocks.append(reinterpret_cast<const char *>(kind.points.data() + s.first),
                      s.count * sizeof(SkipIndex::Point));
        blocks.append(
            bytesOf(kind.keys.data() + std::size_t{s.first} * keyWidth, std::size_t{s.count} * keyWidth));
        const std::string_view firstKey =
            bytesOf(kind.keys.data() + std::size_t{s.first} * keyWidth, keyWidth);
        entry.hash = sectionHash(entry, firstKey, std::string_view(blocks).substr(blockAt));
        table.append(reinterpret_cast<const char *>(&entry), sizeof entry);
        table.append(firstKey);
    }
    FileHeader header;
    header.sections = kind.sections.size();
    header.points = kind.points.size();
    std::string head(sizeof key + sizeof header, '\0');
    std::memcpy(head.data(), &key, sizeof key);
    std::memcpy(head.data() + sizeof key, &header, sizeof header);
    const std::uint64_t headerHash = contentHash(head);
    head.append(reinterpret_cast<const char *>(&headerHash), sizeof headerHash);
    return writeCacheFile(path.parent_path(), path.filename().string(), {head, table, blocks});
}

std::shared_ptr<const SkipIndex> SkipIndexCache::skipIndex(const LookupProfile &profile, DataSetFiles files,
                                                           const std::vector<int> &keyKinds,
                                                           const std::function<bool()> &stopped,
                                                           Report *report, std::optional<TextView> near) const
{
    Report done;
    std::vector<int> wanted;
    for (const KeyKindSpec &kind : profile.keyKinds)
        if (keyKinds.empty() || std::find(keyKinds.begin(), keyKinds.end(), kind.number) != keyKinds.end())
            wanted.push_back(kind.number);
    // The files as they are before anything is read: what is loaded must describe them, and
    // what is built is written only if they are the same once it is built.
    const SourceIdentity top = files.top->identity(), detail = files.detail->identity();
    const bool kept = keeps(files);

    std::vector<std::pair<int, SkipIndex::Kind>> loaded;
    std::vector<int> missing;
    std::vector<std::optional<Key>> keys(profile.keyKinds.size());  // of the KeyKinds kept
    for (int number : wanted) {
        const KeyKindSpec &spec = profile.keyKind(number);
        std::optional<Key> &key = keys[static_cast<std::size_t>(number - 1)];
        if (kept)
            if (const std::optional<std::uint64_t> topHash = topHashOf(profile, spec, *files.top))
                key = keyOf(profile, spec, files, top, detail, *topHash);
        SkipIndex::Kind kind;
        kind.keyWidth = spec.keyWidth;
        kind.comparison = spec.lookup;
        if (key && load(fileOf(files, number), *key, kind, near))
            loaded.emplace_back(number, std::move(kind));
        else
            missing.push_back(number);
    }

    std::shared_ptr<SkipIndex> index;
    if (!missing.empty()) {
        index =
            std::const_pointer_cast<SkipIndex>(SkipIndex::build(profile, files, missing, spacing_, stopped));
        if (!index)
            return nullptr;
        done.built = missing;
        // Only an index built from the files as they were when the key was taken is kept;
        // a KeyKind whose pass found nothing to remember (a file that could not be read) is
        // built again next time.
        const bool same =
            index->detail_ == detail && files.detail->identity() == detail && files.top->identity() == top;
        for (int number : missing) {
            const SkipIndex::Kind &kind = index->kinds_[static_cast<std::size_t>(number - 1)];
            const std::optional<Key> &key = keys[static_cast<std::size_t>(number - 1)];
            if (key && same && !kind.sections.empty() && store(fileOf(files, number), *key, kind))
                done.written.push_back(number);
        }
    } else {
        index = std::make_shared<SkipIndex>();
        index->spacing_ = spacing_;
        index->kinds_.resize(profile.keyKinds.size());
    }
    // The index describes the files as they were at the start: if they changed since, it is
    // not used.
    index->detail_ = detail;
    for (auto &[number, kind] : loaded) {
        index->kinds_[static_cast<std::size_t>(number - 1)] = std::move(kind);
        done.loaded.push_back(number);
    }
    if (report)
        *report = std::move(done);
    return index;
}

}  // namespace regdisc
