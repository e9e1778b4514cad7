// 股東會報到 as the clerk works it: a meeting prepared from the main menu's disc, a scanner
// typing an account and Enter, a holder's accounts by ID, another desk's check-in showing
// within a second, and the large display.
#include "gui_support.h"

#include "../tools_support.h"
#include "output/table_writer.h"
#include "platform/progress.h"
#include "views/meeting_print.h"
#include "views/meeting_window.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>

using namespace regdisc;
using namespace regdisc::guitest;

namespace {

// 1,000 voting shares beside the issuer's own 10,000; 王一 holds two accounts.
const std::vector<test::Holding> kHoldings{
    {"10000000001", "本公司", "12345678", "10000", "10000"},
    {"10000000002", "王一", "A100000001", "318", "318"},
    {"10000000003", "王二", "A100000002", "300", "300"},
    {"10000000004", "陳三", "A100000003", "150", "150"},
    {"10000000005", "林四", "A100000004", "232", "232"},
    {"10000000011", "王一", "A100000001", "0", "318"},
};

// Postcodes and mailing addresses for the cards and labels; 林四 holds no shares.
const std::vector<test::Holding> kMailHoldings{
    {"10000000001", "本公司", "12345678", "10000", "10000", "0", "100", "台北市中正區重慶南路一段1號"},
    {"10000000002", "王一", "A100000001", "318", "318", "0", "300", "新竹市東區光復路二段2號"},
    {"10000000003", "王二", "A100000002", "300", "300", "0", "106", "台北市大安區和平東路3號"},
    {"10000000004", "陳三", "A100000003", "150", "150", "0", "800", "高雄市新興區中山一路4號"},
    {"10000000005", "林四", "A100000004", "0", "0", "0", "220", "新北市板橋區文化路5號"},
    {"10000000006", "張五", "A100000005", "232", "232", "0", "106", "台北市大安區復興南路6號"},
};

// Runs a program to its end; its standard output.
QString run(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The barcodes of every page of a PDF file, as zbar reads them from pictures of 200 dots
// an inch, sorted.
QStringList decodedBarcodes(const QString &pdf, const QString &folder)
{
    run("pdftoppm", {"-r", "200", "-png", pdf, folder + "/page"});
    QStringList codes;
    for (const QString &png : QDir(folder).entryList({"page*.png"}, QDir::Files, QDir::Name))
        codes += run("zbarimg", {"--raw", "-q", folder + "/" + png}).split('\n', Qt::SkipEmptyParts);
    codes.sort();
    return codes;
}

// The place of each text in the PDF's text, in the order given; -1 where it is missing.
std::vector<qsizetype> placesIn(const QString &text, const QStringList &words)
{
    std::vector<qsizetype> places;
    for (const QString &w : words)
        places.push_back(text.indexOf(w));
    return places;
}

}  // namespace

class MeetingWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { setUpApplication(); }

    void aDeskChecksHoldersIn()
    {
        QTemporaryDir dir;
        const std::filesystem::path folder = dir.path().toStdString();
        test::writeRegister(folder / "disc", kHoldings);
        Menu menu(dir.path() + "/disc");
        auto *window = qobject_cast<MeetingWindow *>(chooseTool(menu, "act_meeting", "frm_meeting"));
        QVERIFY(window);
        auto *input = child<QLineEdit>(window, "tx_checkin");
        QVERIFY(!input->isEnabled());  // no meeting yet

        const QString file = dir.path() + "/agm.meeting";
        window->askNewMeeting = [&] {
            meeting::MeetingSettings settings;
            settings.name = u"股東常會";
            settings.date = u"2026-06-15";
            settings.withoutVote = {u"10000000001"};
            return std::optional(std::make_pair(file, settings));
        };
        QSignalSpy prepared(window, &MeetingWindow::prepared);
        QTest::mouseClick(child<QPushButton>(window, "cmd_new"), Qt::LeftButton);
        QVERIFY(prepared.wait(10000));
        QVERIFY(input->isEnabled());
        QVERIFY(window->totalsText().startsWith("表決權總數 1,000 股\n出席 0 戶 0 股（0.00%）"));

        // A scanner types the account and Enter.
        QTest::keyClicks(input, "10000000003");
        QTest::keyClick(input, Qt::Key_Return);
        QCOMPARE(window->answerText(), QString("報到完成：王二（帳號 10000000003） 300 股，本人出席"));
        QCOMPARE(input->text(), QString());
        QTest::keyClicks(input, "10000000003");
        QTest::keyClick(input, Qt::Key_Return);
        QVERIFY(window->answerText().startsWith("王二（帳號 10000000003） 已報到："));
        QVERIFY(window->answerText().endsWith(" 於報到處 1 以本人報到，不重複計算"));

        // By ID: the holder's accounts, confirmed.
        QStringList asked;
        window->askConfirm = [&](const QStringList &items) {
            asked = items;
            return true;
        };
        child<QComboBox>(window, "comb_checkin_by")->setCurrentIndex(1);
        QTest::keyClicks(input, "a100000001");
        QTest::mouseClick(child<QPushButton>(window, "cmd_checkin"), Qt::LeftButton);
        QCOMPARE(asked, QStringList({"10000000002 王一 318 股", "10000000011 王一 0 股"}));
        QCOMPARE(window->answerText(), QString("報到完成：王一（帳號 10000000002） 318 股，本人出席\n"
                                               "報到完成：王一（帳號 10000000011） 0 股，本人出席"));
        // The register's skip index, built beside the desk, is taken between two lookups;
        // the desk answered before it was there and answers the same after.
        QTRY_VERIFY_WITH_TIMEOUT(window->meeting()->indexed(), 3000);

        // Another desk on the same meeting: its check-in shows here within a second.
        Disc disc(fromUtf8(folder.string() + "/disc"));
        QVERIFY(disc.open());
        Text error;
        std::unique_ptr<meeting::Meeting> other = meeting::Meeting::open(file.toStdString(), disc, error);
        QVERIFY(other);
        QVERIFY(other->checkIn(u"10000000004", std::nullopt, {u"2", {}}).counted());
        QTRY_VERIFY_WITH_TIMEOUT(window->totalsText().contains("出席 4 戶 768 股（76.80%）"), 2000);
        QVERIFY(window->totalsText().endsWith("過半數（普通決議）：已達　三分之二（特別決議）：已達"));

        QTest::mouseClick(child<QPushButton>(window, "cmd_display"), Qt::LeftButton);
        QVERIFY(window->display());
        QVERIFY(window->display()->text().startsWith(
            "股東常會\n表決權總數 1,000 股\n出席 4 戶 768 股（76.80%）"));

        // Undo with its reason.
        window->askReason = [] { return std::optional<QString>("誤刷"); };
        child<QComboBox>(window, "comb_checkin_by")->setCurrentIndex(0);
        QTest::keyClicks(input, "10000000003");
        QTest::mouseClick(child<QPushButton>(window, "cmd_undo"), Qt::LeftButton);
        QCOMPARE(window->answerText(), QString("已撤銷 王二（帳號 10000000003） 的報到：誤刷"));
        QVERIFY(window->totalsText().contains("出席 3 戶 468 股（46.80%）"));

        // Electronic votes from a workbook (the first column, under its heading), as the
        // XLSX export writes one.
        const std::filesystem::path list = folder / "evotes.xlsx";
        {
            auto writer = createTableWriter(OutputFormat::Xlsx, list, 1);
            writer->beginTable("evotes", u"電子投票", {{u"帳號", "account"}, {u"戶名", "name"}});
            for (const auto &[account, name] :
                 {std::pair{u"10000000005", u"林四"}, {u"99999999999", u"無名"}}) {
                std::vector<Cell> row(2);
                row[0].text = account;
                row[1].text = name;
                writer->writeRow(row);
            }
            writer->endTable();
            writer->finish();
        }
        window->askEvoteList = [&] { return QString::fromStdString(list.string()); };
        QTest::mouseClick(child<QPushButton>(window, "cmd_evotes"), Qt::LeftButton);
        QCOMPARE(window->answerText(),
                 QString("電子投票：列入 1 戶，未列入 1 戶\n　帳號 99999999999 不在股東名冊"));
        QVERIFY(window->totalsText().contains("出席 4 戶 700 股（70.00%）"));
    }

    // A cancel is asked for before every card and label, not only when a page is full: the
    // third of five (one page) is never painted, and no file is left.
    void aCancelStopsBeforeTheNextCardOrLabel()
    {
        // Says "cancelled" from the (allowed + 1)th question on.
        struct CancelAfter : Progress {
            explicit CancelAfter(int allowed) : allowed(allowed) {}
            void begin(TextView, std::int64_t) override {}
            void step(std::int64_t) override {}
            bool cancelled() const override { return ++asked > allowed; }
            int allowed;
            mutable int asked = 0;
        };
        std::vector<meeting::MailHolder> holders;
        for (const char *account :
             {"10000000001", "10000000002", "10000000003", "10000000004", "10000000005"})
            holders.push_back({fromAscii(account), u"王一", u"A100000001", 100, u"100", u"台北市"});
        QTemporaryDir dir;
        for (const bool cards : {true, false}) {
            CancelAfter progress(2);
            const QString pdf = dir.filePath(cards ? "cards.pdf" : "labels.pdf");
            QString error;
            bool cancelled = false;
            try {
                writePdfFile(
                    pdf, {}, true,
                    [&](QPagedPaintDevice &device, QString &e) {
                        return cards ? paintAttendanceCards({"T01", "股東常會"}, holders, 1, device, e,
                                                            progress)
                                     : paintAddressLabels(holders, device, progress);
                    },
                    error);
            } catch (const WorkCancelled &) {
                cancelled = true;
            }
            QVERIFY(cancelled);
            QCOMPARE(progress.asked, 3);
            QVERIFY(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        }
    }

    // Cards for every account with shares: the barcodes read back from the printed pages
    // are those accounts, and they check in. Labels by postcode; the reports as PDF.
    void cardsLabelsAndReports()
    {
        QTemporaryDir dir;
        const std::filesystem::path folder = dir.path().toStdString();
        test::writeRegister(folder / "disc", kMailHoldings);
        Menu menu(dir.path() + "/disc");
        auto *window = qobject_cast<MeetingWindow *>(chooseTool(menu, "act_meeting", "frm_meeting"));
        QVERIFY(window);
        window->askNewMeeting = [&] {
            meeting::MeetingSettings settings;
            settings.name = u"股東常會";
            settings.date = u"2026-06-15";
            settings.withoutVote = {u"10000000001"};
            return std::optional(std::make_pair(dir.path() + "/agm.meeting", settings));
        };
        QSignalSpy prepared(window, &MeetingWindow::prepared);
        QTest::mouseClick(child<QPushButton>(window, "cmd_new"), Qt::LeftButton);
        QVERIFY(prepared.wait(10000));

        QString whom, pdf;
        window->askWhom = [&](const QString &) { return std::optional<QString>(whom); };
        window->askPdfFile = [&](const QString &) { return pdf; };
        QSignalSpy written(window, &MeetingWindow::pdfWritten);

        pdf = dir.path() + "/cards.pdf";
        QTest::mouseClick(child<QPushButton>(window, "cmd_cards"), Qt::LeftButton);
        QVERIFY(written.wait(20000));
        QCOMPARE(written.takeFirst().at(0).toString(), pdf);
        QCOMPARE(window->answerText(), "已寫入出席證 5 張：" + pdf);
        const QString cardText = pdfText(pdf);
        QVERIFY(cardText.contains("出席證"));
        QVERIFY2(cardText.contains("戶名:張五"), qPrintable(cardText));
        QVERIFY(cardText.contains("股數:10,000 股"));
        QVERIFY(cardText.contains("T01 測試公司"));
        QVERIFY(cardText.contains("股東常會 2026-06-15"));
        QVERIFY(!cardText.contains("林四"));
        QTemporaryDir pages;
        const QStringList codes = decodedBarcodes(pdf, pages.path());
        QCOMPARE(codes,
                 QStringList({"10000000001", "10000000002", "10000000003", "10000000004", "10000000006"}));

        // The scanner reads the cards at the desk: 1,000 voting shares present of 1,000.
        for (const QString &code : codes)
            QVERIFY(window->meeting()->checkIn(tx(code), std::nullopt, {u"1", {}}).counted());
        const meeting::Totals &t = window->meeting()->state().totals();
        QCOMPARE(t.presentAccounts, 5);
        QCOMPARE(t.presentShares, 1000);
        QVERIFY(t.twoThirds);

        // Labels for every account with shares, by postcode (then account).
        pdf = dir.path() + "/labels.pdf";
        QTest::mouseClick(child<QPushButton>(window, "cmd_labels"), Qt::LeftButton);
        QVERIFY(written.wait(20000));
        QCOMPARE(window->answerText(), "已寫入地址標籤 5 張：" + pdf);
        const QString labels = pdfText(pdf);
        const std::vector<qsizetype> at = placesIn(labels, {"本公司", "王二", "張五", "王一", "陳三"});
        for (size_t i = 0; i < at.size(); ++i) {
            QVERIFY2(at[i] >= 0, qPrintable(labels));
            if (i > 0)
                QVERIFY2(at[i - 1] < at[i], qPrintable(labels));
        }
        QVERIFY(labels.contains("新竹市東區光復路二段2號"));

        // Labels of a list: a holder without shares too, and an account not on the register said.
        writeFileBytes(folder / "list.csv", "帳號\n10000000004\n10000000005\n99999999999\n");
        whom = dir.path() + "/list.csv";
        pdf = dir.path() + "/some.pdf";
        QTest::mouseClick(child<QPushButton>(window, "cmd_labels"), Qt::LeftButton);
        QVERIFY(written.wait(20000));
        QCOMPARE(window->answerText(), "已寫入地址標籤 2 張：" + pdf + "\n不在股東名冊：99999999999");
        const QString some = pdfText(pdf);
        QVERIFY2(some.indexOf("220") >= 0 && some.indexOf("220") < some.indexOf("800"), qPrintable(some));
        QVERIFY(some.contains("林四") && !some.contains("王一"));

        // The reports as a searchable PDF.
        menu.desktop.printDialogs.fileName = dir.path() + "/report.pdf";
        QTest::mouseClick(child<QPushButton>(window, "cmd_pdf"), Qt::LeftButton);
        const QString report = pdfText(dir.path() + "/report.pdf");
        QVERIFY2(report.contains("出席簽到簿"), qPrintable(report));
        QVERIFY(report.contains("出席股數統計"));
        QVERIFY(report.contains("陳三"));
        QVERIFY(report.contains("A100000005"));
    }
};

QTEST_MAIN(MeetingWindowTest)
#include "meeting_window_test.moc"
