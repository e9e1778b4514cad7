// The streaming disc writer: chains in the order of their comparison, and the same bytes
// whether the keys are sorted in memory or in many runs on disk.
#include "engine/record_text.h"
#include "test_support.h"
#include "writer/key_sorter.h"
#include "writer/sample_disc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <random>

using namespace regdisc;
using namespace regdisc::test;

namespace {

std::string fileBytes(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Records of many shared and repeated keys, so that chains hold equal keys and runs overlap.
std::vector<Text> manyRecords(const DataSetSpec &spec, int count)
{
    static const char *names[] = {"王大明",     "王小明",     "陳美玲", "林志豪",
                                  "ＡＢＣ公司", "ａｂｃ科技", "王",     "陳"};
    std::mt19937 random(7);
    std::vector<Text> records;
    for (int i = 0; i < count; ++i) {
        const std::string id = std::string(1, "ABF"[random() % 3]) + std::to_string(random() % 50);
        const std::string account = std::to_string(9000 + random() % 40);
        const char *name = names[random() % std::size(names)];
        records.push_back(makeRecord(spec, {{"id", id},
                                            {"account", account},
                                            {"name", name},
                                            {"englishName", id + " HOLDINGS"},
                                            {"pledgor.name", name},
                                            {"pledgor.id", id},
                                            {"pledgor.account", account},
                                            {"pledgee.name", names[i % std::size(names)]},
                                            {"pledgee.id", std::to_string(i % 13)},
                                            {"pledgee.account", std::to_string(i % 17)}}));
    }
    return records;
}

}  // namespace

TEST(KeySorter, RunsOnDiskMergeToTheOrderOfOneSort)
{
    TempDir dir;
    std::mt19937 random(3);
    struct Item {
        std::string order;
        std::uint32_t index;
    };
    std::vector<Item> items;
    for (std::uint32_t i = 0; i < 3000; ++i) {
        // Orders of several lengths that begin one another, and many equal ones.
        std::string order(random() % 4, 'a');
        for (char &c : order)
            c = static_cast<char>('a' + random() % 3);
        items.push_back({order, i});
    }
    KeySorter sorter(dir.path() / "run", 4096);
    for (const Item &item : items)
        sorter.add(item.order, item.index, fromAscii(item.order + "#" + std::to_string(item.index)));
    EXPECT_GT(sorter.runsWritten(), 5u);

    std::vector<std::uint32_t> merged;
    sorter.merge([&](std::uint32_t index, TextView key) {
        EXPECT_EQ(toUtf8(key), items[index].order + "#" + std::to_string(index));
        merged.push_back(index);
    });
    std::stable_sort(items.begin(), items.end(),
                     [](const Item &a, const Item &b) { return a.order < b.order; });
    std::vector<std::uint32_t> expected;
    for (const Item &item : items)
        expected.push_back(item.index);
    EXPECT_EQ(merged, expected);
}

// Chains written down by hand: IDs in character code order, names in Big5 order (王 A4FD
// before 林 AA4C before 陳 B3AF), equal keys in record order.
TEST(DiscWriter, ChainsFollowTheirComparison)
{
    TempDir dir;
    const DataSetSpec &psm = psmDataSet();
    const std::vector<Text> records = {
        makeRecord(psm, {{"id", "B1"}, {"account", "3"}, {"name", "陳美玲"}}),
        makeRecord(psm, {{"id", "A2"}, {"account", "1"}, {"name", "王小明"}}),
        makeRecord(psm, {{"id", "A10"}, {"account", "2"}, {"name", "林志豪"}}),
        makeRecord(psm, {{"id", "A2"}, {"account", "10"}, {"name", "王小明"}}),
    };
    const WrittenIndex written = writeDataSet(dir.path(), u"T01", psm, records);
    ASSERT_EQ(written.chains.size(), 3u);
    EXPECT_EQ(written.chains[0], (std::vector<std::int64_t>{3, 2, 4, 1}));  // A10 A2 A2 B1
    EXPECT_EQ(written.chains[1], (std::vector<std::int64_t>{2, 4, 3, 1}));  // 1 10 2 3
    EXPECT_EQ(written.chains[2], (std::vector<std::int64_t>{2, 4, 3, 1}));  // 王 王 林 陳

    // DetailEntry 2 (bytes 61..121): ID, account, name key, record 2, then the next-pointers
    // of its three chains: 4, 4 and 4.
    const std::string detail = fileBytes(dataSetFile(dir.path(), psm, "idxd"));
    ASSERT_EQ(detail.size(), 4u * 61);
    EXPECT_EQ(detail.substr(61 + 33, 28), "0000002000000400000040000004");
    // The last entry of each chain ends it.
    EXPECT_EQ(detail.substr(0 * 61 + 40, 7), "9999999");
    EXPECT_EQ(detail.substr(0 * 61 + 47, 7), "9999999");
    EXPECT_EQ(detail.substr(0 * 61 + 54, 7), "9999999");
}

// Sorting in memory or in runs of a few kilobytes on disk, and patching the next-pointers
// all at once or a few entries at a time, writes the same three files.
TEST(DiscWriter, SmallMemoryWritesTheSameFiles)
{
    const IndexOptions shapes[] = {
        {}, {.sectionSize = 7}, {.sectionSize = 1, .blockSize = 9}, {.topEntries = 3}};
    for (const DataSetSpec *spec : {&psmDataSet(), &plaDataSet(), &pelDataSet(), &psrDataSet()}) {
        const std::vector<Text> records = manyRecords(*spec, 700);
        for (const IndexOptions &shape : shapes) {
            TempDir inMemory, onDisk;
            const WrittenIndex expected = writeDataSet(inMemory.path(), u"T01", *spec, records, shape);
            WrittenIndex written;
            {
                DataSetWriter writer(onDisk.path(), u"T01", *spec, shape, 4096);
                for (const Text &record : records)
                    writer.add(record);
                written = writer.finish(true);
            }
            EXPECT_EQ(written.chains, expected.chains) << spec->ext;
            EXPECT_EQ(written.firstBlock, expected.firstBlock) << spec->ext;
            for (const char *file : {"idxp", "idxd", "data"})
                EXPECT_EQ(fileBytes(dataSetFile(onDisk.path(), *spec, file)),
                          fileBytes(dataSetFile(inMemory.path(), *spec, file)))
                    << spec->ext << " " << file << " section " << shape.sectionSize;
            // Nothing but the disc's folders is left behind.
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(onDisk.path()), {}), 2);
        }
    }
}

namespace {

// The sample's DataFile of a data set: stk/X001.<ext>.
std::filesystem::path sampleData(const std::filesystem::path &folder, const DataSetSpec &spec)
{
    return folder / "stk" / ("X001." + std::string(spec.ext));
}

// Every record of a DataFile as its characters, read straight from the file.
std::vector<Text> dataRecords(const std::filesystem::path &folder, const DataSetSpec &spec)
{
    const std::string bytes = fileBytes(sampleData(folder, spec));
    std::vector<Text> records;
    for (size_t at = 0; at + spec.data.length <= bytes.size(); at += spec.data.length)
        records.push_back(recordText(std::string_view(bytes).substr(at, spec.data.length), spec.dataN));
    return records;
}

std::int64_t digitsAt(const Text &record, int pos, int width)
{
    std::int64_t v = 0;
    for (char16_t c : TextView(record).substr(static_cast<size_t>(pos - 1), static_cast<size_t>(width)))
        if (c >= u'0' && c <= u'9')
            v = v * 10 + (c - u'0');
    return v;
}

std::string accountAt(const Text &record, int pos, int width = 11)
{
    return u8(TextView(record).substr(static_cast<size_t>(pos - 1), static_cast<size_t>(width)));
}

// The shares of each account of the holder register (account at 1, 11 characters; 各筆股數
// at 119, 13 digits in stored units), or of each ID number (at 31, 10 characters).
std::map<std::string, std::int64_t> holdings(const std::filesystem::path &folder, bool byId = false)
{
    std::map<std::string, std::int64_t> shares;
    for (const Text &r : dataRecords(folder, psmDataSet()))
        shares[byId ? accountAt(r, 31, 10) : accountAt(r, 1)] += digitsAt(r, 119, 13);
    return shares;
}

// The pledges (pledgor's account at 7, 交付股數 at 165, 13 digits in stored units) that
// name more of an account than it holds, summed over the account's pledges.
std::vector<std::string> pledgesBeyondHoldings(const std::filesystem::path &folder, std::int64_t *pledged)
{
    const std::map<std::string, std::int64_t> held = holdings(folder);
    std::map<std::string, std::int64_t> sums;
    for (const Text &r : dataRecords(folder, plaDataSet()))
        sums[accountAt(r, 7)] += digitsAt(r, 165, 13);
    std::vector<std::string> beyond;
    *pledged = 0;
    for (const auto &[account, sum] : sums) {
        *pledged += sum;
        const auto it = held.find(account);
        if (sum > (it == held.end() ? 0 : it->second))
            beyond.push_back(account + " pledges " + std::to_string(sum) + " of " +
                             std::to_string(it == held.end() ? 0 : it->second));
    }
    return beyond;
}

// Records of every other register (or only the two-party ones) whose quantities, summed over the holder's
// account, name more whole shares than the account holds.
std::vector<std::string> recordsBeyondHoldings(const std::filesystem::path &folder, std::int64_t unit,
                                               bool twoPartyOnly = false)
{
    const std::map<std::string, std::int64_t> byAccount = holdings(folder), byId = holdings(folder, true);
    std::vector<std::string> beyond;
    for (const DataSetSpec *spec : allDataSets()) {
        if (spec == &psmDataSet() || !std::filesystem::exists(sampleData(folder, *spec)) ||
            (twoPartyOnly && spec->keyKinds.size() != 6))
            continue;
        // The holder's account, or its ID number where the register has no account.
        const FieldSpec *account = nullptr, *id = nullptr;
        std::vector<const FieldSpec *> quantities;
        for (const FieldSpec &f : spec->fields) {
            const bool other = f.owner == FieldOwner::Pledgee || f.owner == FieldOwner::Court ||
                               f.owner == FieldOwner::AuctionAccount || f.owner == FieldOwner::TreasuryBank;
            if (f.meaning == FieldMeaning::Account && !other && !account)
                account = &f;
            if (f.meaning == FieldMeaning::Id && !other && !id)
                id = &f;
            if (f.rule == Rule::Quantity || f.rule == Rule::WholeNumber)
                quantities.push_back(&f);
        }
        if (quantities.empty())
            continue;
        const FieldSpec &key = account ? *account : *id;
        const std::map<std::string, std::int64_t> &held = account ? byAccount : byId;
        std::map<std::string, std::int64_t> sums;
        for (const Text &r : dataRecords(folder, *spec)) {
            std::int64_t most = 0;
            for (const FieldSpec *f : quantities)
                most = std::max(most, digitsAt(r, f->pos, f->width) / (f->rule == Rule::Quantity ? unit : 1));
            sums[accountAt(r, key.pos, key.width)] += most;
        }
        for (const auto &[a, sum] : sums) {
            const auto it = held.find(a);
            if (sum > (it == held.end() ? 0 : it->second / unit))
                beyond.push_back(std::string(spec->ext) + " " + a + " names " + std::to_string(sum));
        }
    }
    return beyond;
}

}  // namespace

// A register added to the catalogue reaches the clerk only through a button of the main
// menu, and the sample disc only when the sample writes it: each data set and listing has
// exactly one button in the menu's rows, and every data set has records on a sample disc.
TEST(SampleDisc, EveryRegisterHasItsMenuButtonAndSampleRecords)
{
    std::map<std::string, int> buttons;
    for (const auto &[left, right] : mainMenu().rows) {
        ++buttons[std::string(left)];
        ++buttons[std::string(right)];
    }
    for (const DataSetSpec *spec : allDataSets())
        EXPECT_EQ(buttons[std::string(spec->button)], 1) << spec->ext;
    for (const ListingSpec *listing : allListings())
        EXPECT_EQ(buttons[std::string(listing->button)], 1) << listing->ext;

    TempDir dir;
    writeSampleDisc(dir.path(), {.records = 1000, .seed = 5});
    for (const DataSetSpec *spec : allDataSets())
        EXPECT_FALSE(dataRecords(dir.path(), *spec).empty()) << spec->ext;
}

// The sample's pledges stay within what the pledgor's account holds in the holder register,
// and so do the other registers' quantities (deposits, restricted shares, …), on a new
// disc (whole shares and two decimals) and on the disc written after it.
TEST(SampleDisc, PledgesStayWithinThePledgorsHoldings)
{
    TempDir dir;
    for (const char *flag : {"N", "Y"}) {
        const std::filesystem::path folder = dir.path() / flag;
        writeSampleDisc(folder, {.records = 3000, .seed = 9, .decimalFlag = fromAscii(flag)});
        std::int64_t pledged = 0;
        EXPECT_EQ(pledgesBeyondHoldings(folder, &pledged), std::vector<std::string>{}) << flag;
        EXPECT_GT(pledged, 0) << flag;
        EXPECT_EQ(recordsBeyondHoldings(folder, flag == std::string("Y") ? 100 : 1),
                  std::vector<std::string>{});
    }
    const std::filesystem::path later = dir.path() / "later";
    writeSampleDisc(later, {.seed = 4, .after = dir.path() / "N"});
    std::int64_t pledged = 0;
    EXPECT_EQ(pledgesBeyondHoldings(later, &pledged), std::vector<std::string>{});
    EXPECT_GT(pledged, 0);
    // The later disc remakes the two-party registers (pledges, deposits, auctions) for the
    // holders' trades; the others it copies as they were.
    EXPECT_EQ(recordsBeyondHoldings(later, 1, true), std::vector<std::string>{});
}
