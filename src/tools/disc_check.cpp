#include "tools/disc_check.h"

#include "datasets/catalogue.h"
#include "engine/chain_links.h"
#include "engine/chain_rules.h"
#include "engine/display_rules.h"
#include "engine/field_values.h"
#include "engine/index_layout.h"
#include "engine/index_walk.h"
#include "engine/record_layout.h"
#include "engine/record_text.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/record_file.h"
#include "tools/defect_tally.h"
#include "tools/record_scan.h"

#include <atomic>

#include <algorithm>
#include <system_error>
#include <unordered_set>

namespace regdisc {

namespace fs = std::filesystem;

namespace {

const std::vector<DefectInfo> kDefects{
    {DefectClass::FileLength, "file-length", u"檔案長度不是整數筆", CheckedFile::Data},
    {DefectClass::TopOrder, "top-order", u"上層索引未遞增", CheckedFile::TopIndex},
    {DefectClass::TopMarker, "top-marker", u"上層索引空項錯置", CheckedFile::TopIndex},
    {DefectClass::TopPointer, "top-pointer", u"上層索引指向檔外", CheckedFile::TopIndex},
    {DefectClass::BlockOrder, "block-order", u"區塊索引未遞增", CheckedFile::TopIndex},
    {DefectClass::BlockPointer, "block-pointer", u"區塊索引指向檔外", CheckedFile::TopIndex},
    {DefectClass::BlockStart, "block-start", u"區塊索引起點錯誤", CheckedFile::TopIndex},
    {DefectClass::ChainOrder, "chain-order", u"鏈結未依序", CheckedFile::DetailIndex},
    {DefectClass::ChainEnd, "chain-end", u"鏈結未以結束碼結束", CheckedFile::DetailIndex},
    {DefectClass::ChainLoop, "chain-loop", u"鏈結循環", CheckedFile::DetailIndex},
    {DefectClass::ChainCoverage, "chain-coverage", u"明細索引不在鏈結上", CheckedFile::DetailIndex},
    {DefectClass::RecordPointer, "record-pointer", u"明細索引指向檔外", CheckedFile::DetailIndex},
    {DefectClass::KeyMismatch, "key-mismatch", u"索引鍵與資料不符", CheckedFile::DetailIndex},
    {DefectClass::UnindexedRecord, "unindexed-record", u"資料未建索引", CheckedFile::Data},
    {DefectClass::Undecodable, "undecodable", u"無法解碼的字元", CheckedFile::Data},
    {DefectClass::RecordLayout, "record-layout", u"記錄欄位錯位", CheckedFile::Data},
    {DefectClass::MalformedQuantity, "quantity-format", u"數量欄位不是整數", CheckedFile::Data},
    {DefectClass::BeyondIndex, "beyond-index", u"筆數超過索引所能指向", CheckedFile::Data},
    {DefectClass::KeyControl, "key-control", u"索引鍵含控制字元", CheckedFile::DetailIndex},
    {DefectClass::BirthEra, "birth-era", u"出生日期紀元註記不符", CheckedFile::Data},
};

// The defect a chain's damage is in the check.
DefectClass chainDefect(ChainDamage damage)
{
    switch (damage) {
    case ChainDamage::LeavesFile:
        return DefectClass::ChainEnd;
    case ChainDamage::Loops:
        return DefectClass::ChainLoop;
    case ChainDamage::KeysGoDown:
        return DefectClass::ChainOrder;
    default:  // the check's walk meets no other
        return DefectClass::ChainOrder;
    }
}

bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

// A file of the register while it is checked: its records as its size counts them, but
// never more than the index's pointers can name.
struct CheckedRecords {
    RecordFile file;
    std::int64_t count = 0;
};

class RegisterChecker {
public:
    RegisterChecker(const Disc &disc, const DataSetSpec &spec, Progress &progress)
        : disc_(disc), spec_(spec), profile_(spec.lookupProfile()), progress_(progress)
    {
    }

    RegisterCheck run()
    {
        result_.spec = &spec_;
        result_.state = disc_.presence(spec_);
        if (result_.state == RegisterState::Absent)
            return result_;
        progress_.begin(fromAscii(spec_.ext) + u" 索引", 0);
        const std::int64_t pointers = largestPointer(spec_.pointerWidth);
        // Every file is opened whatever the others hold: an empty TopIndexFile beside
        // DetailEntries and records is a damaged register, not an empty one.
        if (!openFile(top_, disc_.topIndexPath(spec_), spec_.top.length, CheckedFile::TopIndex, pointers) ||
            !openFile(detail_, disc_.detailIndexPath(spec_), spec_.detail.length, CheckedFile::DetailIndex,
                      pointers - 1) ||  // ChainEnd is no DetailEntry
            !openFile(data_, disc_.dataFilePath(spec_), spec_.data.length, CheckedFile::Data, pointers))
            return result_;
        if (top_.file.sizeBytes() == 0 && detail_.file.sizeBytes() == 0 && data_.file.sizeBytes() == 0) {
            result_.state = RegisterState::NoData;
            return result_;
        }
        // One DetailEntry per DataFile record: entries past the records are counted, not
        // read, so that an index that claims more (a sparse file of gigabytes) costs what the
        // register does.
        detailEntries_ = detail_.count;
        if (detail_.count > data_.count) {
            const std::int64_t surplus = detail_.file.recordCount() - data_.count;
            defects_.addCount(DefectClass::BeyondIndex, CheckedFile::DetailIndex, detail_.count - data_.count,
                              data_.count + 1,
                              u"第 " + formatCount(data_.count + 1) + u" 筆起的 " + formatCount(surplus) +
                                  u" 筆多於資料檔的 " + formatCount(data_.count) + u" 筆，未檢查");
            detail_.count = data_.count;
        }
        result_.entries = detail_.count;
        result_.records = data_.count;
        try {
            for (const KeyKindSpec &kind : spec_.keyKinds)
                checkKind(kind);
            checkEntries();
            checkData();
        } catch (const RecordReadError &) {
            result_.state = RegisterState::Unreadable;
            result_.message = u"讀取時檔案變短或發生讀取錯誤";
            return result_;
        }
        result_.defects = defects_.list();
        return result_;
    }

private:
    bool openFile(CheckedRecords &records, const fs::path &path, int length, CheckedFile which,
                  std::int64_t addressable)
    {
        if (!records.file.open(path, length)) {
            result_.state = RegisterState::Unreadable;
            result_.message = u"無法讀取 " + fromUtf8(path.string());
            return false;
        }
        const std::uint64_t size = records.file.sizeBytes();
        const auto whole = records.file.recordCount();
        if (const std::uint64_t over = size % static_cast<std::uint64_t>(length); over > 0)
            defects_.addCount(DefectClass::FileLength, which, 1, whole + 1,
                              u"最後 " + formatCount(static_cast<std::int64_t>(over)) +
                                  u" 位元組不足一筆（每筆 " + formatCount(length) + u" 位元組）");
        records.count = std::min(whole, addressable);
        if (whole > addressable)
            defects_.addCount(DefectClass::BeyondIndex, which, whole - addressable, addressable + 1,
                              u"第 " + formatCount(addressable + 1) + u" 筆起的 " +
                                  formatCount(whole - addressable) + u" 筆無法由索引指向，未檢查");
        return true;
    }

    Text topRecord(RecordReads &reads, std::int64_t n, const IndexRecordLayout &layout)
    {
        return recordText(reads.record(n), layout.characters);
    }

    // The used entries of a top record or block.
    struct Entry {
        Text key;
        std::int64_t number;
    };

    // A BlockEntry in key order, as the scans see them: its key, the DetailEntry it names
    // and the block it stands in.
    struct Start {
        Text key;
        std::int64_t entry;
        std::int64_t block;
    };
    // Where the chain walk reached a BlockEntry's DetailEntry.
    struct Reached {
        bool reached = false;
        std::int64_t position = 0;  // in the chain, from 0
        Text before;  // the key of the entry before it
    };

    // One KeyKind: its top record and blocks, its chain, then each BlockEntry's start.
    void checkKind(const KeyKindSpec &kind)
    {
        if (kind.number > top_.count) {
            defects_.add(DefectClass::TopMarker, kind.number, &kind);
            coverage(kind, RecordBits(detail_.count));
            return;
        }
        const std::vector<Start> starts = scanTopAndBlocks(kind);
        RecordBits visited(detail_.count);
        const std::vector<Reached> reached = walkChain(kind, starts, visited);
        coverage(kind, visited);
        checkStarts(kind, starts, reached);
    }

    // The top record and its blocks: used entries first and ascending, pointers inside the
    // file; the BlockEntries in key order.
    std::vector<Start> scanTopAndBlocks(const KeyKindSpec &kind)
    {
        const IndexRecordLayout layout(profile_, kind);
        RecordReads top(top_.file);
        std::vector<Start> starts;
        const Text topText = topRecord(top, kind.number, layout);
        // A used entry past the ones a top scan can take names a block no lookup reaches: a
        // defect, and its block is still checked.
        const int reachable = reachableTopEntries(layout, topText);
        Text previousTop;
        bool anyTop = false;
        for (int e = 0; e < kEntriesPerIndexRecord; ++e) {
            if (layout.unused(topText, e))
                continue;
            const Text key(layout.key(topText, e));
            if (e > reachable)
                defects_.add(DefectClass::TopMarker, kind.number, &kind);
            if (anyTop && inputGreater(kind.lookup, previousTop, key))
                defects_.add(DefectClass::TopOrder, kind.number, &kind);
            previousTop = key;
            anyTop = true;
            const std::int64_t block = layout.pointer(topText, e);
            if (block <= static_cast<std::int64_t>(spec_.keyKinds.size()) || block > top_.count) {
                defects_.add(DefectClass::TopPointer, kind.number, &kind);
                continue;
            }
            const Text blockText = topRecord(top, block, layout);
            Text previous;
            bool anyBlock = false;
            for (int b = 0; b < kEntriesPerIndexRecord; ++b) {
                if (layout.unused(blockText, b))
                    continue;
                const Text blockKey(layout.key(blockText, b));
                if ((anyBlock && inputGreater(kind.lookup, previous, blockKey)) ||
                    inputGreater(kind.lookup, blockKey, key))
                    defects_.add(DefectClass::BlockOrder, block, &kind);
                previous = blockKey;
                anyBlock = true;
                const std::int64_t entry = layout.pointer(blockText, b);
                if (entry < 1 || entry > detailEntries_) {
                    defects_.add(DefectClass::BlockPointer, block, &kind);
                    continue;
                }
                starts.push_back({blockKey, entry, block});
            }
        }
        top.confirm();
        return starts;
    }

    // The chain of `kind` over the DetailEntries of the records, from one pass over them in
    // order into memory; empty when there is no memory for it (the walk then reads the file).
    ChainLinks linkKind(const KeyKindSpec &kind)
    {
        ChainLinks links;
        const LinkOutcome outcome = linkChain(profile_, kind, detail_.file, detail_.count, links,
                                              [this] { return progress_.cancelled(); });
        if (outcome == LinkOutcome::Stopped)
            throw WorkCancelled();
        if (outcome == LinkOutcome::Failed)
            links = ChainLinks();  // a read that failed fails again on the walk
        return links;
    }

    // Where the walk stands: an entry's key and next-pointer, from the links or, past them, from
    // the entry read.
    struct ChainStep {
        std::int64_t n = 0;
        TextView key;
        std::int64_t next = 0;
    };
    ChainStep chainStep(const KeyKindSpec &kind, const ChainLinks &links, std::int64_t n, RecordReads &detail,
                        Text &entry)
    {
        if (links.holds(n))
            return {n, links.key(n), links.nextOf(n)};
        recordText(detail.record(n), spec_.detailN, entry);
        const DetailEntryLayout entries(profile_);
        return {n, entries.key(entry, kind), entries.next(entry, kind)};
    }

    // Whether the walk may go on to `current`: an entry of the file not visited before. An entry
    // past the records (counted as such) is still followed, so that the entries after it on the
    // chain are reached; a few of them at most are kept in memory, whatever size the index file
    // claims.
    bool enter(const KeyKindSpec &kind, std::int64_t current, std::int64_t previous, RecordBits &visited,
               std::unordered_set<std::int64_t> &beyond)
    {
        if (current < 1 || current > detailEntries_) {
            defects_.add(chainDefect(ChainDamage::LeavesFile), previous, &kind);
            return false;
        }
        const bool again =
            current <= detail_.count ? visited.test(current - 1) : !beyond.insert(current).second;
        if (again) {
            defects_.add(chainDefect(ChainDamage::Loops), previous, &kind);
            return false;
        }
        if (current <= detail_.count)
            visited.set(current - 1);
        return current <= detail_.count || beyond.size() <= kFollowedBeyond;
    }

    // The chain from the entry the first BlockEntry names, along its links: each entry visited
    // once (a bit each), its key against the one before. Where a BlockEntry's entry is reached,
    // the entry before it is noted for the check of its start.
    std::vector<Reached> walkChain(const KeyKindSpec &kind, const std::vector<Start> &starts,
                                   RecordBits &visited)
    {
        std::vector<Reached> reached(starts.size());
        progress_.begin(fromAscii(spec_.ext) + u" " + Text(kind.caption), detail_.count);
        if (starts.empty())
            return reached;
        // The BlockEntries by the entry they name, and a bit for each entry one names.
        std::vector<std::pair<std::int64_t, size_t>> startAt;
        RecordBits isStart(detail_.count);
        for (size_t j = 0; j < starts.size(); ++j) {
            startAt.emplace_back(starts[j].entry, j);
            if (starts[j].entry <= detail_.count)
                isStart.set(starts[j].entry - 1);
        }
        std::sort(startAt.begin(), startAt.end());
        const ChainLinks links = linkKind(kind);
        RecordReads detail(detail_.file);
        std::unordered_set<std::int64_t> beyond;
        Text entries[2];
        ChainStep held;  // the entry before, n 0 at the chain's first
        std::int64_t current = starts.front().entry;
        for (std::int64_t position = 0; current != profile_.chainEnd(); ++position) {
            if (!enter(kind, current, held.n, visited, beyond))
                break;
            const ChainStep step = chainStep(kind, links, current, detail, entries[position % 2]);
            const bool down = held.n && links.holds(held.n) && links.holds(current)
                                  ? links.goesDown(held.n)
                                  : held.n && keyGoesDown(kind.lookup, held.key, step.key);
            if (down)
                defects_.add(chainDefect(ChainDamage::KeysGoDown), current, &kind);
            if (current > detail_.count || isStart.test(current - 1))
                for (auto it =
                         std::lower_bound(startAt.begin(), startAt.end(), std::pair(current, size_t{0}));
                     it != startAt.end() && it->first == current; ++it)
                    reached[it->second] = {true, position, held.n ? Text(held.key) : Text()};
            held = step;
            current = step.next;
            if ((position & 0xFFFF) == 0)
                stepOrStop(progress_, position);
        }
        detail.confirm();
        return reached;
    }

    // Every BlockEntry names the entry at which the walk for its inputs must start: no
    // entry before it may hold a key its inputs would have found.
    void checkStarts(const KeyKindSpec &kind, const std::vector<Start> &starts,
                     const std::vector<Reached> &reached)
    {
        for (size_t j = 0; j < starts.size(); ++j) {
            const Reached &r = reached[j];
            bool sound = r.reached;
            if (sound && j == 0)
                sound = r.position == 0;
            else if (sound && r.position > 0)
                sound = !inputGreater(kind.lookup, r.before, starts[j - 1].key);
            if (!sound)
                defects_.add(DefectClass::BlockStart, starts[j].block, &kind);
        }
    }

    void coverage(const KeyKindSpec &kind, const RecordBits &visited)
    {
        for (std::int64_t e = 1; e <= detail_.count; ++e)
            if (!visited.test(e - 1))
                defects_.add(DefectClass::ChainCoverage, e, &kind);
    }

    // A key holding a control character, which no clerk can type: the first such key is
    // named, its KeyKind and its text.
    void checkKeyCharacters(const DetailEntryLayout &entries, TextView entry, std::int64_t e)
    {
        for (const KeyKindSpec &kind : spec_.keyKinds) {
            const TextView key = trimEnd(entries.key(entry, kind), isHalfWidthBlank);
            if (std::none_of(key.begin(), key.end(), isControl))
                continue;
            defects_.add(DefectClass::KeyControl, e);
            defects_.describe(DefectClass::KeyControl, u"第 " + formatCount(e) + u" 筆 " +
                                                           Text(kind.caption) + u"「" + Text(key) + u"」");
            return;
        }
    }

    // Every DetailEntry in file order: its keys' characters and the record it names. The
    // record's fields are compared with its keys when the DataFile is read in order.
    void checkEntries()
    {
        named_ = RecordBits(data_.count);
        firstNamer_.assign(static_cast<size_t>(data_.count + 1), 0);
        otherNamers_.clear();
        const DetailEntryLayout entries(profile_);
        RecordReads detail(detail_.file);
        Text entry;
        progress_.begin(fromAscii(spec_.ext) + u" 明細索引", detail_.count);
        for (std::int64_t e = 1; e <= detail_.count; ++e) {
            recordText(detail.record(e), spec_.detailN, entry);
            checkKeyCharacters(entries, entry, e);
            const std::int64_t recordNo = entries.recordNo(entry);
            if (recordNo < 1 || recordNo > data_.count) {
                defects_.add(DefectClass::RecordPointer, e);
                continue;
            }
            named_.set(recordNo - 1);
            std::int32_t &first = firstNamer_[static_cast<size_t>(recordNo)];
            if (first == 0)
                first = static_cast<std::int32_t>(e);
            else
                otherNamers_.emplace_back(recordNo, e);
            if ((e & 0xFFFF) == 0)
                stepOrStop(progress_, e);
        }
        detail.confirm();
        std::sort(otherNamers_.begin(), otherNamers_.end());
    }

    // The keys of the DetailEntries that name DataFile record `recordNo` against its fields.
    void checkKeys(std::int64_t recordNo, TextView record, RecordReads &detail, Text &entry,
                   DefectTally &found)
    {
        const DetailEntryLayout entries(profile_);
        const auto compare = [&](std::int64_t e) {
            recordText(detail.record(e), spec_.detailN, entry);
            for (const KeyKindSpec &kind : spec_.keyKinds) {
                Text value = field(record, kind.sourcePos, kind.keyWidth);
                value.resize(static_cast<size_t>(kind.keyWidth), u' ');
                Text key(entries.key(entry, kind));
                key.resize(static_cast<size_t>(kind.keyWidth), u' ');
                if (value != key)
                    found.add(DefectClass::KeyMismatch, e, &kind);
            }
        };
        if (const std::int32_t first = firstNamer_[static_cast<size_t>(recordNo)]; first != 0)
            compare(first);
        for (auto it = std::lower_bound(otherNamers_.begin(), otherNamers_.end(),
                                        std::pair(recordNo, std::int64_t{0}));
             it != otherNamers_.end() && it->first == recordNo; ++it)
            compare(it->second);
    }

    // A birth date's era flag is blank (the Republic's era) or "1" (before it), nothing else;
    // the first other flag is named.
    void checkEraFlags(const std::vector<const FieldSpec *> &birthDates, TextView record,
                       std::int64_t recordNo, DefectTally &found)
    {
        for (const FieldSpec *f : birthDates) {
            const TextView flag = fieldView(record, f->pos, 1);
            if (flag.empty() || flag == u" " || flag == u"1")
                continue;
            found.add(DefectClass::BirthEra, recordNo);
            found.describe(DefectClass::BirthEra, u"第 " + formatCount(recordNo) + u" 筆的紀元註記是「" +
                                                      Text(flag) + u"」（只有空白或 1）");
            return;
        }
    }

    // What the DataFile pass checks of each record.
    struct RecordChecks {
        explicit RecordChecks(const DataSetSpec &spec) : shape(spec.fields, spec.dataN)
        {
            for (const FieldSpec &f : spec.fields) {
                if (isQuantity(f))
                    quantities.push_back(&f);
                if (f.rule == Rule::BirthDate)
                    birthDates.push_back(&f);
            }
        }
        RecordShape shape;
        std::vector<const FieldSpec *> quantities, birthDates;
    };

    // Records the index names, records that hold their fields as laid out, quantities that
    // are whole numbers, text that decodes, keys that are the fields: records first .. last,
    // read in order. The first range steps the progress and stops all when the clerk cancels.
    void checkRecords(const RecordChecks &checks, std::int64_t first, std::int64_t last, DefectTally &found,
                      bool asks, std::atomic<bool> &quit)
    {
        RecordReads data(data_.file), detail(detail_.file);
        Text record, entry;
        const auto length = static_cast<size_t>(spec_.data.length);
        for (std::int64_t run = first; run <= last && !quit; run += kDataRun) {
            const std::int64_t count = std::min(kDataRun, last - run + 1);
            const std::string_view bytes = data.records(run, count);
            for (std::int64_t i = 0; i < count; ++i) {
                const std::int64_t recordNo = run + i;
                const std::string_view view = bytes.substr(static_cast<size_t>(i) * length, length);
                recordText(view, spec_.dataN, record);
                if (record.find(u'\uFFFD') != Text::npos)
                    found.add(DefectClass::Undecodable, recordNo);
                if (!checks.shape.follows(view))
                    found.add(DefectClass::RecordLayout, recordNo);
                for (const FieldSpec *f : checks.quantities)
                    if (!quantityOf(*f, record, disc_.info().decimalFlag).wellFormed) {
                        found.add(DefectClass::MalformedQuantity, recordNo);
                        break;
                    }
                checkEraFlags(checks.birthDates, record, recordNo, found);
                if (!named_.test(recordNo - 1))
                    found.add(DefectClass::UnindexedRecord, recordNo);
                checkKeys(recordNo, record, detail, entry, found);
            }
            if (asks) {
                progress_.step(run + count - 1);
                quit = quit || progress_.cancelled();
            }
        }
        data.confirm();
        detail.confirm();
    }

    // The DataFile read once from start to end, its ranges shared out among a thread a core.
    void checkData()
    {
        const RecordChecks checks(spec_);
        progress_.begin(fromAscii(spec_.ext) + u" 資料", data_.count);
        const unsigned helpers = data_.file.lends() && data_.count >= 4 * kDataRun ? passHelpers() : 0;
        std::vector<DefectTally> found(helpers + 1);
        std::atomic<bool> quit{false};
        shareOut(helpers, [&](unsigned part, unsigned parts) {
            const std::int64_t first = 1 + data_.count * part / parts,
                               last = data_.count * (part + 1) / parts;
            try {
                checkRecords(checks, first, last, found[part], part == 0, quit);
            } catch (...) {
                quit = true;
                throw;
            }
        });
        if (quit)
            throw WorkCancelled();
        // The ranges in order: the first words given of a class are the first range's.
        for (const DefectTally &part : found)
            defects_.merge(part);
    }

    const Disc &disc_;
    const DataSetSpec &spec_;
    LookupProfile profile_;
    Progress &progress_;
    RegisterCheck result_;
    DefectTally defects_;
    CheckedRecords top_, detail_, data_;
    static constexpr size_t kFollowedBeyond = 1 << 16;
    static constexpr std::int64_t kDataRun =
        1024;  // DataFile records read at once  // entries past the records a walk follows
    std::int64_t detailEntries_ = 0;  // DetailEntries the index can name, past the records too
    RecordBits named_{0};  // the records some DetailEntry names
    std::vector<std::int32_t> firstNamer_;  // by record number: the first DetailEntry naming it, or 0
    std::vector<std::pair<std::int64_t, std::int64_t>> otherNamers_;  // (record, entry): the further ones
};

}  // namespace

const DefectInfo &defectInfo(DefectClass defect)
{
    for (const DefectInfo &d : kDefects)
        if (d.defect == defect)
            return d;
    return kDefects.front();
}

int DiscCheck::exitStatus() const
{
    if (!opened)
        return 2;
    bool defects = std::any_of(files.begin(), files.end(), [](const FileCheck &f) { return !f.readable; });
    for (const RegisterCheck &r : registers)
        defects = defects || !r.whole();
    return defects ? 1 : 0;
}

RegisterCheck checkRegister(const Disc &disc, const DataSetSpec &spec, Progress &progress)
{
    return RegisterChecker(disc, spec, progress).run();
}

DiscCheck checkDisc(Disc &disc, Progress &progress)
{
    DiscCheck check;
    check.opened = disc.open();
    if (!check.opened) {
        check.error = disc.error();
        return check;
    }
    check.files.push_back({u"security.txt", true});
    for (const ListingSpec *listing : allListings())
        check.files.push_back(
            {disc.info().baseName + u"." + fromAscii(listing->ext),
             readBoundedFile(disc.listingPath(*listing), kMaxListingBytes).status == FileContent::Read});
    for (const DataSetSpec *spec : allDataSets())
        check.registers.push_back(checkRegister(disc, *spec, progress));
    return check;
}

}  // namespace regdisc
