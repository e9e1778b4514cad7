/*
 * Compares the holder registers of an older and a newer disc and shows the movement. The results
 * fill six tables, a summary with its warnings set apart, four charts and a breakdown tab. run()
 * checks the two folders, then in the background opens both discs, sizes the progress bar from
 * their holder data files and calls compareRegisters. The finishing callback either keeps the
 * comparison and calls showReport(), or calls dropComparison() when the discs were refused or not
 * read. Print, PDF, export and holder lookups act only while hasComparison_ is set.
 * Double-clicking a holder in a list opens the full-register lookup on the disc of the column
 * clicked.
 */
#include "views/compare_window.h"

#include "datasets/catalogue.h"
#include "disc/data_folder.h"

#include "views/disc_identity.h"

#include "views/background_work.h"
#include "views/compare_charts.h"
#include "views/holder_window.h"
#include "views/main_menu_window.h"
#include "views/printer.h"
#include "views/qt_text.h"
#include "views/report_export.h"
#include "views/report_tables.h"
#include "views/screen_look.h"
#include "views/stats_print.h"
#include "views/window_placement.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <filesystem>

#include <cmath>
#include <memory>

namespace regdisc {

namespace {

// Creates a push button whose object name is taken as Latin-1.
QPushButton *button(const QString &text, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Chart views are antialiased and kept at least 22 by 14 line heights, measured in the view's own
// font.
QChartView *chartView(const char *name, QWidget *parent)
{
    auto *view = new QChartView(parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(view->fontMetrics().height() * 22, view->fontMetrics().height() * 14);
    return view;
}

// Looks up a report table by name. The first match wins; nullptr means the report has no such
// table, and callers then skip it.
const StatsTable *tableNamed(const StatsReport &report, const std::string &name)
{
    for (const StatsTable &t : report.tables)
        if (t.name == name)
            return &t;
    return nullptr;
}

// The columns of the lists that hold a disc's own figures.
constexpr int kOlderColumns[] = {3, 4};
// openHolder tests the clicked column against these two pairs; a click on any other column follows
// whether the holder is on the newer disc.
constexpr int kNewerColumns[] = {5, 6};

}  // namespace

// Builds, top to bottom, the two disc rows, the option row with its buttons, the progress bar, the
// hidden warning panel, the result tabs and the status line. Print, PDF and export start disabled
// until a comparison exists, and the newer disc defaults to the main menu's folder.
CompareWindow::CompareWindow(MainMenuWindow &menu)
    : ToolWindow(menu, "frm_compare", QStringLiteral("異動比較"))
{
    auto *layout = new QVBoxLayout(this);

    // The two discs: the older one picked, the newer one the main menu's unless picked.
    auto *discs = new QGridLayout;
    // Each disc row is a label, an editable folder box and a pick button whose dialog writes into
    // that same box; the box is returned for the caller to keep.
    const auto discRow = [&](int row, const QString &label, const char *box, const char *choose,
                             TextView title) {
        discs->addWidget(new QLabel(label, this), row, 0);
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(box));
        discs->addWidget(edit, row, 1);
        auto *pick = button(QStringLiteral("選擇…"), choose, this);
        discs->addWidget(pick, row, 2);
        connect(pick, &QPushButton::clicked, this, [this, edit, title] { chooseFolder(edit, title); });
        return edit;
    };
    older_ = discRow(0, QStringLiteral("舊光碟（前次過戶）"), "tx_old", "cmd_old", u"選擇舊光碟所在資料夾");
    newer_ = discRow(1, QStringLiteral("新光碟（本次過戶）"), "tx_new", "cmd_new", u"選擇新光碟所在資料夾");
    newer_->setText(qs(menu.model().folderText()));
    older_->setPlaceholderText(QStringLiteral("前一次過戶的光碟資料夾"));
    layout->addLayout(discs);

    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("買超、賣超：前"), this));
    top_ = new QSpinBox(this);
    top_->setObjectName(QStringLiteral("sp_top"));
    top_->setRange(0, 100000);
    // Both options start from CompareOptions' defaults. The percentage is stored in hundredths and
    // shown as a percent, so a default of 500 hundredths would show as 5.00.
    top_->setValue(CompareOptions{}.top);
    row->addWidget(top_);
    row->addWidget(new QLabel(QStringLiteral("名；持股比例跨越"), this));
    percent_ = new QDoubleSpinBox(this);
    percent_->setObjectName(QStringLiteral("sp_percent"));
    // The range 0.01 to 100 with two decimals corresponds to 1 to 10,000 hundredths once run()
    // rounds it.
    percent_->setRange(0.01, 100);
    percent_->setDecimals(2);
    percent_->setValue(CompareOptions{}.percentHundredths / 100.0);
    row->addWidget(percent_);
    row->addWidget(new QLabel(QStringLiteral("%"), this));
    showId_ = new QCheckBox(QStringLiteral("顯示完整統一編號"), this);
    showId_->setObjectName(QStringLiteral("chk_show_id"));
    row->addWidget(showId_);
    row->addStretch();
    run_ = button(QStringLiteral("比較"), "cmd_run", this);
    print_ = button(QStringLiteral("列印"), "cmd_print", this);
    pdf_ = button(QStringLiteral("存成 PDF…"), "cmd_pdf", this);
    export_ = button(QStringLiteral("匯出…"), "cmd_export", this);
    for (QPushButton *b : {run_, print_, pdf_, export_})
        row->addWidget(b);
    row->addWidget(closeButton());
    layout->addLayout(row);

    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("bar_progress"));
    bar_->setTextVisible(false);
    layout->addWidget(bar_);
    // What the clerk must not miss (discs that look the wrong way round), above every
    // page of the results.
    warning_ = new QFrame(this);
    warning_->setObjectName(QStringLiteral("frm_warning"));
    warning_->setFrameShape(QFrame::StyledPanel);
    // The selectors are scoped to this frame's object name and its labels, so the colours reach no
    // other widget.
    warning_->setStyleSheet(QStringLiteral("#frm_warning { background: #fff3cd; border: 2px solid #d39e00; "
                                           "border-radius: 4px; } #frm_warning QLabel { color: #533f03; }"));
    {
        auto *row = new QHBoxLayout(warning_);
        auto *icon = new QLabel(warning_);
        icon->setObjectName(QStringLiteral("lab_warning_icon"));
        // The icon is two text lines high, so it scales with the font.
        const int side = fontMetrics().height() * 2;
        icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(side, side));
        row->addWidget(icon, 0, Qt::AlignTop);
        warningText_ = newNotesLabel("lab_warning", warning_);
        QFont bold = warningText_->font();
        bold.setBold(true);
        warningText_->setFont(bold);
        row->addWidget(warningText_, 1);
    }
    // The panel stays hidden until showReport() finds at least one warning line.
    warning_->hide();
    layout->addWidget(warning_);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("tab_compare"));
    // 異動概況: what both discs hold, the movement (its six rows whole) and its charts
    // below, the page scrolled where the screen is too low for them (1366×768), so that
    // the window itself always fits.
    {
        auto *scroll = new QScrollArea(tabs_);
        scroll->setObjectName(QStringLiteral("scroll_movement"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto *page = new QWidget(scroll);
        scroll->setWidget(page);
        auto *pageLayout = new QVBoxLayout(page);
        summary_ = newNotesLabel("lab_summary", page);
        pageLayout->addWidget(summary_);
        movement_ = newReportTable("tbl_movement", page, true);
        pageLayout->addWidget(movement_);
        notes_[0] = newNotesLabel("lab_movement_notes", page);
        pageLayout->addWidget(notes_[0]);
        auto *chartLayout = new QHBoxLayout;
        charts_[0] = chartView("chart_movement_holders", page);
        charts_[1] = chartView("chart_movement_shares", page);
        chartLayout->addWidget(charts_[0]);
        chartLayout->addWidget(charts_[1]);
        pageLayout->addLayout(chartLayout, 1);
        tabs_->addTab(scroll, QStringLiteral("異動概況"));
    }
    // 買超, 賣超 and the holders that crossed the percentage: a page each, so that a list
    // shows all its rows.
    const char *listNames[] = {"tbl_buyers", "tbl_sellers", "tbl_crossings"};
    const char *titleNames[] = {"lab_buyers_title", "lab_sellers_title", "lab_crossings_title"};
    const char *noteNames[] = {"lab_buyers_notes", "lab_sellers_notes", "lab_crossings_notes"};
    const QString tabNames[] = {QStringLiteral("買超"), QStringLiteral("賣超"), QStringLiteral("跨越門檻")};
    // The three list pages are built alike. The index list means the same entry in lists_,
    // listTitles_ and notes_[1 + list], and the same buyers, sellers or crossings vector in
    // openHolder.
    for (int list = 0; list < 3; ++list) {
        auto *widget = new QWidget(tabs_);
        auto *pageLayout = new QVBoxLayout(widget);
        listTitles_[list] = new QLabel(widget);
        listTitles_[list]->setObjectName(QString::fromLatin1(titleNames[list]));
        QFont bold = listTitles_[list]->font();
        bold.setBold(true);
        listTitles_[list]->setFont(bold);
        pageLayout->addWidget(listTitles_[list]);
        lists_[list] = newReportTable(listNames[list], widget);
        lists_[list]->setToolTip(QStringLiteral("雙擊一位股東：在該欄的光碟上以全冊查詢查這位股東"));
        pageLayout->addWidget(lists_[list], 1);
        // The captured index tells openHolder which of the three holder vectors the clicked row
        // belongs to.
        connect(lists_[list], &QTableWidget::cellDoubleClicked, this,
                [this, list](int r, int c) { openHolder(list, r, c); });
        notes_[1 + list] = newNotesLabel(noteNames[list], widget);
        pageLayout->addWidget(notes_[1 + list]);
        tabs_->addTab(widget, tabNames[list]);
    }
    // The distribution, every row of it, with its paired bars below; the page scrolls
    // to them where the screen is low.
    {
        auto *scroll = new QScrollArea(tabs_);
        scroll->setObjectName(QStringLiteral("scroll_distribution"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto *page = new QWidget(scroll);
        scroll->setWidget(page);
        auto *pageLayout = new QVBoxLayout(page);
        levels_ = newReportTable("tbl_distribution", page, true);
        pageLayout->addWidget(levels_);
        notes_[4] = newNotesLabel("lab_distribution_notes", page);
        pageLayout->addWidget(notes_[4]);
        auto *chartLayout = new QHBoxLayout;
        charts_[2] = chartView("chart_levels_holders", page);
        charts_[3] = chartView("chart_levels_percent", page);
        chartLayout->addWidget(charts_[2]);
        chartLayout->addWidget(charts_[3]);
        pageLayout->addLayout(chartLayout, 1);
        tabs_->addTab(scroll, QStringLiteral("股權分散表"));
    }
    {
        auto *scroll = new QScrollArea(tabs_);
        scroll->setObjectName(QStringLiteral("scroll_structure"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto *page = new QWidget(scroll);
        scroll->setWidget(page);
        auto *pageLayout = new QVBoxLayout(page);
        structure_ = newReportTable("tbl_structure", page, true);
        pageLayout->addWidget(structure_);
        notes_[5] = newNotesLabel("lab_structure_notes", page);
        pageLayout->addWidget(notes_[5]);
        pageLayout->addStretch(1);
        tabs_->addTab(scroll, QStringLiteral("股東結構"));
    }
    breakdowns_ = new BreakdownTab(tabs_);
    tabs_->addTab(breakdowns_, QStringLiteral("縣市、年齡、國籍"));
    // The minimum size is set in line heights, so the tabs keep room for the same amount of text
    // at any font size.
    tabs_->setMinimumSize(fontMetrics().height() * 60, fontMetrics().height() * 14);
    layout->addWidget(tabs_, 1);
    status_ = newNotesLabel("lab_status", this);
    status_->setText(QStringLiteral("選擇前一次過戶的光碟（舊光碟），按「比較」。"));
    layout->addWidget(status_);

    for (QPushButton *b : {print_, pdf_, export_})
        b->setEnabled(false);
    useProgressBar(bar_);
    // A member callback, passed to exportReport together with askReplace, that asks for the
    // workbook's path, offering a default file name.
    askExportFile = [this] {
        return chooseReportFile(this, QStringLiteral("匯出異動比較"), QStringLiteral("異動比較.xlsx"));
    };
    connect(run_, &QPushButton::clicked, this, &CompareWindow::run);
    connect(print_, &QPushButton::clicked, this, [this] { print(false); });
    connect(pdf_, &QPushButton::clicked, this, [this] { print(true); });
    connect(export_, &QPushButton::clicked, this, &CompareWindow::exportTables);
    // compareReport takes the full-ID flag, so toggling the box rebuilds the whole report; with no
    // comparison there is nothing to redraw.
    connect(showId_, &QCheckBox::toggled, this, [this] {
        if (hasComparison_)
            showReport();
    });
}

// Asks the main menu's folder chooser and puts its answer in the given box. An empty answer leaves
// the box unchanged and says no folder was chosen.
void CompareWindow::chooseFolder(QLineEdit *box, TextView title)
{
    Text folder;
    {
        // The keyboard comes back here, not to the main menu that owns the dialog.
        const FocusReturn back(this);
        folder = menu_.services().chooser.choose(title);
    }
    if (folder.empty()) {
        status_->setText(QStringLiteral("未選擇資料夾。"));
        return;
    }
    box->setText(qs(folder));
}

void CompareWindow::run()
{
    if (work().running())
        return;
    // An empty box stops the run before any work starts; done() is still emitted on this path, as
    // on every other path out of run().
    if (older_->text().isEmpty() || newer_->text().isEmpty()) {
        status_->setText(older_->text().isEmpty() ? QStringLiteral("請選擇舊光碟（前次過戶）的資料夾。")
                                                  : QStringLiteral("請選擇新光碟（本次過戶）的資料夾。"));
        emit done();
        return;
    }
    // One disc against itself compares nothing: said so, and nothing is left to look as if
    // it had.
    const QString olderPlace = QFileInfo(older_->text()).canonicalFilePath();
    if (!olderPlace.isEmpty() && olderPlace == QFileInfo(newer_->text()).canonicalFilePath()) {
        dropComparison();
        status_->setText(QStringLiteral("舊光碟與新光碟是同一個資料夾，無法比較；請選擇前一次過戶的光碟。"));
        emit done();
        return;
    }
    CompareOptions options;
    options.top = top_->value();
    // The percentage is rounded to whole hundredths: 2.5 % becomes 250.
    options.percentHundredths = static_cast<int>(std::lround(percent_->value() * 100));
    // The discs and the result holders are shared pointers, captured by both the worker and the
    // finishing callback, so they outlive this call.
    auto older = std::make_shared<Disc>(tx(older_->text()));
    auto newer = std::make_shared<Disc>(tx(newer_->text()));
    auto comparison = std::make_shared<RegisterComparison>();
    auto error = std::make_shared<QString>();
    run_->setEnabled(false);
    status_->setText(QStringLiteral("比較中…"));
    work().start(
        QStringLiteral("異動比較"),
        [older, newer, options, comparison, error](SharedProgress &progress) {
            // The discs are opened in order, older first. The first that fails writes its side's
            // prefix and its error, and ends the worker with the comparison left empty.
            for (const auto &[disc, which] :
                 {std::pair{older.get(), "舊光碟："}, std::pair{newer.get(), "新光碟："}})
                if (!disc->open()) {
                    *error = QString::fromUtf8(which) + qs(disc->error());
                    return;
                }
            // The bar shows both discs' holder registers read through, then the holders
            // compared.
            std::int64_t records = 0;
            // Records are estimated as file size divided by the fixed record length and summed
            // over both discs. E.g. two 120,000-byte files with 120-byte records expect 2,000
            // steps. A size that cannot be read adds nothing.
            for (const Disc *disc : {older.get(), newer.get()}) {
                std::error_code failed;
                const auto bytes = std::filesystem::file_size(disc->dataFilePath(psmDataSet()), failed);
                if (!failed)
                    records += static_cast<std::int64_t>(
                        bytes / static_cast<std::uintmax_t>(psmDataSet().data.length));
            }
            progress.expect(records);
            *comparison = compareRegisters(*older, *newer, options, progress);
            // A refusal from compareRegisters is carried in the same error string as an open
            // failure, and the callback treats the two alike.
            if (!comparison->refusal.empty())
                *error = qs(comparison->refusal);
        },
        [this, newer, comparison, error](const BackgroundWork::Outcome &outcome) {
            run_->setEnabled(true);
            // The failure text is chosen in order: cancellation, then an error from the work
            // runner, then the worker's own error. Empty means success.
            const QString failure = outcome.cancelled          ? QStringLiteral("已取消。")
                                    : !outcome.error.isEmpty() ? outcome.error
                                                               : *error;
            status_->setText(failure);
            if (failure.isEmpty()) {
                // The result is moved into comparison_, and every page and action from here on
                // works from that copy.
                comparison_ = std::move(*comparison);
                hasComparison_ = true;
                // The two discs are the clerk's choice, whatever the main menu names.
                setResultDisc(discIdentity(newer->folderText(), newer->info()), false);
                showReport();
                status_->setText(
                    QStringLiteral("雙擊買超、賣超或跨越門檻的一位股東，在該欄的光碟上以全冊查詢查他。"));
            } else if (!outcome.cancelled && outcome.error.isEmpty()) {
                // Discs refused (or not read): the last comparison is of other discs and goes.
                dropComparison();
            } else if (hasComparison_) {
                // Only a cancellation or a runner error reaches this branch. The previous
                // comparison still matches its own discs, so it stays and the status says so; with
                // no previous comparison, only the failure is shown.
                status_->setText(failure + QStringLiteral("下方仍是上次的比較。"));
            }
            emit done();
        },
        WorkPlan{0, 0.9, {}, QStringLiteral("筆")});
}

void CompareWindow::showReport()
{
    // Rebuilds report_ from comparison_ with the current full-ID choice, then fills every page
    // from it. It runs after each successful comparison and whenever the ID box is toggled.
    report_ = compareReport(comparison_, showId_->isChecked());
    // The warnings stand apart, above the results; the rest of the summary heads the
    // overview.
    QStringList lines{qs(report_.title)};
    QStringList warnings;
    for (const Text &line : report_.summary)
        (line.starts_with(u"注意：") ? warnings : lines) << qs(line);
    summary_->setText(lines.join('\n'));
    warningText_->setText(warnings.join('\n'));
    warning_->setVisible(!warnings.isEmpty());
    // A table the report lacks is skipped, so that page's table and notes keep what they held.
    const auto show = [&](QTableWidget *table, QLabel *notes, const char *name) {
        if (const StatsTable *t = tableNamed(report_, name))
            showReportTable(table, notes, *t);
    };
    show(movement_, notes_[0], "movement");
    show(lists_[0], notes_[1], "buyers");
    show(lists_[1], notes_[2], "sellers");
    show(lists_[2], notes_[3], "crossings");
    show(levels_, notes_[4], "distribution");
    show(structure_, notes_[5], "structure");
    const char *lists[] = {"buyers", "sellers", "crossings"};
    for (int i = 0; i < 3; ++i)
        if (const StatsTable *t = tableNamed(report_, lists[i]))
            listTitles_[i]->setText(qs(t->title));
    breakdowns_->show(report_);
    // Chart index c is the CompareChart value drawn into charts_[c], for the four views in the
    // order they were created.
    for (int c = 0; c < 4; ++c)
        setChart(charts_[c], c);
    for (QPushButton *b : {print_, pdf_, export_})
        b->setEnabled(true);
    // The tabs are re-enabled here because dropComparison() disables them.
    tabs_->setEnabled(true);
}

// Empties every page and disables print, PDF, export and the tabs, so after a refusal nothing of
// the previous comparison can be printed, exported or used for a lookup.
void CompareWindow::dropComparison()
{
    hasComparison_ = false;
    comparison_ = {};
    report_ = {};
    // Nothing of the last comparison stays on any page.
    summary_->clear();
    warningText_->clear();
    warning_->hide();
    for (QTableWidget *table : {movement_, lists_[0], lists_[1], lists_[2], levels_, structure_}) {
        table->clear();
        table->setRowCount(0);
        table->setColumnCount(0);
    }
    for (QLabel *label : notes_)
        label->clear();
    for (QLabel *label : listTitles_)
        label->clear();
    breakdowns_->clear();
    for (QChartView *view : charts_) {
        // Each view gets a blank chart before its old one is deleted, so the view never holds a
        // deleted chart.
        QChart *old = view->chart();
        view->setChart(new QChart);
        delete old;
    }
    for (QPushButton *b : {print_, pdf_, export_})
        b->setEnabled(false);
    tabs_->setEnabled(false);
}

QSize CompareWindow::sizeHint() const
{
    // Room for the distribution's every row and its charts, the lists' dozen rows, the
    // breakdowns' many columns: as much of a large display as that takes, what a small
    // one has otherwise.
    const int line = fontMetrics().height();
    // The hint is at least 80 by 54 line heights; a larger natural hint wins through expandedTo.
    return QWidget::sizeHint().expandedTo(QSize(line * 80, line * 54));
}

void CompareWindow::setChart(QChartView *view, int which)
{
    // A new chart is built from comparison_ in the screen font and installed before the chart it
    // replaces is deleted, the same order as in dropComparison().
    QChart *old = view->chart();
    view->setChart(createCompareChart(static_cast<CompareChart>(which), comparison_, screenFontFamily()));
    delete old;
}

void CompareWindow::openHolder(int list, int row, int column)
{
    // Double-clicks are ignored with no comparison, outside the three lists, or on a row beyond
    // the chosen vector.
    if (!hasComparison_ || list < 0 || list > 2)
        return;
    const std::vector<HolderChange> &holders = list == 0   ? comparison_.buyers
                                               : list == 1 ? comparison_.sellers
                                                           : comparison_.crossings;
    if (row < 0 || row >= static_cast<int>(holders.size()))
        return;
    const HolderChange &h = holders[static_cast<size_t>(row)];
    const auto in = [&](const int(&columns)[2]) { return column == columns[0] || column == columns[1]; };
    // Columns 3 and 4 choose the older disc and 5 and 6 the newer. Any other column chooses the
    // newer disc when the holder is on it, and the older disc otherwise.
    const bool older = in(kOlderColumns) || (!in(kNewerColumns) && !h.onNewer);
    const Text folder = older ? comparison_.olderFolder : comparison_.newerFolder;
    // A holder compared by account, or one with no ID, is looked up by account number instead of
    // ID.
    const bool byAccount = h.byAccount || h.id.empty();
    // The lookup window is created on the first double-click and reused after that; it is deleted
    // when it closes.
    if (!holder_) {
        holder_ = new HolderWindow(menu_);
        holder_->setAttribute(Qt::WA_DeleteOnClose);
        // Beside the main menu and cascaded from the windows open, as the 工具 menu opens it.
        placeBesideMenu(holder_, &menu_, menu_.openWindows());
    }
    holder_->show();
    holder_->raise();
    holder_->activateWindow();
    holder_->lookUp(folder, byAccount ? KeyClass::Account : KeyClass::Id, byAccount ? h.account : h.id, true);
    status_->setText(QStringLiteral("全冊查詢：") +
                     (older ? QStringLiteral("舊光碟 ") : QStringLiteral("新光碟 ")) + qs(folder) +
                     QStringLiteral(" 的 ") + qs(h.name) + QStringLiteral("（") +
                     qs(shownId(h, showId_->isChecked())) + QStringLiteral("）。"));
}

void CompareWindow::print(bool toPdf)
{
    if (!hasComparison_)
        return;
    // The report and comparison are copied first, and the paint callback works only on these
    // copies.
    const StatsReport report = report_;
    const RegisterComparison comparison = comparison_;
    menu_.services().printer.printPages(
        [&](QPagedPaintDevice &device) { return paintCompareReport(report, comparison, device); },
        QStringLiteral("異動比較"), this, toPdf);
}

void CompareWindow::exportTables()
{
    // The export inputs are the older disc's folders followed by the newer disc's. When
    // exportReport returns a message it goes to the status line; otherwise the status is left as
    // it is.
    if (!hasComparison_)
        return;
    std::vector<std::filesystem::path> inputs = discFolders(tx(older_->text()));
    for (const std::filesystem::path &folder : discFolders(tx(newer_->text())))
        inputs.push_back(folder);
    if (const std::optional<QString> outcome =
            exportReport(this, {report_, compareTableNames(), std::move(inputs), askExportFile, askReplace}))
        status_->setText(*outcome);
}

}  // namespace regdisc
