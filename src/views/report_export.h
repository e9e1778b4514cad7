// 匯出… of the report windows (股權統計, 異動比較): the save dialog offers the formats of the
// reports, the workbook first; the report's tables are written to the file chosen, and to
// a file per table beside it in CSV, after asking before files there are replaced.
#pragma once

#include "tools/stats_report.h"

#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace regdisc {

// The save dialog of a report: `title` over it, `name` the file suggested.
QString chooseReportFile(QWidget *owner, const QString &title, const QString &name);

struct ReportExport {
    const StatsReport &report;
    std::vector<std::string> tables;  // the names writeStatsReport gives the tables
    std::vector<std::filesystem::path> inputs;  // the discs' folders, where no file may go
    // The file chosen, empty when the clerk cancels.
    std::function<QString()> askFile;
    // Whether the files of the tables that are there already may be replaced (a question
    // box when not set).
    std::function<bool(const QStringList &files)> askReplace;
};

// Exports the report as `how` says; what the status line says of it, none when the clerk
// cancelled the save dialog.
std::optional<QString> exportReport(QWidget *owner, const ReportExport &how);

}  // namespace regdisc
