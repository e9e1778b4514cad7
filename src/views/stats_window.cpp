/*
 * Drives the 股權統計 window: an options row, a thin progress bar, a summary label, three scrolled tab
 * pages that each hold a table, its charts and its notes, and a breakdown tab. run() reads the
 * disc on the background work. Only when the run succeeds are the statistics, options and disc
 * info stored and showReport() called, which refills every table, chart and label from those
 * stored values. Each page's TableAndCharts flips between charts beside and charts below the table
 * as its scroll area is resized, and again after showReport(). The window grows to fit its
 * contents once, after the first report. Print and export stay disabled until that first report.
 */
#include "views/stats_window.h"
#include "disc/data_folder.h"

#include "views/background_work.h"
#include "views/main_menu_window.h"
#include "views/printer.h"
#include "views/qt_text.h"
#include "views/report_export.h"
#include "views/report_tables.h"
#include "views/screen_look.h"
#include "views/stats_charts.h"
#include "views/stats_print.h"
#include "views/tool_messages.h"
#include "views/window_placement.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>
#include <memory>
#include <numeric>

namespace regdisc {

// A table with its charts: beside it where the page is wide enough for both, below it
// otherwise; the charts of a page beside each other under the table, above each other
// beside it. The room is the width its scroll area shows, not the page's own width, which
// follows what it holds.
class TableAndCharts : public QWidget {
public:
    // When there are charts, the table gets stretch 0 and sits at the top, so the chart column
    // takes all spare width. Without charts the table alone takes it, and chartsLayout_ stays
    // null; fitWidth() returns before reaching it in that case.
    TableAndCharts(QWidget *table, const std::vector<QWidget *> &charts, QWidget *parent)
        : QWidget(parent), table_(table), charts_(charts)
    {
        layout_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
        layout_->setContentsMargins(0, 0, 0, 0);
        if (charts.empty())
            layout_->addWidget(table, 1);
        else
            layout_->addWidget(table, 0, Qt::AlignTop);
        if (charts.empty())
            return;
        // The chart column starts top-to-bottom because the outer layout starts left-to-right. The
        // two directions are always crossed: charts stack beside the table and line up under it.
        chartsLayout_ = new QBoxLayout(QBoxLayout::TopToBottom);
        for (QWidget *chart : charts)
            chartsLayout_->addWidget(chart, 1);
        layout_->addLayout(chartsLayout_, 1);
    }

    // The width the table and its charts need side by side.
    int besideWidth() const
    {
        if (charts_.empty())
            return table_->minimumSizeHint().width();
        // Beside the table, the charts stack in one column, so the column needs only one chart's
        // width. The first chart's minimum size, or its hint if that is larger, stands for all of
        // them. Example: table 400 + spacing 6 + chart 270 = 676.
        const int chartWidth =
            charts_.front()->minimumSize().expandedTo(charts_.front()->minimumSizeHint()).width();
        return table_->minimumSizeHint().width() + layout_->spacing() + chartWidth;
    }

    // `width` is the room the page may take, without its margins. With the example above, 700
    // keeps the charts beside the table and 600 moves them below it. Pages without charts never
    // change.
    void fitWidth(int width)
    {
        if (charts_.empty())
            return;
        const bool beside = width >= besideWidth();
        const auto direction = beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        // A resize that leaves the choice as it was changes nothing, so the layout is not redone
        // on every resize.
        if (layout_->direction() == direction)
            return;
        layout_->setDirection(direction);
        chartsLayout_->setDirection(beside ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    }

private:
    QWidget *table_;
    std::vector<QWidget *> charts_;
    QBoxLayout *layout_ = nullptr;
    QBoxLayout *chartsLayout_ = nullptr;
};

namespace {

QPushButton *button(const QString &text, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

}  // namespace

// The order matters. The options row creates the buttons and spin boxes that connectActions()
// wires. tabs_ must exist before addTablePage() parents its scroll areas to it. connectActions()
// comes last because it refers to all of them.
StatsWindow::StatsWindow(MainMenuWindow &menu) : ToolWindow(menu, "frm_stats", QStringLiteral("股權統計"))
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(fontMetrics().height() / 3);
    layout->addLayout(buildOptionsRow());
    buildProgressAndSummary(layout);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("tab_stats"));
    addTablePage(kDistributionPage, QStringLiteral("股權分散表"), "tbl_distribution",
                 "lab_distribution_notes",
                 {{kHoldersChart, "chart_holders"}, {kSharesChart, "chart_shares"}});
    addTablePage(kStructurePage, QStringLiteral("股東結構"), "tbl_structure", "lab_structure_notes",
                 {{kStructureChart, "chart_structure"}});
    addTablePage(kPrincipalPage, QStringLiteral("主要股東"), "tbl_principal", "lab_principal_notes", {});
    breakdowns_ = new BreakdownTab(tabs_);
    tabs_->addTab(breakdowns_, QStringLiteral("縣市、年齡、國籍"));
    layout->addWidget(tabs_, 1);
    layout->addLayout(buildStatusRow());
    connectActions();
}

// 主要股東：持股前 N 名，及持股比例達 P% 以上者, 顯示完整統一編號, and the buttons.
QHBoxLayout *StatsWindow::buildOptionsRow()
{
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("主要股東：持股前"), this));
    top_ = new QSpinBox(this);
    top_->setObjectName(QStringLiteral("sp_top"));
    // The options' starting values come from the default options_. They become the counted values
    // only after a run succeeds.
    top_->setRange(0, 100000);
    top_->setValue(options_.top);
    row->addWidget(top_);
    row->addWidget(new QLabel(QStringLiteral("名，及持股比例達"), this));
    percent_ = new QDoubleSpinBox(this);
    percent_->setObjectName(QStringLiteral("sp_percent"));
    // The percentage is kept in hundredths. 5.25 shown here is stored as 525 by run(), and 525
    // comes back as 525 / 100.0 = 5.25.
    percent_->setRange(0.01, 100);
    percent_->setDecimals(2);
    percent_->setValue(options_.percentHundredths / 100.0);
    row->addWidget(percent_);
    row->addWidget(new QLabel(QStringLiteral("% 以上者"), this));
    showId_ = new QCheckBox(QStringLiteral("顯示完整統一編號"), this);
    showId_->setObjectName(QStringLiteral("chk_show_id"));
    row->addWidget(showId_);
    row->addStretch();
    run_ = button(QStringLiteral("統計"), "cmd_run", this);
    print_ = button(QStringLiteral("列印"), "cmd_print", this);
    pdf_ = button(QStringLiteral("存成 PDF…"), "cmd_pdf", this);
    export_ = button(QStringLiteral("匯出…"), "cmd_export", this);
    for (QPushButton *b : {run_, print_, pdf_, export_})
        row->addWidget(b);
    return row;
}

void StatsWindow::buildProgressAndSummary(QVBoxLayout *layout)
{
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("bar_progress"));
    bar_->setTextVisible(false);
    bar_->setRange(0, 1000);
    bar_->setValue(0);
    // Half a line high, with no text: just a thin strip above the summary.
    bar_->setMaximumHeight(fontMetrics().height() / 2);
    layout->addWidget(bar_);
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("lab_summary"));
    summary_->setWordWrap(true);
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(summary_);
}

// A tab with a table, its charts beside or below it and its notes; the page scrolls only
// where the display is smaller than the window needs.
void StatsWindow::addTablePage(int page, const QString &title, const char *tableName, const char *notesName,
                               std::initializer_list<std::pair<int, const char *>> charts)
{
    const int line = fontMetrics().height();
    auto *scroll = new QScrollArea(tabs_);
    // The content follows the viewport's size, so scroll bars appear only when the content's
    // minimum size is larger than the viewport.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *pageLayout = new QVBoxLayout(content);
    pageLayout->setContentsMargins(line / 3, line / 3, line / 3, line / 3);
    pageLayout->setSpacing(line / 3);
    // The distribution and the structure show every row; the principal holders scroll.
    tables_[page] = newReportTable(tableName, content, page != kPrincipalPage);
    std::vector<QWidget *> views;
    for (const auto &[chart, name] : charts) {
        charts_[chart] = new QChartView(content);
        charts_[chart]->setObjectName(QString::fromLatin1(name));
        charts_[chart]->setRenderHint(QPainter::Antialiasing);
        // Each chart gets at least 18 × 10 lines. This minimum width is the chart width that
        // besideWidth() counts on.
        charts_[chart]->setMinimumSize(line * 18, line * 10);
        views.push_back(charts_[chart]);
    }
    pages_[page] = new TableAndCharts(tables_[page], views, content);
    pageLayout->addWidget(pages_[page], 1);
    scrolls_[page] = scroll;
    // The scroll area's resize events reach eventFilter(), which refits this page to the new
    // width.
    scroll->installEventFilter(this);
    notes_[page] = newNotesLabel(notesName, content);
    pageLayout->addWidget(notes_[page]);
    // The scroll area gets its content only after the content's layout is complete.
    scroll->setWidget(content);
    tabs_->addTab(scroll, title);
}

QHBoxLayout *StatsWindow::buildStatusRow()
{
    auto *bottom = new QHBoxLayout;
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("lab_status"));
    status_->setWordWrap(true);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bottom->addWidget(status_, 1);
    bottom->addWidget(closeButton());
    return bottom;
}

void StatsWindow::connectActions()
{
    // Printing and exporting wait for the first report; showReport() turns these buttons on.
    for (QPushButton *b : {print_, pdf_, export_})
        b->setEnabled(false);
    // The work is replaced by one that drives bar_. This happens here, before any run can start.
    useProgressBar(bar_);
    // This is the default file question. Tests can assign their own function after the window is
    // built.
    askExportFile = [this] {
        return chooseReportFile(this, QStringLiteral("匯出統計表"), QStringLiteral("股權統計.xlsx"));
    };
    connect(run_, &QPushButton::clicked, this, &StatsWindow::run);
    connect(print_, &QPushButton::clicked, this, [this] { print(false); });
    connect(pdf_, &QPushButton::clicked, this, [this] { print(true); });
    connect(export_, &QPushButton::clicked, this, &StatsWindow::exportTables);
    // Showing or hiding the full ID rebuilds the report from the stored statistics without reading
    // the disc again. Before any statistics exist, nothing is shown.
    connect(showId_, &QCheckBox::toggled, this, [this] {
        if (hasStats_)
            showReport();
    });
    // Enter in either number recounts with it.
    for (QWidget *box : {static_cast<QWidget *>(top_), static_cast<QWidget *>(percent_)})
        box->installEventFilter(this);
}

bool StatsWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The new width of the scroll area is handed to its page. The event is not consumed, so the
    // scroll area still handles it.
    for (int i = 0; i < 3; ++i)
        if (watched == scrolls_[i] && event->type() == QEvent::Resize)
            fitPage(i, static_cast<QResizeEvent *>(event)->size().width());
    // Enter in either spin box is consumed here, so it goes no further than starting a run.
    if ((watched == top_ || watched == percent_) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The typed number is taken as the box would take it on leaving.
            static_cast<QAbstractSpinBox *>(watched)->interpretText();
            run();
            return true;
        }
    }
    return ToolWindow::eventFilter(watched, event);
}

void StatsWindow::run()
{
    // Only one run at a time. A call while work runs does nothing, and the 統計 button is also
    // disabled until the run ends.
    if (work().running())
        return;
    // The options are read now but reach options_ only if the run succeeds, so a failed run leaves
    // the last report's options in place.
    StatsOptions options;
    options.top = top_->value();
    options.percentHundredths = static_cast<int>(std::lround(percent_->value() * 100));
    // The disc, the result and the error text are shared between the worker function, which fills
    // them, and the finishing function, which reads them after the work ends.
    auto disc = std::make_shared<Disc>(menu_.model().folderText());
    auto stats = std::make_shared<HolderStats>();
    auto error = std::make_shared<QString>();
    run_->setEnabled(false);
    status_->setText(QStringLiteral("統計中…"));
    work().start(
        QStringLiteral("股權統計"),
        [disc, options, stats, error](SharedProgress &progress) {
            // A disc that cannot be opened leaves stats untouched and only sets the error.
            if (!disc->open()) {
                *error = qs(disc->error());
                return;
            }
            *stats = computeHolderStats(*disc, options, progress);
            // A register that is not present counts as a failure, with the state's text after the
            // register's name.
            if (stats->state != RegisterState::Present)
                *error = QStringLiteral("證券所有人名冊：") + qs(stateText(stats->state));
        },
        [this, disc, options, stats, error](const BackgroundWork::Outcome &outcome) {
            run_->setEnabled(true);
            // The message is chosen in this order: cancellation, then an error from the work
            // itself (rephrased in Chinese by toolError), then the worker's own error. It is empty
            // only when the run succeeded.
            const QString failure = outcome.cancelled ? QStringLiteral("已取消。")
                                    : !outcome.error.isEmpty()
                                        ? toolError(outcome.error, QStringLiteral("股權統計"))
                                        : *error;
            status_->setText(failure);
            if (failure.isEmpty()) {
                stats_ = *stats;
                options_ = options;
                info_ = disc->info();
                hasStats_ = true;
                setResultDisc(discIdentity(disc->folderText(), disc->info()));
                showReport();
            } else if (hasStats_) {
                status_->setText(failure + QStringLiteral("下方仍是上次的統計。"));
            }
            // done is emitted after every run: counted, failed or cancelled.
            emit done();
        });
}

// The page layout's left and right margins are taken off the scroll area's width. Example: 800
// wide with 5-pixel margins gives the page 790.
void StatsWindow::fitPage(int page, int width)
{
    const QMargins margins = scrolls_[page]->widget()->layout()->contentsMargins();
    pages_[page]->fitWidth(width - margins.left() - margins.right());
}

void StatsWindow::showReport()
{
    // The report is rebuilt each time from the stored stats_, info_ and options_ plus the
    // checkbox, never from the spin boxes' current values.
    report_ = statsReport(stats_, info_, options_, showId_->isChecked());
    QStringList lines{qs(report_.title)};
    for (const Text &line : report_.summary)
        lines << qs(line);
    summary_->setText(lines.join('\n'));
    // At most three tables are shown, and fewer if the report has fewer.
    for (size_t i = 0; i < 3 && i < report_.tables.size(); ++i)
        showReportTable(tables_[i], notes_[i], report_.tables[i]);
    for (int c = 0; c < 3; ++c)
        setChart(charts_[c], c);
    breakdowns_->show(report_);
    // The tables' new widths decide again where their charts go.
    for (int i = 0; i < 3; ++i)
        fitPage(i, scrolls_[i]->width());
    for (QPushButton *b : {print_, pdf_, export_})
        b->setEnabled(true);
    // Only the first report resizes the window. Later runs leave the clerk's own window size
    // alone.
    if (!grown_) {
        // The first tables: the window takes the room they need, as far as the display has it.
        grown_ = true;
        growToContents();
    }
}

void StatsWindow::growToContents()
{
    // A maximized or full-screen window keeps its size.
    if (isMaximized() || isFullScreen())
        return;
    // The layout is activated first so that the size hints read below reflect the newly filled
    // tables.
    ensurePolished();
    layout()->activate();
    const QRect area = availableArea(this);
    const QRect frame = frameGeometry();
    // These are the frame's margins around the client area: the title bar and borders.
    const QMargins margins(geometry().left() - frame.left(), geometry().top() - frame.top(),
                           frame.right() - geometry().right(), frame.bottom() - geometry().bottom());
    // room is the largest client area that fits the display once the frame is around it.
    const QSize room = area.size().shrunkBy(margins);
    // What the pages need beyond the room the page shown has now (the pages share it),
    // and wide enough for every table with its charts beside it, where the display allows.
    const QSize shown = static_cast<QScrollArea *>(tabs_->currentWidget())->viewport()->size();
    const int line = fontMetrics().height();
    QSize more(0, 0);
    for (int i = 0; i < 3; ++i) {
        const QMargins margins = scrolls_[i]->widget()->layout()->contentsMargins();
        // more is the largest growth any page needs, in each direction separately.
        more = more.expandedTo(scrolls_[i]->widget()->sizeHint() - shown);
        more.setWidth(std::max(more.width(), pages_[i]->besideWidth() + margins.left() + margins.right() +
                                                 line - shown.width()));
    }
    // Negative needs count as zero, so the window never shrinks here. It also never grows past
    // room.
    QSize wanted = (size() + more.expandedTo(QSize(0, 0))).boundedTo(room);
    if (wanted == size())
        return;
    // Still on the display: moved back in where the larger frame would leave it.
    QRect moved(frame.topLeft(), wanted.grownBy(margins));
    // Parts past the right or bottom edge are pushed back in; then the left and top are kept
    // inside the area.
    if (moved.right() > area.right())
        moved.moveRight(area.right());
    if (moved.bottom() > area.bottom())
        moved.moveBottom(area.bottom());
    moved.moveLeft(std::max(moved.left(), area.left()));
    moved.moveTop(std::max(moved.top(), area.top()));
    // Moved so, it must not hide a title bar it left in sight where it was placed: then it
    // grows from where it stands, to the right and downwards only.
    const int title = std::max(margins.top(), line * 3 / 2);
    QList<QRect> others{menu_.frameGeometry()};
    for (const QWidget *w : menu_.openWindows())
        if (w != this)
            others.push_back(w->frameGeometry());
    // A move counts as hiding only if it covers a title bar of the menu or another open window
    // that the window's current frame leaves in sight.
    const bool hides = std::any_of(others.begin(), others.end(), [&](const QRect &other) {
        return hidesTitleBar(moved, other, title) && !hidesTitleBar(frame, other, title);
    });
    if (hides) {
        // This is the room from the frame's top-left corner to the area's bottom-right, without
        // the frame, and never less than the current size. Capping to it makes the window grow
        // right and down only, in place.
        const QSize here = QSize(area.x() + area.width() - frame.x(), area.y() + area.height() - frame.y())
                               .shrunkBy(margins)
                               .expandedTo(size());
        wanted = wanted.boundedTo(here);
        moved = QRect(frame.topLeft(), wanted.grownBy(margins));
    }
    resize(wanted);
    move(moved.topLeft());
}

void StatsWindow::setChart(QChartView *view, int which)
{
    if (!view)
        return;
    // The view gives up the old chart without deleting it, so it is deleted here, after the new
    // chart has replaced it.
    QChart *old = view->chart();
    view->setChart(createStatsChart(static_cast<StatsChart>(which), stats_, screenFontFamily()));
    delete old;
}

void StatsWindow::print(bool toPdf)
{
    if (!hasStats_)
        return;
    // The painting function refers to these local copies rather than to report_ and stats_.
    const StatsReport report = report_;
    const HolderStats stats = stats_;
    menu_.services().printer.printPages(
        [&](QPagedPaintDevice &device) { return paintStatsReport(report, stats, device); },
        QStringLiteral("股權統計"), this, toPdf);
}

void StatsWindow::exportTables()
{
    if (!hasStats_)
        return;
    // The status changes only when exportReport returns a text; an empty result leaves it as it
    // was.
    if (const std::optional<QString> outcome =
            exportReport(this, {report_, statsTableNames(), discFolders(menu_.model().folderText()),
                                askExportFile, askReplace}))
        status_->setText(*outcome);
}

}  // namespace regdisc
