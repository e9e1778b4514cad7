// The commands of regdisc-cli, one file each; commands.cpp lists them.
#pragma once

#include "cli/command_io.h"

#include "tools/disc_check.h"

#include <span>

namespace regdisc::cli {

int runInfo(const QStringList &args);
int runQuery(const QStringList &args);
int runListing(const QStringList &args);
int runSample(const QStringList &args);
int runHolder(const QStringList &args);
int runBatch(const QStringList &args);
int runExport(const QStringList &args);
int runCheck(const QStringList &args);
int runStats(const QStringList &args);
int runCompare(const QStringList &args);
int runMeeting(const QStringList &args);

// A defect the disc check found, as `check` and `sample --after` print it: its words, code,
// KeyKind, count, file and first record numbers.
QString defectText(const DefectCount &defect);

// Every command, in the order the usage lists them.
std::span<const Command> commands();
const Command *findCommand(const QString &name);

}  // namespace regdisc::cli
