/*
 * Opens the disc's holder register for a meeting and answers from it in four ways: lookups by
 * account, ID or name through the register's key cursor, a share total and a holder list from a
 * sequential scan of the data file, and a hash of the register's files. The constructor leaves
 * `message_` empty only when the register is present, and every method except `fingerprint()`
 * checks `usable()` before touching `register_`. Both scans fail unless the data file holds at
 * least as many records as the index names.
 */
#include "meeting/register_votes.h"

#include "datasets/catalogue.h"
#include "engine/display_rules.h"
#include "engine/field_values.h"
#include "engine/record_layout.h"
#include "engine/record_text.h"
#include "tools/record_scan.h"

#include <QCryptographicHash>
#include <QString>

#include <fstream>
#include <set>

namespace regdisc::meeting {

namespace {

// A field's text in the record with its trailing spaces removed; leading spaces are kept.
Text stored(const FieldSpec &field, TextView record)
{
    return Text(trimEnd(textOf(field, record)));
}

// The first key kind of that class in the spec, or nullptr when the spec has none.
const KeyKindSpec *kindOf(const DataSetSpec &spec, KeyClass keyClass)
{
    for (const KeyKindSpec &kind : spec.keyKinds)
        if (kind.keyClass == keyClass)
            return &kind;
    return nullptr;
}

// Decimal text of `n` for the messages built below.
Text number(std::int64_t n)
{
    return QString::number(n).toStdU16String();
}

}  // namespace

RegisterVotes::RegisterVotes(const Disc &disc) : disc_(disc)
{
    const DataSetSpec &psm = psmDataSet();
    register_ = disc.openRegister(psm);
    // With two decimals a stored 12345 stands for 123.45 shares, so `unitsPerShare_` is 100.
    unitsPerShare_ = quantityDecimals(disc.info().decimalFlag) == 2 ? 100 : 1;
    switch (register_->state()) {
    case RegisterState::Present:
        break;
    case RegisterState::Unreadable:
        message_ = u"股東名冊無法讀取：" + register_->message();
        break;
    case RegisterState::Absent:
    case RegisterState::NoData:
        message_ = u"光碟上沒有股東名冊";
        break;
    }
}

// Collects every record the cursor yields for the key. A damaged step or an unreadable share
// quantity makes the whole answer Unreadable, and accounts gathered before it are still returned.
// An empty walk gives NotOnRegister.
Lookup RegisterVotes::find(KeyClass keyClass, TextView input, KeyMatch match)
{
    Lookup answer;
    if (!usable()) {
        answer.outcome = Lookup::Unreadable;
        answer.message = message_;
        return answer;
    }
    const DataSetSpec &spec = register_->spec();
    const KeyKindSpec *kind = kindOf(spec, keyClass);
    const FieldSpec &account = fieldOf(spec.fields, FieldMeaning::Account);
    const FieldSpec &name = fieldOf(spec.fields, FieldMeaning::Name);
    const FieldSpec &id = fieldOf(spec.fields, FieldMeaning::Id);
    const FieldSpec &shares = fieldOf(spec.fields, FieldMeaning::Shares);
    KeyCursor cursor = register_->query().find(kind->number, input, match);
    for (;;) {
        const KeyCursor::Step step = cursor.next();
        if (step == KeyCursor::Step::End)
            break;
        if (step == KeyCursor::Step::Damaged) {
            answer.outcome = Lookup::Unreadable;
            answer.message = u"股東名冊無法讀取：MSG_1_99:資料燒錄錯誤 !";
            return answer;
        }
        const Text &record = cursor.record();
        const Quantity q = quantityOf(shares, record, disc_.info().decimalFlag);
        if (!q.wellFormed) {
            answer.outcome = Lookup::Unreadable;
            answer.message = u"股東名冊第 " + number(cursor.recordNo()) + u" 筆的各筆股數無法讀取";
            return answer;
        }
        // Where the quantities carry no decimals the stored number is the shares; with two
        // decimals it is hundredths, which unitsPerShare() says.
        answer.accounts.push_back(
            {stored(account, record), stored(name, record), stored(id, record), q.units});
    }
    answer.outcome = answer.accounts.empty() ? Lookup::NotOnRegister : Lookup::Found;
    return answer;
}

void RegisterVotes::buildSkipIndex(Progress &progress)
{
    if (!usable())
        return;
    // Only account and ID key kinds the spec actually has are indexed; name lookups still walk the
    // chain.
    std::vector<int> kinds;
    for (KeyClass keyClass : {KeyClass::Account, KeyClass::Id})
        if (const KeyKindSpec *kind = kindOf(register_->spec(), keyClass))
            kinds.push_back(kind->number);
    // The total is given as 0, and cancelling `progress` stops the build through the callback.
    progress.begin(u"股東名冊索引", 0);
    register_->query().buildSkipIndex(kinds, SkipIndex::kDefaultSpacing,
                                      [&progress] { return progress.cancelled(); });
}

void RegisterVotes::useSkipIndex(std::shared_ptr<const SkipIndex> index)
{
    // A null index, or an unusable register, leaves the register walking its chain.
    if (usable() && index)
        register_->query().setSkipIndex(std::move(index));
}

Lookup RegisterVotes::byAccount(TextView account)
{
    return find(KeyClass::Account, account, KeyMatch::Whole);
}

Lookup RegisterVotes::byId(TextView id)
{
    return find(KeyClass::Id, id, KeyMatch::Whole);
}

Lookup RegisterVotes::byName(TextView name)
{
    // Unlike account and ID, a name matches by its beginning, so one input can yield many holders.
    return find(KeyClass::Name, name, KeyMatch::Beginning);
}

// Unreadable quantities are counted rather than stopping the scan. The checks then run in a fixed
// order: file not opened, fewer records than the index names, more records than it names,
// unreadable quantities. `units` and `records` are written only when all of them pass.
bool RegisterVotes::total(std::int64_t &units, std::int64_t &records, Progress &progress, Text &error)
{
    if (!usable()) {
        error = message_;
        return false;
    }
    const DataSetSpec &spec = register_->spec();
    const FieldSpec &shares = fieldOf(spec.fields, FieldMeaning::Shares);
    const std::int64_t named = register_->query().entryCount();
    std::int64_t sum = 0, bad = 0, firstBad = 0;
    // Where a record's bytes hold its fields as laid out, the shares field's digits are
    // read at their byte offset (every double-byte character before them two bytes); any
    // other record is decoded whole, as a screen would show it.
    const RecordShape shape(spec.fields, spec.dataN);
    // `pos` is 1-based and counts characters. For example, shares at pos 20 with one double-byte
    // field of width 8 before them start at byte 19 + 8 = 27.
    size_t offset = static_cast<size_t>(shares.pos - 1);
    for (const FieldSpec &f : spec.fields)
        if (f.doubleByte && f.pos < shares.pos)
            offset += static_cast<size_t>(f.width);
    const auto width = static_cast<size_t>(shares.width);
    // One `digits` buffer and one `record` buffer are reused by every record of the scan.
    Text record, digits(width, u' ');
    progress.begin(u"股東名冊", named);
    const ScanResult scan =
        scanRecords(disc_.dataFilePath(spec), spec.data.length, named, progress,
                    [&](std::int64_t recordNo, std::string_view bytes) {
                        Quantity q;
                        // The byte path is taken only when the shares field is single-byte, the
                        // record is long enough and its shape follows the layout. Each byte is
                        // widened to a char16_t as it stands.
                        if (!shares.doubleByte && offset + width <= bytes.size() && shape.follows(bytes)) {
                            for (size_t i = 0; i < width; ++i)
                                digits[i] =
                                    static_cast<char16_t>(static_cast<unsigned char>(bytes[offset + i]));
                            q = quantityOfText(digits, shares.rule, disc_.info().decimalFlag);
                        } else {
                            recordText(bytes, spec.dataN, record);
                            q = quantityOf(shares, record, disc_.info().decimalFlag);
                        }
                        // The post-increment is zero only for the first unreadable record, so
                        // `firstBad` keeps the earliest one.
                        if (!q.wellFormed && bad++ == 0)
                            firstBad = recordNo;
                        // The units of an unreadable quantity are added too, but the sum is
                        // discarded, because `bad > 0` fails the call.
                        sum += q.units;
                    });
    if (!scan.opened) {
        error = u"股東名冊無法讀取：" + disc_.dataFilePath(spec).u16string();
        return false;
    }
    if (scan.records < named) {
        error = u"股東名冊的索引指向 " + number(named) + u" 筆，資料檔只有 " + number(scan.records) +
                u" 筆：缺少 " + number(named - scan.records) + u" 筆，無法計算表決權總數";
        return false;
    }
    if (scan.beyond > 0) {
        error = u"股東名冊的資料檔比索引多 " + number(scan.beyond) + u" 筆，無法計算表決權總數";
        return false;
    }
    if (bad > 0) {
        error = u"股東名冊有 " + number(bad) + u" 筆的各筆股數無法讀取（第 " + number(firstBad) +
                u" 筆起），無法計算表決權總數";
        return false;
    }
    units = sum;
    records = scan.records;
    return true;
}

// With `only`, each record whose account is listed is kept, whatever its shares. Without it, each
// record with positive shares is kept. Records with unreadable shares are skipped, counted and
// reported after the scan.
bool RegisterVotes::holders(std::vector<MailHolder> &out, const std::vector<Text> *only, Progress &progress,
                            Text &error)
{
    out.clear();
    if (!usable()) {
        error = message_;
        return false;
    }
    const DataSetSpec &spec = register_->spec();
    const FieldSpec &account = fieldOf(spec.fields, FieldMeaning::Account);
    const FieldSpec &name = fieldOf(spec.fields, FieldMeaning::Name);
    const FieldSpec &id = fieldOf(spec.fields, FieldMeaning::Id);
    const FieldSpec &shares = fieldOf(spec.fields, FieldMeaning::Shares);
    const FieldSpec &postcode = fieldOf(spec.fields, FieldMeaning::Postcode);
    const FieldSpec &address = fieldOf(spec.fields, FieldMeaning::MailingAddress);
    // A set, so an account listed twice in `only` is looked up once; each matching record is still
    // added once per record.
    const std::set<Text> chosen = only ? std::set<Text>(only->begin(), only->end()) : std::set<Text>();
    const std::int64_t named = register_->query().entryCount();
    std::int64_t bad = 0, firstBad = 0;
    Text record;
    progress.begin(u"股東名冊", named);
    const ScanResult scan =
        scanRecords(disc_.dataFilePath(spec), spec.data.length, named, progress,
                    [&](std::int64_t recordNo, std::string_view bytes) {
                        recordText(bytes, spec.dataN, record);
                        const Quantity q = quantityOf(shares, record, disc_.info().decimalFlag);
                        if (!q.wellFormed) {
                            if (bad++ == 0)
                                firstBad = recordNo;
                            return;
                        }
                        Text a = stored(account, record);
                        if (only ? chosen.count(a) == 0 : q.units <= 0)
                            return;
                        out.push_back({std::move(a), stored(name, record), stored(id, record), q.units,
                                       Text(trimBoth(textOf(postcode, record))), stored(address, record)});
                    });
    if (!scan.opened) {
        error = u"股東名冊無法讀取：" + disc_.dataFilePath(spec).u16string();
        return false;
    }
    if (scan.records < named) {
        error = u"股東名冊的索引指向 " + number(named) + u" 筆，資料檔只有 " + number(scan.records) +
                u" 筆：缺少 " + number(named - scan.records) + u" 筆";
        return false;
    }
    if (bad > 0) {
        error = u"股東名冊有 " + number(bad) + u" 筆的各筆股數無法讀取（第 " + number(firstBad) + u" 筆起）";
        return false;
    }
    return true;
}

Text RegisterVotes::fingerprint() const
{
    const DataSetSpec &spec = register_->spec();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    constexpr std::streamoff kBlock = 64 * 1024;
    constexpr int kBlocks = 16;
    // Each file adds its size text with its terminating NUL, so adjacent sizes cannot run
    // together; an unknown size adds "-" and no contents.
    const auto addFile = [&](const std::filesystem::path &path, bool whole) {
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(path, ec);
        const std::string sizeText = ec ? std::string("-") : std::to_string(size);
        hash.addData(QByteArrayView(sizeText.data(), static_cast<qsizetype>(sizeText.size() + 1)));
        std::ifstream in(path, std::ios::binary);
        if (ec || !in)
            return;
        std::string block(static_cast<size_t>(kBlock), '\0');
        const auto addAt = [&](std::uintmax_t offset, std::streamsize length) {
            // Clearing first lets a short read that hit the end not block the next seek;
            // `gcount()` hashes only the bytes actually read.
            in.clear();
            in.seekg(static_cast<std::streamoff>(offset));
            in.read(block.data(), length);
            hash.addData(QByteArrayView(block.data(), in.gcount()));
        };
        // A file of at most 16 blocks (1 MiB) is hashed whole, as is the top index always.
        if (whole || size <= static_cast<std::uintmax_t>(kBlock) * kBlocks) {
            for (std::uintmax_t at = 0; at < size; at += kBlock)
                addAt(at, kBlock);
            return;
        }
        // Sixteen blocks are spread evenly from offset 0. For a 4,194,304-byte file the step is
        // (4194304 − 65536) / 15 = 275251, so the last block starts at 4128765 and, through
        // integer division, stops 3 bytes short of the end.
        for (int i = 0; i < kBlocks; ++i)
            addAt((size - kBlock) / (kBlocks - 1) * i, kBlock);
    };
    addFile(disc_.topIndexPath(spec), true);
    addFile(disc_.detailIndexPath(spec), false);
    addFile(disc_.dataFilePath(spec), false);
    // Lower-case hex of the SHA-256, 64 characters.
    return QString::fromLatin1(hash.result().toHex()).toStdU16String();
}

}  // namespace regdisc::meeting
