// What the meeting tests share: the hand-made holder register of a meeting and regdisc-cli
// meeting run on a meeting file or database.
#pragma once

#include "cli_run.h"
#include "tools_support.h"

#include <QString>
#include <QStringList>

#include <filesystem>
#include <vector>

namespace regdisc::test {

// Register total 11,000 shares: the issuer's own 10,000 without a vote (10000000001),
// 1,000 voting. 王一 holds a second account without shares (10000000011).
extern const std::vector<Holding> kMeetingHoldings;

// The arguments of `meeting new` for a meeting of that register at `where`: the issuer's
// own account without a vote, 股東常會 on 2026-06-15.
QStringList newMeetingArgs(const QString &where, const std::filesystem::path &disc);

// regdisc-cli meeting ACTION WHERE ARGS… --json, `args` beginning with the action.
CliRun meetingRun(const QString &where, const QStringList &args);

}  // namespace regdisc::test
