// The statistics, the comparison and the disc check on holder registers made for one fault
// each: a DataFile cut short at a record boundary while its index still names every
// record. What the tools count must agree with what the disc says it holds, or say that
// records are missing and how many.
#include "tools_support.h"

#include "tools/compare_report.h"
#include "tools/disc_check.h"
#include "tools/holder_stats.h"

#include <gtest/gtest.h>

using namespace regdisc;
using namespace regdisc::test;

namespace {

constexpr std::uintmax_t kPsmData = 494;

// writeStatsDisc's register with its DataFile cut after `records` whole records.
void writeCutStatsDisc(const std::filesystem::path &folder, std::uintmax_t records)
{
    writeStatsDisc(folder);
    std::filesystem::resize_file(dataSetFile(folder, psmDataSet(), "data"), records * kPsmData);
}

HolderStats statsOf(const std::filesystem::path &folder)
{
    Disc disc(fromUtf8(folder.string()));
    EXPECT_TRUE(disc.open());
    NoProgress progress;
    return computeHolderStats(disc, {}, progress);
}

std::vector<std::string> summaryOf(const std::filesystem::path &folder)
{
    Disc disc(fromUtf8(folder.string()));
    EXPECT_TRUE(disc.open());
    NoProgress progress;
    std::vector<std::string> lines;
    for (const Text &line :
         statsReport(computeHolderStats(disc, {}, progress), disc.info(), {}, false).summary)
        lines.push_back(u8(line));
    return lines;
}

RegisterComparison compared(const std::filesystem::path &older, const std::filesystem::path &newer)
{
    Disc o(fromUtf8(older.string())), n(fromUtf8(newer.string()));
    EXPECT_TRUE(o.open());
    EXPECT_TRUE(n.open());
    NoProgress progress;
    return compareRegisters(o, n, {}, progress);
}

const StatsTable &tableNamed(const StatsReport &report, const std::string &name)
{
    for (const StatsTable &t : report.tables)
        if (t.name == name)
            return t;
    throw std::runtime_error("no table " + name);
}

}  // namespace

// The nineteen records cut to sixteen: records 17 (林大 3,000), 18 and 19 (方甲 600 and
// 400, all of 方甲's) are gone while their DetailEntries remain. Thirteen holders with
// 2,109,002 - 4,000 = 2,105,002 shares are counted, and the summary says at its head that
// three records are missing.
TEST(MissingRecords, StatisticsSayHowManyTheDataFileLacks)
{
    TempDir dir;
    writeCutStatsDisc(dir.path(), 16);
    const HolderStats stats = statsOf(dir.path());
    EXPECT_EQ(stats.state, RegisterState::Present);
    EXPECT_EQ(stats.records, 16);
    EXPECT_EQ(stats.missingRecords, 3);
    EXPECT_EQ(stats.firstMissing, (std::vector<std::int64_t>{17, 18, 19}));
    const std::vector<std::string> summary = summaryOf(dir.path());
    ASSERT_GE(summary.size(), 2u);
    EXPECT_EQ(summary[0], "證券所有人名冊 16 筆（資料檔缺少 3 筆），歸戶後持有股數大於零的股東 13 人，合計 "
                          "2,105,002 股。");
    EXPECT_EQ(summary[1], "資料檔缺少明細索引所指的記錄 3 筆（第 17、18、19 筆），資料檔只有 16 筆："
                          "這些記錄的股東未列入統計，各表不是完整名冊的數字。");
    EXPECT_EQ(u8(missingRecordsText(stats)),
              "資料檔缺少明細索引所指的記錄 3 筆，資料檔只有 16 筆，統計不完整");

    // The whole register lacks nothing and says nothing of it.
    TempDir whole;
    writeStatsDisc(whole.path());
    EXPECT_EQ(statsOf(whole.path()).missingRecords, 0);
    EXPECT_EQ(summaryOf(whole.path()).at(0),
              "證券所有人名冊 19 筆，歸戶後持有股數大於零的股東 14 人，合計 2,109,002 股。");
    EXPECT_EQ(u8(missingRecordsText(statsOf(whole.path()))), "");
}

// The newer disc cut after record 17: 方甲's two accounts (18 and 19) are gone, so the
// comparison shows one 出清股東 of 1,000 shares, and its movement table says that the newer
// disc lacks two records, whose holders therefore look as if they left.
TEST(MissingRecords, ComparisonSaysWhichDiscLacksRecords)
{
    TempDir older, newer;
    writeStatsDisc(older.path());
    writeCutStatsDisc(newer.path(), 17);
    const RegisterComparison c = compared(older.path(), newer.path());
    ASSERT_TRUE(c.refusal.empty()) << u8(c.refusal);
    EXPECT_EQ(c.movement[static_cast<size_t>(Movement::Exited)].holders, 1);
    EXPECT_EQ(c.movement[static_cast<size_t>(Movement::Exited)].shares, 1000);
    EXPECT_EQ(c.newer.missingRecords, 2);
    EXPECT_EQ(c.older.missingRecords, 0);
    const StatsReport report = compareReport(c, false);
    const std::vector<Text> &notes = tableNamed(report, "movement").notes;
    EXPECT_EQ(u8(notes.back()), "新光碟資料檔缺少明細索引所指的記錄 2 筆：這些記錄的持股未計入新光碟，"
                                "出清股東、減持與各項增減因此不可採用。");
    std::vector<std::string> summary;
    for (const Text &line : report.summary)
        summary.push_back(u8(line));
    EXPECT_EQ(
        summary.at(1),
        "新光碟：資料日期 113/12/06，證券所有人名冊 17 筆（資料檔缺少 2 筆），持有股數大於零的股東 13 人，"
        "合計 2,108,002 股。");
    EXPECT_NE(std::find(summary.begin(), summary.end(),
                        "新光碟：資料檔缺少明細索引所指的記錄 2 筆（第 18、19 筆），資料檔只有 17 筆："
                        "這些記錄的股東未列入統計，各表不是完整名冊的數字。"),
              summary.end());

    // The older disc cut instead: its holders look as if they came.
    const RegisterComparison swapped = compared(newer.path(), older.path());
    EXPECT_EQ(swapped.movement[static_cast<size_t>(Movement::New)].holders, 1);
    EXPECT_EQ(u8(tableNamed(compareReport(swapped, false), "movement").notes.back()),
              "舊光碟資料檔缺少明細索引所指的記錄 2 筆：這些記錄的持股未計入舊光碟，"
              "新進股東、增持與各項增減因此不可採用。");
}

// An ID holding a control character (U+0001 in place of its fifth character, patched
// into the three files where the writer put "?") joins no records: the holder of account
// 10000000001 is set apart by its account, so the comparison sees A100000001 leave and a
// holder known by account come. The summary and the check name the record, not only
// count it.
TEST(ControlCharacterId, IsNamedByTheCheckTheStatisticsAndTheComparison)
{
    TempDir older, newer;
    writeRegister(older.path(), {{"10000000001", "王一", "A100000001", "1000", "1000"},
                                 {"10000000002", "王二", "B100000002", "2000", "2000"}});
    writeControlCharacterRegister(newer.path());
    const RegisterComparison c = compared(older.path(), newer.path());
    ASSERT_TRUE(c.refusal.empty()) << u8(c.refusal);
    EXPECT_EQ(c.movement[static_cast<size_t>(Movement::Exited)].holders, 1);
    EXPECT_EQ(c.movement[static_cast<size_t>(Movement::New)].holders, 1);
    std::vector<std::string> summary;
    for (const Text &line : compareReport(c, true).summary)
        summary.push_back(u8(line));
    EXPECT_NE(
        std::find(
            summary.begin(), summary.end(),
            "新光碟：統一編號空白或格式不符的帳戶 1 筆，各自計為一位股東：第 1 筆（帳號 10000000001）。"),
        summary.end())
        << ::testing::PrintToString(summary);
    const HolderStats stats = statsOf(newer.path());
    ASSERT_EQ(stats.firstByAccount.size(), 1u);
    EXPECT_EQ(stats.firstByAccount[0].record, 1);
    EXPECT_EQ(u8(stats.firstByAccount[0].account), "10000000001");

    Disc disc(fromUtf8(newer.path().string()));
    NoProgress progress;
    const DiscCheck check = checkDisc(disc, progress);
    const RegisterCheck &psm = check.registers.at(0);
    EXPECT_FALSE(psm.whole());
    ASSERT_EQ(psm.defects.size(), 1u);
    EXPECT_EQ(psm.defects[0].defect, DefectClass::KeyControl);
    EXPECT_EQ(psm.defects[0].file, CheckedFile::DetailIndex);
    EXPECT_EQ(psm.defects[0].count, 1);
    EXPECT_EQ(psm.defects[0].first, (std::vector<std::int64_t>{1}));
    EXPECT_EQ(u8(psm.defects[0].detail), "第 1 筆 依 統一編號「A100\x01"
                                         "00001」");
    EXPECT_EQ(defectInfo(DefectClass::KeyControl).code, std::string("key-control"));
    EXPECT_EQ(check.exitStatus(), 1);
    Disc sound(fromUtf8(older.path().string()));
    EXPECT_TRUE(checkDisc(sound, progress).registers.at(0).whole());
}

// The security is what the disc says: record 1 of the newer disc damaged no longer makes
// two discs of T01 different securities. Its code overwritten with Z99 (bytes 275-280 of
// the record, after the three double-byte fields), or its whole bytes 0xFF, is outvoted
// by the sound records; records that carry no readable code leave the information file's
// baseName, and the report says so; where that leaves the question open, the refusal says
// it cannot tell.
TEST(SecurityIdentity, ComesFromSoundRecordsOrTheInformationFile)
{
    constexpr std::uint64_t kCode = 275;
    TempDir older, recodedFirst, garbledFirst;
    writeRegister(older.path(), kOlderHoldings);
    writeRegister(recodedFirst.path(), kNewerHoldings,
                  {u"T01", u"測試公司", u"114/06/30", u"N", u"114/07/02"});
    patchFile(dataSetFile(recodedFirst.path(), psmDataSet(), "data"), kCode, "Z99   ");
    writeRegister(garbledFirst.path(), kNewerHoldings,
                  {u"T01", u"測試公司", u"114/06/30", u"N", u"114/07/02"});
    patchFile(dataSetFile(garbledFirst.path(), psmDataSet(), "data"), 0, std::string(kPsmData, '\xFF'));
    for (const TempDir *newer : {&recodedFirst, &garbledFirst}) {
        Disc disc(newer->text());
        ASSERT_TRUE(disc.open());
        EXPECT_EQ(u8(securityIdentity(disc).recordCode), "T01");
        const RegisterComparison c = compared(older.path(), newer->path());
        EXPECT_EQ(u8(c.refusal), "");
        EXPECT_EQ(u8(c.securityNote), "");
    }
    EXPECT_EQ(
        compared(older.path(), recodedFirst.path()).movement[static_cast<size_t>(Movement::New)].holders, 4);

    TempDir blankSame, blankOther;
    writeRegister(blankSame.path(), kNewerHoldings, {u"T01", u"測試公司", u"114/06/30", u"N", u"114/07/02"},
                  "");
    writeRegister(blankOther.path(), kNewerHoldings, {u"T09", u"測試公司", u"114/06/30", u"N", u"114/07/02"},
                  "");
    const RegisterComparison byInfo = compared(older.path(), blankSame.path());
    EXPECT_EQ(u8(byInfo.refusal), "");
    EXPECT_EQ(u8(byInfo.securityNote), "新光碟的名冊記錄沒有可讀的證券代號，以光碟資訊的 T01 為準。");
    const std::vector<Text> summary = compareReport(byInfo, false).summary;
    EXPECT_NE(std::find(summary.begin(), summary.end(), byInfo.securityNote), summary.end());
    EXPECT_EQ(u8(compared(older.path(), blankOther.path()).refusal),
              "無法確定兩片光碟是同一證券：舊光碟是 T01  測試公司，新光碟的名冊記錄沒有可讀的證券代號，"
              "光碟資訊是 T09  測試公司，無法比較。");
    // Records that do carry another code are another security.
    TempDir other;
    writeRegister(other.path(), kNewerHoldings, {u"T01", u"測試公司", u"114/06/30", u"N", u"114/07/02"},
                  "T02");
    EXPECT_EQ(u8(compared(older.path(), other.path()).refusal),
              "兩片光碟不是同一證券：舊光碟是 T01  測試公司，新光碟是 T02  測試公司，無法比較。");
}

// Seven natural persons on the data date 113/12/06: one of 30, one born 民前 1 (113), one
// without a date, and four whose dates cannot be birth dates: era flag "2", 民前 999 (913),
// a date after the data date, era flag "0". Those four are 未詳 and counted in a note;
// the check names the two era flags outside the format.
TEST(ImpossibleBirthDates, AreUnknownAgesCountedInANoteAndTheCheckNamesTheEraFlags)
{
    const std::pair<const char *, const char *> people[] = {
        {" 0831206", "100"}, {"20831206", "200"}, {"19991206", "300"}, {"10011206", "400"},
        {"        ", "500"}, {" 1200101", "600"}, {"00831206", "700"},
    };
    std::vector<Text> records;
    int i = 0;
    for (const auto &[birth, shares] : people) {
        ++i;
        records.push_back(makeRecord(psmDataSet(), {{"account", "1000000000" + std::to_string(i)},
                                                    {"name", "股東"},
                                                    {"id", "A10000000" + std::to_string(i)},
                                                    {"shares", shares},
                                                    {"totalShares", shares},
                                                    {"holderType", "0"},
                                                    {"birthDate", birth}}));
    }
    TempDir dir;
    writeTestDisc(dir.path(), {{&psmDataSet(), records}});
    const HolderStats stats = statsOf(dir.path());
    std::vector<std::string> ages;
    for (const BreakdownRow &row : stats.byAge)
        ages.push_back(u8(row.label) + "|" + std::to_string(row.holders) + "|" + std::to_string(row.shares));
    EXPECT_EQ(ages, (std::vector<std::string>{"未滿 30 歲|0|0", "30 至 39 歲|1|100", "40 至 49 歲|0|0",
                                              "50 至 59 歲|0|0", "60 至 69 歲|0|0", "70 至 79 歲|0|0",
                                              "80 歲以上|1|400", "未詳|5|2300"}));
    EXPECT_EQ(stats.impossibleBirthDates, 4);
    EXPECT_EQ(stats.firstImpossibleBirthDates, (std::vector<std::int64_t>{2, 3, 6, 7}));
    const std::vector<std::string> summary = summaryOf(dir.path());
    EXPECT_NE(std::find(summary.begin(), summary.end(),
                        "出生日期不可能（紀元註記不是空白或 1、不是日期、晚於資料日期或早於資料日期 150 "
                        "年以上）的自然人 4 人（第 2、3、6、7 筆），年齡列未詳。"),
              summary.end())
        << ::testing::PrintToString(summary);

    Disc disc(dir.text());
    NoProgress progress;
    const DiscCheck check = checkDisc(disc, progress);
    const RegisterCheck &psm = check.registers.at(0);
    ASSERT_EQ(psm.defects.size(), 1u);
    EXPECT_EQ(psm.defects[0].defect, DefectClass::BirthEra);
    EXPECT_EQ(defectInfo(DefectClass::BirthEra).code, std::string("birth-era"));
    EXPECT_EQ(psm.defects[0].file, CheckedFile::Data);
    EXPECT_EQ(psm.defects[0].count, 2);
    EXPECT_EQ(psm.defects[0].first, (std::vector<std::int64_t>{2, 7}));
    EXPECT_EQ(u8(psm.defects[0].detail), "第 2 筆的紀元註記是「2」（只有空白或 1）");
}
