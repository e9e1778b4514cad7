// A skip index kept between runs: each KeyKind's remembered entries in a file of the user's
// cache folder, so that the first lookup of a run starts near its key instead of walking
// its section or building the index first.
//
// A cache file is good only for the files it was built from. Its name comes from the index
// files' device and number and the index's spacing; inside, it holds what it was built from: both index
// files' identity (device, number, size, modification and change time in nanoseconds), a checksum of the
// TopIndexFile's records its sections come from (the KeyKind's top record and blocks), the data set, the
// KeyKind's layout and comparison (and the collator's version for names) and the format's version. What is
// read of it is checked before it is trusted: its header and the header's checksum, every one of those
// against the files as they are now, its sizes against its own size, and each section read against its own
// checksum (of its numbers, its points and their keys). Anything that differs and it is not used: the index
// is built from the files again and written anew (under a temporary name, renamed into place). A cache folder
// that cannot be written only means that the next run builds again.
#pragma once

#include "engine/skip_index.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace regdisc {

class SkipIndexCache {
public:
    // A register of fewer DetailEntries is walked quickly enough: nothing is kept for it.
    static constexpr std::int64_t kFromEntries = 100000;

    // Cache files in `folder` for the data set `dataSet` (its extension: psm, pla, …), of
    // skip indexes that remember every `spacing`-th entry.
    SkipIndexCache(std::filesystem::path folder, std::string dataSet, std::int64_t fromEntries = kFromEntries,
                   int spacing = SkipIndex::kDefaultSpacing);

    // Whether the files hold enough entries to be kept.
    bool keeps(const DataSetFiles &files) const;

    // What a call did, by KeyKind number.
    struct Report {
        std::vector<int> loaded;  // read from a cache file that describes the files
        std::vector<int> built;  // built from the files
        std::vector<int> written;  // built and written to the cache folder
    };

    // The skip index of the chains of `keyKinds` (all when empty): each KeyKind's from its
    // cache file where the file describes `files`, built from `files` otherwise (and written
    // to the cache where the files keep it). Throws nothing that SkipIndex::build does not;
    // a build asked to stop gives nothing. For one lookup of `near` (a one-shot query), only
    // the few sections of a cache file whose keys lie nearest below it are read: the lookup
    // walks as with the whole index, lookups of other keys as without one.
    std::shared_ptr<const SkipIndex> skipIndex(const LookupProfile &profile, DataSetFiles files,
                                               const std::vector<int> &keyKinds = {},
                                               const std::function<bool()> &stopped = {},
                                               Report *report = nullptr,
                                               std::optional<TextView> near = std::nullopt) const;

    // The cache file that keeps KeyKind `kind` of these files.
    std::filesystem::path fileOf(const DataSetFiles &files, int kind) const;

private:
    struct Key;
    Key keyOf(const LookupProfile &profile, const KeyKindSpec &kind, const DataSetFiles &files,
              const SourceIdentity &top, const SourceIdentity &detail, std::uint64_t topHash) const;
    bool load(const std::filesystem::path &path, const Key &key, SkipIndex::Kind &kind,
              std::optional<TextView> near) const;
    bool store(const std::filesystem::path &path, const Key &key, const SkipIndex::Kind &kind) const;

    std::filesystem::path folder_;
    std::string dataSet_;
    std::int64_t fromEntries_;
    int spacing_;
};

}  // namespace regdisc
