/*
 * Counts the holder register per holder in one pass over its DataFile. Each record with sound
 * layout and quantities is reduced to a CountedRecord. Every 64 records, the batch is merged into
 * a HolderTable: records with an ID go to an open-addressing hash keyed by the packed ID, and the
 * rest each become a holder of their own, stored with their account. Shares are summed with
 * saturation. Alongside, the code tallies damaged, malformed, undecodable and by-account records,
 * keeping the first few record numbers of each. After a successful scan, countMissingRecords reads
 * the DetailIndexFile for records named past the DataFile's end. FirstRecords later re-reads a
 * holder's first record to show its name, ID and account.
 */
#include "tools/holder_count.h"

#include "datasets/catalogue.h"
#include "datasets/postal_districts.h"
#include "engine/display_rules.h"
#include "engine/field_values.h"
#include "engine/index_layout.h"
#include "engine/record_layout.h"
#include "engine/record_text.h"
#include "platform/codepage.h"
#include "platform/record_file.h"
#include "tools/record_scan.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <new>
#include <stdexcept>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace regdisc {

namespace {

constexpr size_t kExamples = 5;

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}
bool isUpper(char16_t c)
{
    return c >= u'A' && c <= u'Z';
}

// pos is 1-based. Clamping makes a field past the record's end an empty view, and substr shortens
// a field cut by the end. For example, with a 10-character record, a field at pos 9 of width 5
// yields 2 characters, and one at pos 12 yields none.
TextView fieldView(TextView record, const FieldSpec &f)
{
    const size_t pos = std::min(record.size(), static_cast<size_t>(f.pos - 1));
    return record.substr(pos, static_cast<size_t>(f.width));
}

// What the count takes from one record.
struct CountedRecord {
    std::uint64_t key = 0;  // the packed ID; 0: a holder of its own
    AccountKey account{};
    std::int64_t shares = 0;
    std::int64_t stored = 0;
    // Filled as the record number in the low 24 bits and the nationality index in the high 8 bits.
    std::uint32_t first = 0;  // record number and nationality
    char16_t type = 0;
    std::uint8_t flags = 0;  // the kind
    // Filled as county + 1 in the low 5 bits and the age band from bit 5 up.
    std::uint8_t place = 0;
};
// Records merged into the table per batch, after their home slots have been prefetched.
constexpr size_t kBatch = 64;

// The records the DetailEntries name past the DataFile's last whole record, each once:
// what the disc says the register holds and the DataFile lacks. An entry whose record
// number is no number, or past what an index can name, is the disc check's to report.
void countMissingRecords(const Disc &disc, const DataSetSpec &spec, HolderStats &stats, Progress &progress)
{
    const LookupProfile profile = spec.lookupProfile();
    const DetailEntryLayout layout(profile);
    const std::int64_t addressable = addressableRecords(profile);
    // If the DataFile already fills every number the index can name, no entry can point past it.
    if (stats.records >= addressable)
        return;
    // One bit per record number from records + 1 to addressable, so memory grows with the gap, not
    // with the file.
    std::vector<bool> named(static_cast<size_t>(addressable - stats.records), false);
    Text entry;
    progress.begin(registerName(spec) + u" 明細索引", 0);
    scanRecords(disc.detailIndexPath(spec), spec.detail.length, addressable, progress,
                [&](std::int64_t, std::string_view bytes) {
                    recordText(bytes, spec.detailN, entry);
                    const std::int64_t recordNo = layout.recordNo(entry);
                    // Entries naming records the DataFile holds, or numbers below 1 or past the
                    // index's reach, are not counted here.
                    if (recordNo <= stats.records || recordNo > addressable)
                        return;
                    // For example, with 100 records, an entry naming record 103 sets bit 2; a
                    // second entry naming 103 then finds the bit set and is not counted again.
                    const auto bit = static_cast<size_t>(recordNo - stats.records - 1);
                    if (named[bit])
                        return;
                    named[bit] = true;
                    ++stats.missingRecords;
                });
    // Walking the bits keeps the examples in ascending record order, whatever order the entries
    // came in.
    for (size_t bit = 0; bit < named.size() && stats.firstMissing.size() < kExamples; ++bit)
        if (named[bit])
            stats.firstMissing.push_back(stats.records + 1 + static_cast<std::int64_t>(bit));
}

}  // namespace

// Checks before adding, so no signed overflow happens. On overflow it clamps to the limit and sets
// saturated, which is never cleared here. For example, kMax - 1 plus 5 gives kMax.
std::int64_t addCapped(std::int64_t a, std::int64_t b, bool &saturated)
{
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    if (b > 0 && a > kMax - b) {
        saturated = true;
        return kMax;
    }
    if (b < 0 && a < kMin - b) {
        saturated = true;
        return kMin;
    }
    return a + b;
}

// Only a scale above 1 is checked; a scale of 0 or 1 cannot overflow the product.
std::int64_t timesCapped(std::int64_t a, std::int64_t scale, bool &saturated)
{
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    if (scale > 1 && a > kMax / scale) {
        saturated = true;
        return kMax;
    }
    if (scale > 1 && a < kMin / scale) {
        saturated = true;
        return kMin;
    }
    return a * scale;
}

const FieldSpec &holderField(FieldMeaning meaning)
{
    // Field positions always come from the holder data set's layout, whatever register a caller
    // has at hand.
    return fieldOf(psmDataSet().fields, meaning);
}

// calloc zero-fills the block, so every slot starts with key 0, which HolderTable reads as empty.
HolderSlots::HolderSlots(size_t count)
    : slots_(static_cast<Holder *>(std::calloc(count, sizeof(Holder)))), count_(count)
{
    if (!slots_)
        throw std::bad_alloc();
#ifdef __linux__
    // In large pages where it can, so that scattered look-ups miss the address cache less.
    constexpr std::uintptr_t kPage = 4096;
    // begin is rounded up and end rounded down to 4096-byte pages, so only pages lying wholly
    // inside the block get the advice; its result is ignored.
    const auto begin = (reinterpret_cast<std::uintptr_t>(slots_.get()) + kPage - 1) & ~(kPage - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(slots_.get() + count) & ~(kPage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

AccountKey accountKey(TextView account)
{
    AccountKey key{};
    // Pads with blanks, and truncates an account longer than the key. Accounts differing only past
    // that length, or in trailing blanks, therefore give equal keys.
    for (size_t i = 0; i < key.size(); ++i)
        key[i] = i < account.size() ? account[i] : u' ';
    return key;
}

HolderTable::HolderTable(std::int64_t expectedRecords)
{
    // The estimate is clamped to 12..2^28, given a third more room, and rounded up to a power of
    // two. For example, 1,000,000 becomes 1,333,333 and then 2,097,152 slots; the minimum, 12,
    // gives 16.
    const auto expected = static_cast<size_t>(std::clamp<std::int64_t>(expectedRecords, 12, 1 << 28));
    slots_ = HolderSlots(std::bit_ceil(expected + expected / 3));
}

size_t HolderTable::slotOf(std::uint64_t key, size_t size)
{
    // size must be a power of two: countr_zero gives its log2, and the product's top log2(size)
    // bits pick the slot. For example, 16 slots keep the top 4 bits, giving 0..15.
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ULL) >> (64 - std::countr_zero(size)));
}

// Linear probing until the key or an empty slot is found; key 0 must never be passed, since it
// marks empty slots.
Holder &HolderTable::byId(std::uint64_t key, bool &added)
{
    size_t i = slotOf(key, slots_.size());
    while (slots_[i].key != 0) {
        if (slots_[i].key == key) {
            added = false;
            return slots_[i];
        }
        i = (i + 1) & (slots_.size() - 1);
    }
    added = true;
    // Keeps load at or below three quarters. For example, with 16 slots and 12 keyed, a 13th key
    // gives 52 > 48, so the table grows to 32. The lookup then restarts, because every slot
    // position has changed.
    if (4 * (keyed_ + 1) > 3 * slots_.size()) {
        grow();
        return byId(key, added);
    }
    ++keyed_;
    slots_[i].key = key;
    return slots_[i];
}

Holder *HolderTable::find(std::uint64_t key)
{
    // 0 is the empty marker, so it can never be stored. The probe below always ends, because load
    // stays at or below three quarters and an empty slot always exists.
    if (key == 0)
        return nullptr;
    for (size_t i = slotOf(key, slots_.size()); slots_[i].key != 0; i = (i + 1) & (slots_.size() - 1))
        if (slots_[i].key == key)
            return &slots_[i];
    return nullptr;
}

void HolderTable::prefetch(std::uint64_t key) const
{
#if defined(__GNUC__) || defined(__clang__)
    // Touches only the home slot, so that add() later finds it in cache; a probe past it may still
    // miss.
    __builtin_prefetch(&slots_[slotOf(key, slots_.size())]);
#else
    (void)key;
#endif
}

// Holders without an ID are never merged. Each call makes a new holder, with its account at the
// same index of the parallel vector.
Holder &HolderTable::alone(const AccountKey &account)
{
    alone_.push_back(Holder{});
    aloneAccounts_.push_back(account);
    return alone_.back();
}

std::size_t HolderTable::bytes() const
{
    // Uses capacity rather than size, so memory reserved by the vectors is counted too.
    return slots_.size() * sizeof(Holder) + alone_.capacity() * sizeof(Holder) +
           aloneAccounts_.capacity() * sizeof(AccountKey);
}

void HolderTable::grow()
{
    // Doubles the slot count, keeping it a power of two, and reinserts every key by probing in the
    // new table; keyed_ stays as it is.
    HolderSlots old(slots_.size() * 2);
    std::swap(old, slots_);
    for (const Holder &h : old) {
        if (h.key == 0)
            continue;
        size_t i = slotOf(h.key, slots_.size());
        while (slots_[i].key != 0)
            i = (i + 1) & (slots_.size() - 1);
        slots_[i] = h;
    }
}

// Packs the first 10 characters in base 37: blank and any character other than a digit or A–Z give
// 0, digits 1–10, and A–Z 11–36. 37^10 fits in 64 bits. For example, "A1" packs as (11·37 +
// 2)·37^8. Lowercase letters pack like blanks.
std::uint64_t packId(TextView id)
{
    std::uint64_t key = 0;
    for (size_t i = 0; i < 10; ++i) {
        const char16_t c = i < id.size() ? id[i] : u' ';
        const unsigned v = isDigit(c) ? 1u + (c - u'0') : isUpper(c) ? 11u + (c - u'A') : 0u;
        key = key * 37 + v;
    }
    return key;
}

Text unpackId(std::uint64_t key)
{
    Text id(10, u' ');
    // Reverses packId from the last character back. Trailing blanks are trimmed, so an ID with
    // characters that packed to 0 does not come back as it was.
    for (size_t i = 10; i-- > 0;) {
        const auto v = static_cast<unsigned>(key % 37);
        key /= 37;
        id[i] = v == 0    ? u' '
                : v <= 10 ? static_cast<char16_t>(u'0' + v - 1)
                          : static_cast<char16_t>(u'A' + v - 11);
    }
    return Text(trimEnd(id));
}

RegisterCount countRegister(const Disc &disc, Progress &progress)
{
    const DataSetSpec &spec = psmDataSet();
    RegisterCount count;
    HolderStats &stats = count.stats;
    stats.decimals = quantityDecimals(disc.info().decimalFlag);
    const FieldSpec &accountField = holderField(FieldMeaning::Account);
    const FieldSpec &idField = holderField(FieldMeaning::Id);
    const FieldSpec &sharesField = holderField(FieldMeaning::Shares);
    const FieldSpec &totalField = holderField(FieldMeaning::TotalShares);
    const FieldSpec &birthField = holderField(FieldMeaning::BirthDate);
    const FieldSpec &typeField = holderField(FieldMeaning::HolderType);
    const FieldSpec &postcodeField = holderField(FieldMeaning::Postcode);
    const FieldSpec &nationalityField = holderField(FieldMeaning::Nationality);

    stats.state = disc.presence(spec);
    const std::filesystem::path path = disc.dataFilePath(spec);
    count.dataFile = path;
    std::error_code error;
    // Only a register reported present is checked for a regular DataFile.
    if (stats.state == RegisterState::Present && !std::filesystem::is_regular_file(path, error)) {
        stats.state = RegisterState::Unreadable;
        stats.message = u"無法開啟資料檔 " + fromUtf8(path.string());
    }
    if (stats.state != RegisterState::Present)
        return count;

    // A register with more records than its index can name is damaged; it is refused before
    // it is read.
    const DataFileRecords size = dataFileRecords(spec, path);
    // Sizes the hash table and serves as the progress total.
    const std::int64_t expected = size.records;
    if (!size.refusal.empty()) {
        stats.state = RegisterState::Unreadable;
        stats.message = size.refusal;
        return count;
    }
    const RecordShape shape(spec.fields, spec.dataN);
    const auto example = [](std::vector<std::int64_t> &first, std::int64_t recordNo) {
        if (first.size() < kExamples)
            first.push_back(recordNo);
    };
    // Only the characters up to the last field counted are decoded: the first characters of
    // the record as the screens decode it whole, filled with blanks where it holds fewer.
    int charsRead = 0;
    // charsRead ends at the last character of the furthest field used. For example, a field at pos
    // 120 with width 8 gives 127, capped at dataN.
    for (const FieldSpec *f : {&accountField, &idField, &sharesField, &totalField, &birthField, &typeField,
                               &postcodeField, &nationalityField})
        charsRead = std::max(charsRead, f->pos + f->width - 1);
    // Only this prefix is decoded, and resize pads it with blanks, so fieldView finds every field
    // even in a short decode.
    const auto counted = static_cast<size_t>(std::min(charsRead, spec.dataN));
    Text record;
    const auto undecodable = [](TextView text) {
        return std::find(text.begin(), text.end(), u'\uFFFD') != text.end();
    };
    const std::optional<CalendarDate> dataDate = dataDateOf(disc.info().dataDate);
    stats.dataDateKnown = dataDate.has_value();
    // A nationality code is kept as an index into the codes met; the first 254 codes each
    // have their own, any further one the last.
    count.nations = {Text()};
    const auto nationOf = [&](TextView code) -> unsigned {
        const Text t = Text(trimEnd(code));
        if (t.empty())
            return 0;
        for (size_t i = 1; i < count.nations.size(); ++i)
            if (count.nations[i] == t)
                return static_cast<unsigned>(i);
        if (count.nations.size() < 255) {
            count.nations.push_back(t);
            return static_cast<unsigned>(count.nations.size() - 1);
        }
        return 255;
    };

    // Records are counted in batches: the table's slots of a batch are fetched from memory
    // together, not one record's at a time.
    HolderTable &table = count.table;
    table = HolderTable(expected);
    std::vector<CountedRecord> batch;
    batch.reserve(kBatch);
    // A holder's first record sets its stored total, type, kind and place. Later records only
    // raise flags when their stored total or type differ from the first one's. Every record adds
    // its shares.
    const auto add = [&] {
        for (const CountedRecord &r : batch) {
            bool added = true;
            // alone() always makes a new holder, so added stays true for holders without an ID.
            Holder &holder = r.key != 0 ? table.byId(r.key, added) : table.alone(r.account);
            if (added) {
                holder.first = r.first;
                holder.stored = r.stored;
                holder.type = r.type;
                holder.flags = r.flags;
                holder.place = r.place;
            } else {
                if (holder.stored != r.stored)
                    holder.flags |= Holder::kStoredDiffers;
                if (holder.type != r.type)
                    holder.flags |= Holder::kTypeDiffers;
            }
            holder.shares = addCapped(holder.shares, r.shares, stats.saturated);
        }
        batch.clear();
    };
    progress.begin(registerName(spec), expected);
    const ScanResult scan = scanRecords(
        path, spec.data.length, addressableRecords(spec.lookupProfile()), progress,
        [&](std::int64_t recordNo, std::string_view bytes) {
            // A record whose fields would be read from shifted positions counts nowhere.
            if (!shape.follows(bytes)) {
                ++stats.damagedRecords;
                example(stats.firstDamaged, recordNo);
                return;
            }
            decodeCp950Prefix(bytes, counted, record);
            record.resize(counted, u' ');
            if (undecodable(record))
                ++stats.undecodableRecords;
            const Quantity shares = quantityOfText(fieldView(record, sharesField), Rule::WholeNumber, {});
            const Quantity stored = quantityOfText(fieldView(record, totalField), Rule::WholeNumber, {});
            // Either quantity failing drops the whole record, so a holder's share total never
            // includes a partly read record.
            if (!shares.wellFormed || !stored.wellFormed) {
                ++stats.malformedRecords;
                example(stats.firstMalformed, recordNo);
                return;
            }
            CountedRecord r;
            const TextView id = fieldView(record, idField);
            // Records that do not aggregate by ID are counted by account, and their first few
            // accounts are kept as examples.
            if (aggregatesById(id)) {
                ++stats.recordsById;
                r.key = packId(id);
                // Issued now so that the slot is in cache when this batch is merged.
                table.prefetch(r.key);
            } else {
                ++stats.recordsByAccount;
                r.account = accountKey(fieldView(record, accountField));
                if (stats.firstByAccount.size() < kExamples)
                    stats.firstByAccount.push_back(
                        {recordNo, Text(trimEnd(fieldView(record, accountField)))});
            }
            r.shares = shares.units;
            r.stored = stored.units;
            const TextView type = fieldView(record, typeField);
            r.type = type.empty() ? u' ' : type.front();
            const HolderKind kind = holderKind(id);
            r.flags = static_cast<std::uint8_t>(static_cast<unsigned>(kind) << Holder::kKindShift);
            // Where and who: only a holder's first record is kept, so only those decided.
            const int county = postalCountyOf(fieldView(record, postcodeField));
            int band = kUnknownAge;
            // An age band needs a natural person and a known data date. A birth date is flagged
            // impossible only when no band could be found.
            if (kind == HolderKind::NaturalPerson && dataDate) {
                const TextView birth = fieldView(record, birthField);
                band = ageBandOf(ageAt(birth, *dataDate));
                if (band == kUnknownAge && impossibleBirthDate(birth, *dataDate))
                    r.flags |= Holder::kImpossibleBirth;
            }
            r.place = static_cast<std::uint8_t>((county + 1) | (band << 5));
            const unsigned nation =
                foreignHolderType(r.type) ? nationOf(fieldView(record, nationalityField)) : 0u;
            r.first = static_cast<std::uint32_t>(recordNo) | (nation << 24);
            batch.push_back(r);
            if (batch.size() == kBatch)
                add();
        });
    // Flushes the last, partly filled batch of fewer than 64 records.
    add();
    // Holders already merged stay in the table, but the register reports as Unreadable and the
    // missing-record check is skipped.
    if (!scan.opened) {
        stats.state = RegisterState::Unreadable;
        stats.message = u"無法讀取資料檔 " + fromUtf8(path.string());
        return count;
    }
    stats.records = scan.records;
    stats.trailingBytes = scan.trailingBytes;
    // Must follow the assignment of stats.records, which sets the first record number to look for.
    countMissingRecords(disc, spec, stats, progress);
    return count;
}

// Holds the open DataFile, kept behind a pointer in FirstRecords.
struct FirstRecords::State {
    RecordFile file;
    bool readable = false;
};

FirstRecords::FirstRecords(const std::filesystem::path &dataFile) : state_(std::make_unique<State>())
{
    // An empty path, or a file that fails to open, leaves it unreadable, and of() then returns
    // empty text.
    state_->readable = !dataFile.empty() && state_->file.open(dataFile, psmDataSet().data.length);
}

FirstRecords::~FirstRecords() = default;

Text FirstRecords::of(const Holder &holder)
{
    // A failed read gives empty text instead of an error, so names() returns blank fields for that
    // holder.
    try {
        return state_->readable ? readRecordText(state_->file, holder.firstRecord(), psmDataSet().dataN)
                                : Text();
    } catch (const RecordReadError &) {
        return Text();
    }
}

FirstRecords::Names FirstRecords::names(const Holder &holder)
{
    const Text record = of(holder);
    Names n;
    n.name = Text(trimEnd(fieldView(record, holderField(FieldMeaning::Name))));
    // A holder with an ID shows the unpacked key rather than the record's text, so characters that
    // packed to 0 show as blanks.
    n.id = holder.key != 0 ? unpackId(holder.key)
                           : Text(trimEnd(fieldView(record, holderField(FieldMeaning::Id))));
    n.account = Text(trimEnd(fieldView(record, holderField(FieldMeaning::Account))));
    return n;
}

}  // namespace regdisc
