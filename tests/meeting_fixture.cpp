/*
 * Holds the meeting tests' shared holder register and builds regdisc-cli argument lists;
 * meetingRun shapes each call as meeting ACTION WHERE ARGS --json.
 */
#include "meeting_fixture.h"

namespace regdisc::test {

namespace {

QString pathText(const std::filesystem::path &path)
{
    // QString::fromStdString reads the path's bytes as UTF-8.
    return QString::fromStdString(path.string());
}

}  // namespace

const std::vector<Holding> kMeetingHoldings{
    {"10000000001", "本公司", "12345678", "10000", "10000"},
    {"10000000002", "王一", "A100000001", "318", "318"},
    {"10000000003", "王二", "A100000002", "300", "300"},
    {"10000000004", "陳三", "A100000003", "150", "150"},
    {"10000000005", "林四", "A100000004", "20", "20"},
    {"10000000006", "張五", "A100000005", "1", "1"},
    {"10000000007", "李六", "A100000006", "20", "20"},
    {"10000000008", "周七", "A100000007", "25", "25"},
    {"10000000009", "吳八", "A100000008", "165", "165"},
    {"10000000010", "鄭九", "A100000009", "1", "1"},
    {"10000000011", "王一", "A100000001", "0", "318"},
};

QStringList newMeetingArgs(const QString &where, const std::filesystem::path &disc)
{
    return {"meeting",     "new",    where,      "--disc", pathText(disc), "--no-vote",
            "10000000001", "--name", "股東常會", "--date", "2026-06-15"};
}

CliRun meetingRun(const QString &where, const QStringList &args)
{
    // args must not be empty, since its first item is the action and goes before the location:
    // {"checkin","--account","X"} becomes meeting checkin WHERE --account X --json.
    return cli(QStringList{"meeting", args.at(0), where} + args.mid(1) + QStringList{"--json"});
}

}  // namespace regdisc::test
