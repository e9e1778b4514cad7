// 股東會報到 as the clerk works it: a meeting prepared from the main menu's disc, a scanner
// typing an account and Enter, a holder's accounts by ID, another desk's check-in showing
// within a second, and the large display.
#include "gui_support.h"

#include "../tools_support.h"
#include "views/meeting_window.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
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
    }
};

QTEST_MAIN(MeetingWindowTest)
#include "meeting_window_test.moc"
