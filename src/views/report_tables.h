// A report's tables in the windows: one table with the rules under it, and the tab of
// where and who the holders are (縣市, 年齡, 國籍) that the statistics and the comparison
// windows share.
#pragma once

#include "tools/stats_report.h"

#include <QTableWidget>
#include <QWidget>

#include <vector>

class QLabel;
class QTabWidget;

namespace regdisc {

// A table of a report: read-only, alternating rows, no row numbers, rows one line of text
// high; every column at least as wide as its heading and its values, the room left
// shared out among them in proportion, so that no width stands blank beside the table.
// As tall as all its rows where `allRows` (it never scrolls then); otherwise it scrolls
// and asks for a dozen rows.
class ReportTableView : public QTableWidget {
public:
    ReportTableView(bool allRows, QWidget *parent);

    // The columns' widths for the values now in the table.
    void measure();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int contentWidth() const;
    int rowsHeight(int rows = -1) const;
    // The viewport's width shared out: each column its own width and its part of the rest.
    void fit();

    bool allRows_;
    std::vector<int> widths_;
};

// Fills a table widget with a report's table (numbers to the right) and a label with the
// rules under it.
void showReportTable(QTableWidget *table, QLabel *notes, const StatsTable &t);

// A report table named `objectName` (see ReportTableView).
ReportTableView *newReportTable(const char *objectName, QWidget *parent, bool allRows = false);

// A label of a table's rules or of how a run went, named `objectName`: it wraps its
// lines, and the clerk can select and copy its text.
QLabel *newNotesLabel(const char *objectName, QWidget *parent);

// The breakdowns on tabs of their own (縣市, 年齡, 國籍), each with its title, its table
// over the page's whole width and its rules: tbl_county, tbl_age, tbl_nationality and
// their lab_…_title, lab_…_notes.
class BreakdownTab : public QWidget {
    Q_OBJECT
public:
    explicit BreakdownTab(QWidget *parent);
    // Shows the report's tables named county, age and nationality.
    void show(const StatsReport &report);
    // Shows nothing: titles, tables and rules emptied.
    void clear();

private:
    QTabWidget *tabs_ = nullptr;
    QLabel *titles_[3] = {};
    QTableWidget *tables_[3] = {};
    QLabel *notes_[3] = {};
};

}  // namespace regdisc
