// The whole-disc tools as the clerk reaches them: the 工具 menu on the main menu, each
// tool's window, its results, and a double click on a found record opening the register's
// screen at that record.
#include "gui_support.h"

#include "../tools_support.h"
#include "views/batch_window.h"
#include "views/check_window.h"
#include "views/export_window.h"
#include "views/holder_window.h"
#include "views/query_screen_window.h"
#include "views/stats_window.h"

#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

using namespace regdisc;
using namespace regdisc::guitest;

namespace {

// The holder disc with its two count listings: every register the tools report on.
struct HolderDisc {
    // The folder is ready before the body runs, since the member QTemporaryDir is constructed
    // first, so each test gets its own disc that it may damage without touching the others.
    HolderDisc()
    {
        // Converts the QString path once for the helpers that take a std::filesystem path.
        const std::filesystem::path folder = dir.path().toStdString();
        test::writeHolderDisc(folder);
        // The ptr and lnx listings for T01 are the two listings the check window later counts
        // beside security.txt and the fourteen registers.
        writeListing(folder, u"T01", "ptr", {u"股東名冊總筆數：5"});
        writeListing(folder, u"T01", "lnx", {u"2330"});
    }
    // Owns the files, and QTemporaryDir removes the folder when the struct goes out of scope.
    QTemporaryDir dir;
};

// Chooses a tool from the 工具 menu of the main menu's menu bar; the tool's window.
QTreeWidgetItem *group(QTreeWidget *tree, const QString &ext)
{
    // Only top-level rows are searched, and a row matches when it begins with the register name
    // followed by a space, so "ps" never matches "psm …". The first such row is returned, or null
    // when no row starts that way.
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(0).startsWith(ext + " "))
            return tree->topLevelItem(i);
    return nullptr;
}

// The tree is scrolled first because visualItemRect of a row outside the viewport would give a
// point that the clicks miss.
void doubleClick(QTreeWidget *tree, QTreeWidgetItem *item)
{
    tree->scrollToItem(item);
    const QPoint at = tree->visualItemRect(item).center();
    // A plain click makes the row current, then the double click is sent at the same point in
    // viewport coordinates.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
}

}  // namespace

// Each tool is driven through the main menu by typing and clicking. The tools finish after the
// click returns, so each test waits on the window's own completion signal before it reads any
// results.
class ToolWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test slot, so its setup is shared by every test below.
    void initTestCase() { setUpApplication(); }

    // Separators are skipped when the tool entries are collected, so the expected list does not
    // depend on how the menu is grouped.
    void menuBarSitsAboveTheUnchangedMenu()
    {
        HolderDisc disc;
        Menu menu(disc.dir.path());
        auto *bar = child<QMenuBar>(menu.window.get(), "menu_bar");
        QVERIFY(bar);
        QStringList titles;
        for (QAction *a : bar->actions())
            titles << a->text();
        // The texts keep their &-marked accelerator letters, because QAction::text returns them as
        // set.
        QCOMPARE(titles, (QStringList{"工具(&T)", "說明(&H)"}));
        QStringList tools;
        for (QAction *a : child<QMenu>(menu.window.get(), "menu_tools")->actions())
            if (!a->isSeparator())
                tools << a->text();
        QCOMPARE(tools, (QStringList{"全冊查詢…", "批次查詢…", "匯出…", "股權統計…", "異動比較…",
                                     "股東會報到…", "光碟檢查…"}));
        // The bar is above the banner, not among the buttons.
        QVERIFY(bar->geometry().bottom() <= child<QLabel>(menu.window.get(), "Image1")->geometry().top());
    }

    // One ID is searched across every register, then matches are double-clicked to open, and then
    // reuse, the register screens.
    void holderResultsAndDoubleClickOpenTheScreenAtTheRecord()
    {
        HolderDisc disc;
        Menu menu(disc.dir.path());
        auto *window = qobject_cast<HolderWindow *>(chooseTool(menu, "act_holder", "frm_holder"));
        QVERIFY(window);
        QSignalSpy found(window, &HolderWindow::found);
        typeText(child<QLineEdit>(window, "tx_key"), "a123456789");
        click(child<QPushButton>(window, "cmd_find"));
        // Results are only complete once found fires, so the tree is read after the wait and not
        // after the click.
        QVERIFY(found.wait(10000));

        auto *tree = child<QTreeWidget>(window, "tree_results");
        // Every register gets a top-level group whether it matched or not, which gives fourteen
        // groups.
        QCOMPARE(tree->topLevelItemCount(), 14);
        QTreeWidgetItem *psm = group(tree, "psm");
        QTreeWidgetItem *pla = group(tree, "pla");
        // The group title carries the match count, and each child holds its record number in
        // column 2, here records 1 and 4.
        QCOMPARE(psm->text(0), QString("psm 證券所有人名冊：2 筆"));
        QCOMPARE(psm->child(0)->text(2), QString("1"));
        QCOMPARE(psm->child(1)->text(2), QString("4"));
        QCOMPARE(pla->childCount(), 2);
        // Column 1 names the role the ID was found in, so the two pla matches are one as pledgor
        // and one as pledgee.
        QCOMPARE(pla->child(0)->text(1), QString("出質人"));
        QCOMPARE(pla->child(1)->text(1), QString("質權人"));
        QCOMPARE(pla->child(1)->text(3), QString("11110000004"));
        // A register absent from the disc gets its own title, distinct from a zero count.
        QCOMPARE(group(tree, "psl")->text(0), QString("psl 長戶名資料：無此名冊"));
        QCOMPARE(group(tree, "psr")->childCount(), 1);

        // The pledgee's record opens on the pledge screen, found by the pledgee's ID.
        doubleClick(tree, pla->child(1));
        // QTRY_VERIFY keeps processing events until the screen is shown or its timeout passes.
        QTRY_VERIFY(shownWindow("frm_2"));
        auto *pledges = qobject_cast<QueryScreenWindow *>(shownWindow("frm_2"));
        // The screen shows the pla record the row pointed at, and the query field and combo show
        // the search was made by the pledgee's ID, in upper case although "a123456789" was typed.
        QCOMPARE(pledges->model().recordShown(), 2);
        QCOMPARE(child<QLineEdit>(pledges, "tx_o_08")->text(), QString("A123456789"));
        QCOMPARE(child<QLineEdit>(pledges, "tx_o_pnt")->text(), QString("0001 0001 0001 "));
        QCOMPARE(child<QComboBox>(pledges, "comb_1")->currentText(), QString("依 質權人統編"));
        QCOMPARE(child<QLineEdit>(pledges, "tx_i_01")->text(), QString("A123456789"));
        // The menu's cmd_2 button stays disabled while frm_2 is shown.
        QVERIFY(!menu.button("cmd_2")->isEnabled());

        // psm's second match: the screen's history starts at record 4, 次筆 shows nothing more.
        doubleClick(tree, psm->child(1));
        QTRY_VERIFY(shownWindow("frm_1"));
        auto *holders = qobject_cast<QueryScreenWindow *>(shownWindow("frm_1"));
        // The screen opened fresh at record 4, so nothing follows in its history and both cmd_5
        // and cmd_2 are disabled.
        QCOMPARE(holders->model().recordShown(), 4);
        QCOMPARE(child<QLineEdit>(holders, "tx_o_01")->text(), QString("11110000004"));
        QCOMPARE(child<QLineEdit>(holders, "tx_o_pnt")->text(), QString("0001 0001 0001 "));
        QVERIFY(!child<QPushButton>(holders, "cmd_5")->isEnabled());
        QVERIFY(!child<QPushButton>(holders, "cmd_2")->isEnabled());

        // The open screen is used again: the first match goes after record 4 in its history.
        doubleClick(tree, psm->child(0));
        // The holders pointer taken earlier still reaches the live window, which is how the test
        // shows that frm_1 was reused rather than opened again.
        QTRY_COMPARE(holders->model().recordShown(), 1);
        QCOMPARE(child<QLineEdit>(holders, "tx_o_pnt")->text(), QString("0001 0002 0002 "));
        QVERIFY(child<QPushButton>(holders, "cmd_5")->isEnabled());
        // 次筆 goes on from the record along the ID chain: record 4 again.
        QVERIFY(child<QPushButton>(holders, "cmd_2")->isEnabled());
        // 次筆 from record 1 reaches record 4.
        click(child<QPushButton>(holders, "cmd_2"));
        QCOMPARE(holders->model().recordShown(), 4);
        // The fake desktop records every message box, and none was raised in the whole sequence.
        QVERIFY(menu.desktop.messages.shown.empty());
    }

    // A three-ID list gives 3 inputs and 2 found, which leaves the 1 no-data entry that the status
    // line reports.
    void batchWritesTheResultFileWithItsProgressBar()
    {
        HolderDisc disc;
        Menu menu(disc.dir.path());
        auto *window = qobject_cast<BatchWindow *>(chooseTool(menu, "act_batch", "frm_batch"));
        QVERIFY(window);
        const QString list = disc.dir.filePath("list.txt");
        // The list is a plain file with one newline-terminated ID per line.
        QFile file(list);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("A123456789\nZ000000000\nB123456789\n");
        file.close();
        const QString out = disc.dir.filePath("結果.xlsx");
        child<QLineEdit>(window, "tx_list")->setText(list);
        child<QLineEdit>(window, "tx_out")->setText(out);
        QSignalSpy done(window, &BatchWindow::done);
        click(child<QPushButton>(window, "cmd_run"));
        QVERIFY(done.wait(10000));
        QCOMPARE(window->summary().inputs, 3);
        QCOMPARE(window->summary().found, 2);
        QCOMPARE(window->summary().rows, 8);
        auto *bar = child<QProgressBar>(window, "bar_progress");
        // Once done fires, the bar stands at its maximum.
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(QFile::exists(out));
        QVERIFY(
            child<QLabel>(window, "lab_status")->text().startsWith("共 3 筆輸入，2 筆查到，1 筆查無資料"));
    }

    // A register that cannot be read (pla's DataFile gone, its index files there) is said to
    // be so in every window, never shown as 查無資料.
    void anUnreadableRegisterIsNeverNothingFound()
    {
        HolderDisc disc;
        const std::filesystem::path folder = disc.dir.path().toStdString();
        // Only pla's data file is deleted and its index files stay, so the register is present but
        // cannot be opened.
        std::filesystem::remove(test::dataSetFile(folder, plaDataSet(), "data"));
        // The expected message holds the removed file's path, built by the same helper so that the
        // separators match.
        const QString message =
            QString("MSG_0_08 ") +
            QString::fromStdString(test::dataSetFile(folder, plaDataSet(), "data").string()) + " 開檔錯誤 !";
        Menu menu(disc.dir.path());

        auto *holder = qobject_cast<HolderWindow *>(chooseTool(menu, "act_holder", "frm_holder"));
        QVERIFY(holder);
        QSignalSpy found(holder, &HolderWindow::found);
        // No register holds this ID, so every readable register reports no match and pla alone
        // differs.
        typeText(child<QLineEdit>(holder, "tx_key"), "Z999999999");
        click(child<QPushButton>(holder, "cmd_find"));
        QVERIFY(found.wait(10000));
        auto *tree = child<QTreeWidget>(holder, "tree_results");
        // The holder window joins the reason and the message with a full-width space, while the
        // batch status below uses a full-width colon, so each window's own format is checked.
        QCOMPARE(group(tree, "pla")->text(0), "pla 設質資料：無法讀取　" + message);
        QCOMPARE(group(tree, "psm")->text(0), QString("psm 證券所有人名冊：無符合資料"));

        auto *batch = qobject_cast<BatchWindow *>(chooseTool(menu, "act_batch", "frm_batch"));
        QVERIFY(batch);
        const QString list = disc.dir.filePath("list.txt");
        QFile file(list);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Z999999999\n");
        file.close();
        child<QLineEdit>(batch, "tx_list")->setText(list);
        child<QLineEdit>(batch, "tx_out")->setText(disc.dir.filePath("結果.csv"));
        QSignalSpy batched(batch, &BatchWindow::done);
        click(child<QPushButton>(batch, "cmd_run"));
        QVERIFY(batched.wait(10000));
        const QString status = child<QLabel>(batch, "lab_status")->text();
        // The status reports 0 not found although nothing matched, because the unreadable pla
        // keeps the ID from counting as nothing found.
        QVERIFY2(status.contains("，0 筆查無資料") && status.contains("pla 設質資料：無法讀取：" + message),
                 qPrintable(status));
        // The single input gives two rows, and the input's row names the unreadable register in
        // place of a result.
        const std::vector<std::string> rows = test::csvRows(disc.dir.filePath("結果.csv").toStdString());
        QCOMPARE(rows.size(), size_t{2});
        QVERIFY2(rows[1].starts_with("Z999999999␟無法讀取␟pla␟"), rows[1].c_str());

        // Each chooseTool opens another window from the same menu while the earlier windows are
        // still open.
        auto *exporter = qobject_cast<ExportWindow *>(chooseTool(menu, "act_export", "frm_export"));
        QVERIFY(exporter);
        child<QLineEdit>(exporter, "tx_out")->setText(disc.dir.filePath("disc.csv"));
        QSignalSpy exported(exporter, &ExportWindow::done);
        click(child<QPushButton>(exporter, "cmd_run"));
        QVERIFY(exported.wait(10000));
        const QString summary = child<QPlainTextEdit>(exporter, "tx_summary")->toPlainText();
        QVERIFY2(summary.contains("pla 設質資料：無法讀取"), qPrintable(summary));
    }

    void exportAndCheckReportEveryRegister()
    {
        HolderDisc disc;
        Menu menu(disc.dir.path());
        auto *exporter = qobject_cast<ExportWindow *>(chooseTool(menu, "act_export", "frm_export"));
        QVERIFY(exporter);
        // The summary lists every register with either its count or its absence, the same wording
        // the holder window uses.
        const QString out = disc.dir.filePath("disc.sqlite");
        child<QLineEdit>(exporter, "tx_out")->setText(out);
        QSignalSpy exported(exporter, &ExportWindow::done);
        click(child<QPushButton>(exporter, "cmd_run"));
        QVERIFY(exported.wait(10000));
        QVERIFY(QFile::exists(out));
        const QString status = child<QPlainTextEdit>(exporter, "tx_summary")->toPlainText();
        QVERIFY2(status.contains("psm 證券所有人名冊：5 筆"), qPrintable(status));
        QVERIFY2(status.contains("psl 長戶名資料：無此名冊"), qPrintable(status));

        // The check runs as its window opens.
        auto *check = qobject_cast<CheckWindow *>(chooseTool(menu, "act_check", "frm_check"));
        QVERIFY(check);
        QSignalSpy checked(check, &CheckWindow::done);
        // Accepts a done already caught by the spy, or waits up to ten seconds for one.
        QVERIFY(checked.count() > 0 || checked.wait(10000));
        // Status 0 is returned for the intact disc, and after the patch below the status becomes
        // 1.
        QCOMPARE(check->result().exitStatus(), 0);
        QCOMPARE(child<QLabel>(check, "lab_verdict")->text(),
                 QString("光碟完整：查詢所依賴的索引與資料都正確。"));
        auto *tree = child<QTreeWidget>(check, "tree_report");
        QCOMPARE(tree->topLevelItemCount(), 17);  // security.txt, two listings, fourteen registers
        QCOMPARE(group(tree, "psm")->text(2), QString("完整"));

        // A damaged register shows its defects with the first records.
        test::patchFile(test::dataSetFile(disc.dir.path().toStdString(), psmDataSet(), "idxd"), 40,
                        "0000001");
        // psm is looked up again after the rerun, since the rebuilt report may hold new items.
        click(child<QPushButton>(check, "cmd_run"));
        QVERIFY(checked.wait(10000));
        QCOMPARE(check->result().exitStatus(), 1);
        QTreeWidgetItem *psm = group(tree, "psm");
        QCOMPARE(psm->text(2), QString("有瑕疵"));
        QVERIFY(psm->childCount() > 0);
    }

    // 股權統計 counts the register as it opens; the tables are those worked out by hand in
    // tools_stats_test, the charts carry the same counts, and the printed page holds the
    // tables as text.
    void statsWindowShowsTablesChartsAndPrintsThem()
    {
        // This test uses its own stats disc and not the holder disc.
        QTemporaryDir dir;
        test::writeStatsDisc(dir.path().toStdString());
        Menu menu(dir.path());
        auto *window = qobject_cast<StatsWindow *>(chooseTool(menu, "act_stats", "frm_stats"));
        QVERIFY(window);
        QSignalSpy done(window, &StatsWindow::done);
        // hasStats covers a count that finished before the spy existed, and otherwise the test
        // waits for done.
        QVERIFY(window->hasStats() || done.wait(10000));
        auto *bar = child<QProgressBar>(window, "bar_progress");
        QCOMPARE(bar->value(), bar->maximum());

        // A missing item becomes an empty string, so an empty cell fails the comparison instead of
        // being dereferenced.
        const auto cell = [&](const char *table, int row, int column) {
            QTableWidgetItem *item = child<QTableWidget>(window, table)->item(row, column);
            return item ? item->text() : QString();
        };
        auto *distribution = child<QTableWidget>(window, "tbl_distribution");
        // 16 rows are fifteen holding levels plus a total row: the chart below has 15 counts, and
        // row 15 holds the 100.00 total.
        QCOMPARE(distribution->rowCount(), 16);
        QCOMPARE(distribution->horizontalHeaderItem(3)->text(), QString("持股比例(%)"));
        QCOMPARE(cell("tbl_distribution", 0, 0), QString("1 至 999"));
        QCOMPARE(cell("tbl_distribution", 0, 1), QString("3"));
        // Percentages are shown to two decimals, so two levels differ only in the last digit.
        QCOMPARE(cell("tbl_distribution", 13, 3), QString("47.41"));
        QCOMPARE(cell("tbl_distribution", 14, 3), QString("47.42"));
        QCOMPARE(cell("tbl_distribution", 15, 2), QString("2,109,002"));
        QCOMPARE(cell("tbl_distribution", 15, 3), QString("100.00"));
        QCOMPARE(cell("tbl_structure", 11, 8), QString("100.00"));
        QCOMPARE(cell("tbl_structure", 9, 3), QString("47.42"));
        QVERIFY(child<QLabel>(window, "lab_structure_notes")->text().contains("八位數字為法人"));
        QVERIFY(child<QLabel>(window, "lab_summary")->text().contains("歸戶股數與各筆股數合計不符：1 人"));

        // The charts: holders per level, and the structure's stacks.
        auto *holders = child<QChartView>(window, "chart_holders")->chart();
        // Only the first series and its first bar set are read, giving one value per level that
        // starts with row 0's 3 holders.
        auto *series = qobject_cast<QBarSeries *>(holders->series().value(0));
        QVERIFY(series);
        QList<qreal> counts;
        for (int i = 0; i < series->barSets().at(0)->count(); ++i)
            counts << series->barSets().at(0)->at(i);
        QCOMPARE(counts, (QList<qreal>{3, 5, 1, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 1}));
        QCOMPARE(child<QChartView>(window, "chart_structure")->chart()->series().size(), 1);

        // Ten largest: the tenth holding (1,000) is held by two, so eleven rows; masked IDs
        // until the switch shows them whole.
        QCOMPARE(child<QTableWidget>(window, "tbl_principal")->rowCount(), 11);
        // While the switch is off, the middle digits of the ID are masked.
        QCOMPARE(cell("tbl_principal", 0, 2), QString("876**321"));
        click(child<QCheckBox>(window, "chk_show_id"));
        QCOMPARE(cell("tbl_principal", 0, 2), QString("87654321"));
        // The new limits take effect only on cmd_run, so the test waits on done again before
        // reading the three rows that remain.
        child<QSpinBox>(window, "sp_top")->setValue(2);
        child<QDoubleSpinBox>(window, "sp_percent")->setValue(2);
        click(child<QPushButton>(window, "cmd_run"));
        QVERIFY(done.wait(10000));
        QCOMPARE(child<QTableWidget>(window, "tbl_principal")->rowCount(), 3);
        QCOMPARE(cell("tbl_principal", 2, 1), QString("格式錯"));

        // 存成 PDF… writes the tables and charts; pdftotext reads the tables back.
        const QString pdf = dir.filePath("股權統計.pdf");
        // The fake desktop's print dialog answers with this name, so no real dialog opens.
        menu.desktop.printDialogs.fileName = pdf;
        click(child<QPushButton>(window, "cmd_pdf"));
        QVERIFY(QFile::exists(pdf));
        // The text extracted from the PDF must contain each expected string from the tables.
        const QString text = pdfText(pdf);
        for (const char *expected :
             {"股權統計", "股權分散表", "持股分級", "1 至 999", "1,000,001 以上", "2,109,002", "100.00",
              "股東結構", "外國投資機構", "主要股東", "環球基金投資專戶", "87654321", "最大餘數法"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        // 列印 without a printer offers the PDF file instead.
        QFile::remove(pdf);
        // The PDF is removed first so that its existence afterwards proves cmd_print wrote it, and
        // offers counts the one PDF offer made in place of a printer.
        click(child<QPushButton>(window, "cmd_print"));
        QCOMPARE(menu.desktop.printDialogs.offers, 1);
        QVERIFY(QFile::exists(pdf));

        // 匯出… offers the report formats, the workbook first, and refuses a name of another.
        QString filters;
        // askExportFile blocks in a modal file dialog, so the timer polls every 20 ms for that
        // dialog. It records the filters and queues a reject, which closes the dialog from its own
        // event loop.
        QTimer answer;
        answer.setInterval(20);
        connect(&answer, &QTimer::timeout, [&] {
            if (auto *files = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                filters = files->nameFilters().join(";;");
                QMetaObject::invokeMethod(files, "reject", Qt::QueuedConnection);
            }
        });
        answer.start();
        // A rejected dialog yields an empty name.
        QVERIFY(window->askExportFile().isEmpty());
        answer.stop();
        QCOMPARE(filters, QString("Excel 活頁簿 (*.xlsx);;CSV (*.csv)"));
        // askExportFile is assignable, so later clicks on cmd_export use this stub and open no
        // dialog.
        window->askExportFile = [&] { return dir.filePath("統計.sqlite"); };
        click(child<QPushButton>(window, "cmd_export"));
        // A .sqlite name is refused with a status message, and no file is written.
        QCOMPARE(child<QLabel>(window, "lab_status")->text(), QString("請以 .xlsx 或 .csv 為檔名。"));
        QVERIFY(!QFile::exists(dir.filePath("統計.sqlite")));

        // 匯出… writes the workbook the clerk names.
        const QString xlsx = dir.filePath("統計.xlsx");
        window->askExportFile = [&] { return xlsx; };
        click(child<QPushButton>(window, "cmd_export"));
        QVERIFY(QFile::exists(xlsx));
        QVERIFY(child<QLabel>(window, "lab_status")->text().startsWith("已匯出："));
        QVERIFY(menu.desktop.messages.shown.empty());
    }
};

QTEST_MAIN(ToolWindowTest)
#include "tools_window_test.moc"
