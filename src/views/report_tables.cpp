/*
 * Builds and fills the report tables that the statistics and comparison windows show.
 * showReportTable clears a table widget and writes a StatsTable's headings and cells into it. For
 * a ReportTableView it then calls measure, which records each column's natural width in widths_
 * and runs fit; fit runs again on every resize, sharing the viewport's spare width among the
 * columns. BreakdownTab builds its three pages once, and show fills them from the report's tables
 * named county, age and nationality.
 */
#include "views/report_tables.h"

#include "views/qt_text.h"

#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include <numeric>

namespace regdisc {

namespace {

// Each name here pairs by index with the tab caption below it, and the constructor also builds the
// object names from it (tbl_county, lab_county_title, lab_county_notes).
const char *const kBreakdowns[] = {"county", "age", "nationality"};
const char *const kBreakdownTabs[] = {"縣市", "年齡", "國籍"};

}  // namespace

ReportTableView::ReportTableView(bool allRows, QWidget *parent) : QTableWidget(parent), allRows_(allRows)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A row is one line of the table's font plus 4 pixels; rowsHeight multiplies this fixed size
    // by the number of rows shown.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setStretchLastSection(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // With allRows the widget asks to be as tall as every row, so a vertical bar is never needed;
    // the fixed vertical policy keeps the layout from stretching or squeezing it.
    setVerticalScrollBarPolicy(allRows ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setAlternatingRowColors(true);
    setSizePolicy(allRows ? QSizePolicy::Preferred : QSizePolicy::Expanding,
                  allRows ? QSizePolicy::Fixed : QSizePolicy::Expanding);
}

void ReportTableView::measure()
{
    widths_.assign(static_cast<size_t>(columnCount()), 0);
    // The width of one CJK character serves as padding: a heading gets it on both sides, a cell
    // once.
    const int padding = fontMetrics().horizontalAdvance(QStringLiteral("證"));
    for (int c = 0; c < columnCount(); ++c) {
        // Starting from the header's own hint keeps a column no narrower than Qt would make it,
        // even when its heading and cells are empty.
        int width = horizontalHeader()->sectionSizeHint(c);
        if (const QTableWidgetItem *head = horizontalHeaderItem(c))
            width = std::max(width,
                             horizontalHeader()->fontMetrics().horizontalAdvance(head->text()) + 2 * padding);
        for (int r = 0; r < rowCount(); ++r)
            if (const QTableWidgetItem *cell = item(r, c))
                width = std::max(width, fontMetrics().horizontalAdvance(cell->text()) + padding);
        widths_[static_cast<size_t>(c)] = width;
    }
    // contentWidth sums widths_, so the layout must be told to ask for sizeHint again.
    updateGeometry();
    fit();
}

QSize ReportTableView::sizeHint() const
{
    return {contentWidth(), allRows_ ? rowsHeight() : rowsHeight(12)};
}

QSize ReportTableView::minimumSizeHint() const
{
    return {contentWidth(), allRows_ ? rowsHeight() : rowsHeight(6)};
}

void ReportTableView::resizeEvent(QResizeEvent *event)
{
    QTableWidget::resizeEvent(event);
    fit();
}

int ReportTableView::contentWidth() const
{
    // Without allRows, the width of a vertical scroll bar is added, so the bar can appear without
    // covering the last column.
    return std::accumulate(widths_.begin(), widths_.end(), 0) + 2 * frameWidth() +
           (allRows_ ? 0 : style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

int ReportTableView::rowsHeight(int rows) const
{
    // A negative count means every row; otherwise at most `rows`, but never more than the table
    // has and never fewer than one. With 3 rows, rowsHeight(12) counts 3; with 0 rows it counts 1,
    // so an empty table still asks for one row.
    const int shown = rows < 0 ? rowCount() : std::min(rows, std::max(rowCount(), 1));
    return horizontalHeader()->sizeHint().height() + shown * verticalHeader()->defaultSectionSize() +
           2 * frameWidth() + 1;
}

void ReportTableView::fit()
{
    const int total = std::accumulate(widths_.begin(), widths_.end(), 0);
    // Before measure has run, or with no columns, there is nothing to share out; this also keeps
    // the division below from dividing by zero.
    if (total <= 0)
        return;
    const int room = viewport()->width();
    const int extra = std::max(0, room - total);
    int given = 0;
    for (int c = 0; c < columnCount(); ++c) {
        const int own = widths_[static_cast<size_t>(c)];
        // The spare width is shared in proportion to each column's own width. With widths 100 and
        // 300 and a 600-pixel viewport, extra is 200, so the columns become 150 and 450.
        int width = own + extra * own / total;
        // The last column takes whatever room the others left, which absorbs pixels lost to
        // integer division. When the columns are wider than the viewport, extra is 0, every column
        // keeps its own width, and the view scrolls.
        if (c == columnCount() - 1 && extra > 0)
            width = std::max(own, room - given);
        horizontalHeader()->resizeSection(c, width);
        given += width;
    }
}

ReportTableView *newReportTable(const char *objectName, QWidget *parent, bool allRows)
{
    auto *table = new ReportTableView(allRows, parent);
    table->setObjectName(QString::fromLatin1(objectName));
    return table;
}

QLabel *newNotesLabel(const char *objectName, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

void showReportTable(QTableWidget *table, QLabel *notes, const StatsTable &t)
{
    // clear drops the old items and header labels, so cells of a previous, larger table do not
    // linger.
    table->clear();
    table->setColumnCount(static_cast<int>(t.columns.size()));
    table->setRowCount(static_cast<int>(t.rows.size()));
    QStringList heading;
    for (const TableColumn &c : t.columns)
        heading << qs(c.label);
    table->setHorizontalHeaderLabels(heading);
    for (int r = 0; r < table->rowCount(); ++r) {
        const auto &row = t.rows[static_cast<size_t>(r)];
        // A row shorter than the columns leaves its last cells empty; cells beyond the last column
        // are not shown.
        for (int c = 0; c < table->columnCount() && c < static_cast<int>(row.size()); ++c) {
            auto *item = new QTableWidgetItem(qs(row[static_cast<size_t>(c)].text));
            if (t.columns[static_cast<size_t>(c)].type == CellType::Number)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table->setItem(r, c, item);
        }
    }
    // Only a ReportTableView has measured, proportionally shared widths; any other QTableWidget
    // falls back to Qt's fit to contents.
    if (auto *report = dynamic_cast<ReportTableView *>(table))
        report->measure();
    else
        table->resizeColumnsToContents();
    // notes may be null; each note becomes its own line, prefixed with 註：.
    if (notes) {
        QStringList lines;
        for (const Text &note : t.notes)
            lines << QStringLiteral("註：") + qs(note);
        notes->setText(lines.join('\n'));
    }
}

BreakdownTab::BreakdownTab(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tab_breakdowns"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("tab_breakdown_pages"));
    tabs_->setDocumentMode(true);
    for (int i = 0; i < 3; ++i) {
        const std::string name = kBreakdowns[i];
        auto *page = new QWidget(tabs_);
        auto *layout = new QVBoxLayout(page);
        titles_[i] = new QLabel(page);
        titles_[i]->setObjectName(QString::fromStdString("lab_" + name + "_title"));
        QFont bold = titles_[i]->font();
        bold.setBold(true);
        titles_[i]->setFont(bold);
        layout->addWidget(titles_[i]);
        tables_[i] = newReportTable(("tbl_" + name).c_str(), page);
        // Stretch factor 1 gives the table the page's spare height, while the title and notes keep
        // their own.
        layout->addWidget(tables_[i], 1);
        notes_[i] = newNotesLabel(("lab_" + name + "_notes").c_str(), page);
        layout->addWidget(notes_[i]);
        tabs_->addTab(page, QString::fromUtf8(kBreakdownTabs[i]));
    }
    outer->addWidget(tabs_);
}

void BreakdownTab::show(const StatsReport &report)
{
    // Each page takes every report table of its name, so when two share a name the last one shows.
    // A name the report lacks leaves that page as it was.
    for (int i = 0; i < 3; ++i)
        for (const StatsTable &t : report.tables)
            if (t.name == kBreakdowns[i]) {
                titles_[i]->setText(qs(t.title));
                showReportTable(tables_[i], notes_[i], t);
            }
}

void BreakdownTab::clear()
{
    for (int i = 0; i < 3; ++i) {
        titles_[i]->clear();
        // clear only empties the items and headings; the counts are set to zero so that no blank
        // grid remains.
        tables_[i]->clear();
        tables_[i]->setRowCount(0);
        tables_[i]->setColumnCount(0);
        notes_[i]->clear();
    }
}

}  // namespace regdisc
