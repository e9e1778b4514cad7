// stats and compare of regdisc-cli on holder registers made for one fault each, as scripts
// see them: what the text, the JSON and the files say, and the exit status.
#include "cli_run.h"
#include "tools_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <gtest/gtest.h>

using namespace regdisc;
using namespace regdisc::test;

namespace {

QString text(const std::filesystem::path &path)
{
    return QString::fromStdString(path.string());
}

constexpr std::uintmax_t kPsmData = 494;

// writeStatsDisc's register with its DataFile cut after `records` whole records.
void writeCutStatsDisc(const std::filesystem::path &folder, std::uintmax_t records)
{
    writeStatsDisc(folder);
    std::filesystem::resize_file(dataSetFile(folder, psmDataSet(), "data"), records * kPsmData);
}

}  // namespace

// A DataFile cut after record 16 of 19: every form of output says three records are
// missing, and the status is 2 as for a register that could not be read.
TEST(CliFaults, MissingRecordsAreSaidInEveryOutputAndTheStatus)
{
    TempDir dir;
    writeCutStatsDisc(dir.path(), 16);
    const QString folder = text(dir.path());
    const QString message = QString::fromUtf8(
        "psm 證券所有人名冊：資料檔缺少明細索引所指的記錄 3 筆，資料檔只有 16 筆，統計不完整");

    const CliRun plain = cli({"stats", folder});
    EXPECT_EQ(plain.status, 2);
    EXPECT_EQ(plain.err.trimmed(), message);
    EXPECT_TRUE(plain.lines().contains(QString::fromUtf8(
        "資料檔缺少明細索引所指的記錄 3 筆（第 17、18、19 筆），資料檔只有 16 筆：這些記錄的股東未列入統計，"
        "各表不是完整名冊的數字。")))
        << plain.out.toStdString();

    const CliRun json = cli({"stats", folder, "--json"});
    EXPECT_EQ(json.status, 2);
    const QJsonObject out = json.json();
    EXPECT_EQ(out["records"].toInt(), 16);
    EXPECT_FALSE(out["whole"].toBool(true));
    EXPECT_EQ(out["quality"]["missingRecords"].toInt(), 3);
    EXPECT_EQ(out["quality"]["firstMissing"].toArray(), (QJsonArray{17, 18, 19}));

    const CliRun csv = cli({"stats", folder, "--csv", text(dir.path() / "s.csv")});
    EXPECT_EQ(csv.status, 2);
    EXPECT_EQ(csv.err.trimmed(), message);
    const std::vector<std::string> notes = csvRows(dir.path() / "s_notes.csv");
    ASSERT_GE(notes.size(), 4u);
    EXPECT_EQ(notes[2], "證券所有人名冊 16 筆（資料檔缺少 3 筆），歸戶後持有股數大於零的股東 13 人，合計 "
                        "2,105,002 股。");

    TempDir whole;
    writeStatsDisc(whole.path());
    const CliRun compared = cli({"compare", text(whole.path()), folder, "--json"});
    EXPECT_EQ(compared.status, 2);
    // The two discs hold the same disc information: compare warns of it first.
    EXPECT_EQ(compared.err.trimmed().section('\n', -1), QString::fromUtf8("新光碟 ") + message);
    EXPECT_TRUE(compared.err.startsWith("注意：")) << compared.err.toStdString();
    EXPECT_FALSE(compared.json()["whole"].toBool(true));
    EXPECT_EQ(compared.json()["newer"].toObject()["missingRecords"].toInt(), 3);
    EXPECT_EQ(compared.json()["newer"].toObject()["firstMissing"].toArray(), (QJsonArray{17, 18, 19}));
    EXPECT_EQ(compared.json()["older"].toObject()["missingRecords"].toInt(), 0);

    const CliRun sound = cli({"stats", text(whole.path()), "--json"});
    EXPECT_EQ(sound.status, 0);
    EXPECT_TRUE(sound.json()["whole"].toBool(false));
}

// An ID holding U+0001: check names the key (escaped in text, exact in JSON) and exits 1;
// stats names the record it sets apart.
TEST(CliFaults, AControlCharacterInAnIdIsNamed)
{
    TempDir dir;
    writeControlCharacterRegister(dir.path());
    const QString folder = text(dir.path());
    const CliRun check = cli({"check", folder});
    EXPECT_EQ(check.status, 1);
    EXPECT_TRUE(check.lines().contains(QString::fromUtf8(
        "  索引鍵含控制字元 (key-control): 1 處，idxd 第 1 筆；第 1 筆 依 統一編號「A100\\x0100001」")))
        << check.out.toStdString();
    const CliRun json = cli({"check", folder, "--json"});
    const QJsonObject defect =
        json.json()["registers"].toArray()[0].toObject()["defects"].toArray()[0].toObject();
    EXPECT_EQ(defect["defect"].toString(), "key-control");
    EXPECT_EQ(defect["detail"].toString(), QString::fromUtf8("第 1 筆 依 統一編號「A100\x01"
                                                             "00001」"));

    TempDir older;
    writeRegister(older.path(), {{"10000000001", "王一", "A100000001", "1000", "1000"},
                                 {"10000000002", "王二", "B100000002", "2000", "2000"}});
    const CliRun compared = cli({"compare", text(older.path()), folder, "--json"});
    EXPECT_EQ(compared.status, 0) << compared.err.toStdString();
    EXPECT_EQ(compared.json()["newer"].toObject()["firstByAccount"].toArray(),
              (QJsonArray{QJsonObject{{"record", 1}, {"account", "10000000001"}}}));

    const CliRun stats = cli({"stats", folder, "--json"});
    EXPECT_EQ(stats.status, 0);
    EXPECT_EQ(stats.json()["quality"].toObject()["firstByAccount"].toArray(),
              (QJsonArray{QJsonObject{{"record", 1}, {"account", "10000000001"}}}));
}

// Two discs of one security whose newer record 1 carries a damaged code (Z99 at bytes
// 275-280) are compared, exit 0.
TEST(CliFaults, ADamagedFirstRecordDoesNotMakeAnotherSecurity)
{
    TempDir older, newer;
    writeComparePair(older.path(), newer.path());
    patchFile(dataSetFile(newer.path(), psmDataSet(), "data"), 275, "Z99   ");
    const CliRun run = cli({"compare", text(older.path()), text(newer.path()), "--json"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.json()["movement"].toObject()["new"].toObject()["holders"].toInt(), 4);
}
