#include "engine/skip_index_cache.h"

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
constexpr std::uint64_t kFormatVersion = 1;
// A byte-order mark: a file written on a machine of the other byte order is not read.
constexpr std::uint64_t kByteOrder = 0x0102030405060708ULL;
// The most a cache file may hold: a register of ten million entries keeps some 30 MB per
// KeyKind.
constexpr std::size_t kMostBytes = std::size_t{1} << 31;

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
    std::uint64_t topHash = 0;  // of the TopIndexFile's whole content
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
    // file, which is then built again over the stale one.
    const SourceIdentity top = files.top->identity(), detail = files.detail->identity();
    const std::uint64_t place[] = {top.device, top.number, detail.device, detail.number};
    char name[64];
    std::snprintf(
        name, sizeof name, "-%d-%016llx.skip", kind,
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

// The header: the key, the arrays' sizes, the content's checksum and the header's own.
struct FileHeader {
    std::uint64_t sections = 0, points = 0, keyChars = 0;
    std::uint64_t contentHash = 0;
};

constexpr std::size_t kSectionBytes = 16;

// The checksum of the TopIndexFile's whole records; nothing when it cannot be read.
std::optional<std::uint64_t> topHashOf(RecordSource &top)
{
    try {
        RecordReads reads(top);
        const std::int64_t count = top.recordCount();
        ContentHash hash;
        // In runs, so that the copy of each is small.
        constexpr std::int64_t kRun = 256;
        for (std::int64_t first = 1; first <= count; first += kRun)
            hash.add(reads.records(first, std::min(kRun, count - first + 1)));
        reads.confirm();
        return hash.value();
    } catch (const RecordReadError &) {
        return std::nullopt;
    }
}

}  // namespace

bool SkipIndexCache::load(const std::filesystem::path &path, const Key &key, SkipIndex::Kind &kind) const
{
    static_assert(std::is_trivially_copyable_v<Key> && sizeof(Key) == 160,
                  "a key without padding: its bytes are written and compared as they are");
    const std::optional<CacheFileContent> file = readCacheFile(path, kMostBytes);
    if (!file)
        return false;
    const std::string_view bytes = file->view();
    constexpr std::size_t headerBytes = sizeof(Key) + sizeof(FileHeader) + sizeof(std::uint64_t);
    if (bytes.size() < headerBytes)
        return false;
    Key stored;
    FileHeader header;
    std::uint64_t headerHash = 0;
    std::memcpy(&stored, bytes.data(), sizeof stored);
    std::memcpy(&header, bytes.data() + sizeof stored, sizeof header);
    std::memcpy(&headerHash, bytes.data() + sizeof stored + sizeof header, sizeof headerHash);
    if (stored.magic != kMagic || stored.version != kFormatVersion || stored.byteOrder != kByteOrder ||
        headerHash != contentHash(bytes.substr(0, sizeof stored + sizeof header)) || !(stored == key))
        return false;
    // The arrays' sizes against the file's, each bounded first so that no product overflows.
    const std::size_t rest = bytes.size() - headerBytes;
    if (header.sections > rest / kSectionBytes || header.points > rest / sizeof(SkipIndex::Point) ||
        header.keyChars > rest / sizeof(char16_t) ||
        header.sections * kSectionBytes + header.points * sizeof(SkipIndex::Point) +
                header.keyChars * sizeof(char16_t) !=
            rest ||
        header.keyChars != header.points * static_cast<std::uint64_t>(kind.keyWidth) ||
        header.points > std::numeric_limits<std::uint32_t>::max())
        return false;
    const std::string_view content = bytes.substr(headerBytes);
    if (contentHash(content) != header.contentHash)
        return false;

    std::vector<SkipIndex::Section> sections(static_cast<std::size_t>(header.sections));
    const char *p = content.data();
    for (SkipIndex::Section &s : sections) {
        std::memcpy(&s.start, p, sizeof s.start);
        std::memcpy(&s.first, p + 8, sizeof s.first);
        std::memcpy(&s.count, p + 12, sizeof s.count);
        p += kSectionBytes;
    }
    // Sections by their first entry, each with points of its own inside the arrays.
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const SkipIndex::Section &s = sections[i];
        if (s.count == 0 || std::uint64_t{s.first} + s.count > header.points ||
            (i > 0 && sections[i - 1].start >= s.start))
            return false;
    }
    kind.sections = std::move(sections);
    const auto points = static_cast<std::size_t>(header.points);
    kind.points.resize(points);
    std::memcpy(kind.points.data(), p, points * sizeof(SkipIndex::Point));
    p += points * sizeof(SkipIndex::Point);
    kind.keys.resize(static_cast<std::size_t>(header.keyChars));
    std::memcpy(kind.keys.data(), p, kind.keys.size() * sizeof(char16_t));
    kind.built = true;
    return true;
}

bool SkipIndexCache::store(const std::filesystem::path &path, const Key &key,
                           const SkipIndex::Kind &kind) const
{
    FileHeader header;
    header.sections = kind.sections.size();
    header.points = kind.points.size();
    header.keyChars = kind.keys.size();
    std::string sections(kind.sections.size() * kSectionBytes, '\0');
    for (std::size_t i = 0; i < kind.sections.size(); ++i) {
        const SkipIndex::Section &s = kind.sections[i];
        std::memcpy(sections.data() + i * kSectionBytes, &s.start, sizeof s.start);
        std::memcpy(sections.data() + i * kSectionBytes + 8, &s.first, sizeof s.first);
        std::memcpy(sections.data() + i * kSectionBytes + 12, &s.count, sizeof s.count);
    }
    const std::string_view points(reinterpret_cast<const char *>(kind.points.data()),
                                  kind.points.size() * sizeof(SkipIndex::Point));
    const std::string_view keys(reinterpret_cast<const char *>(kind.keys.data()),
                                kind.keys.size() * sizeof(char16_t));
    ContentHash content;
    content.add(sections);
    content.add(points);
    content.add(keys);
    header.contentHash = content.value();
    std::string head(sizeof key + sizeof header, '\0');
    std::memcpy(head.data(), &key, sizeof key);
    std::memcpy(head.data() + sizeof key, &header, sizeof header);
    const std::uint64_t headerHash = contentHash(head);
    head.append(reinterpret_cast<const char *>(&headerHash), sizeof headerHash);
    return writeCacheFile(path.parent_path(), path.filename().string(), {head, sections, points, keys});
}

std::shared_ptr<const SkipIndex> SkipIndexCache::skipIndex(const LookupProfile &profile, DataSetFiles files,
                                                           const std::vector<int> &keyKinds,
                                                           const std::function<bool()> &stopped,
                                                           Report *report) const
{
    Report done;
    std::vector<int> wanted;
    for (const KeyKindSpec &kind : profile.keyKinds)
        if (keyKinds.empty() || std::find(keyKinds.begin(), keyKinds.end(), kind.number) != keyKinds.end())
            wanted.push_back(kind.number);
    // The files as they are before anything is read: what is loaded must describe them, and
    // what is built is written only if they are the same once it is built.
    const SourceIdentity top = files.top->identity(), detail = files.detail->identity();
    std::uint64_t topHash = 0;
    bool keyed = false;  // the files are kept, and their key could be taken
    if (keeps(files))
        if (const std::optional<std::uint64_t> hash = topHashOf(*files.top)) {
            topHash = *hash;
            keyed = true;
        }

    std::vector<std::pair<int, SkipIndex::Kind>> loaded;
    std::vector<int> missing;
    for (int number : wanted) {
        SkipIndex::Kind kind;
        kind.keyWidth = profile.keyKind(number).keyWidth;
        kind.comparison = profile.keyKind(number).lookup;
        if (keyed && load(fileOf(files, number),
                          keyOf(profile, profile.keyKind(number), files, top, detail, topHash), kind))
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
            if (keyed && same && !kind.sections.empty() &&
                store(fileOf(files, number),
                      keyOf(profile, profile.keyKind(number), files, top, detail, topHash), kind))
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
