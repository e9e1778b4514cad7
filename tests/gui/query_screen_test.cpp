// The generic query screen as the clerk uses it, on every data set: its controls, a
// query, 次筆, 前一畫面 and 下一畫面 with the enabling table after each action, the combo
// and the input box, bad input, PDF 格式 with a scripted opener, and closing it.
#include "gui_support.h"

#include "views/query_screen_window.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QPlainTextEdit>

#include <map>

using namespace regdisc;
using namespace regdisc::guitest;

namespace {

using Boxes = std::map<QString, QString>;

// A data set's screen opened from the main menu.
struct Screen {
    // Builds a fresh main menu on the disc folder and opens this data set's screen through the
    // menu button the spec names, so every test starts from the screen's initial state with its
    // own menu and desktop recorders.
    Screen(const QString &folder, const DataSetSpec &spec) : menu(folder)
    {
        // The cast gives null when the opened window is not a query screen; the tests check window
        // with QVERIFY before using it.
        window = qobject_cast<QueryScreenWindow *>(menu.open(std::string(spec.button).c_str()));
    }
    QPushButton *button(const char *name) const { return child<QPushButton>(window, name); }
    QComboBox *combo() const { return child<QComboBox>(window, "comb_1"); }
    QLineEdit *input() const { return child<QLineEdit>(window, "tx_i_01"); }
    // Tries the single-line box first and falls back to the multi-line box, so one name reads
    // either kind of output box.
    QString box(const char *name) const
    {
        if (auto *line = child<QLineEdit>(window, name))
            return line->text();
        return child<QPlainTextEdit>(window, name)->toPlainText();
    }
    // Keyed by the model's own box names, so comparing two snapshots compares every box the model
    // knows; the map is ordered, so equality goes name by name.
    Boxes boxes() const
    {
        Boxes all;
        for (const std::string &name : window->model().boxNames())
            all[QString::fromStdString(name)] = box(name.c_str());
        return all;
    }
    // 次筆, 前一畫面, 下一畫面
    std::tuple<bool, bool, bool> stepping() const
    {
        // Order is 次筆, 前一畫面, 下一畫面, matching the Step table and the expected tuples below.
        return {button("cmd_2")->isEnabled(), button("cmd_5")->isEnabled(), button("cmd_6")->isEnabled()};
    }
    // Picks a caption from the combo's drop-down list with the mouse.
    void chooseFromList(const QString &caption)
    {
        // Only a mouse choice from the drop-down counts as choosing, so the item is clicked at its
        // centre rather than set through setCurrentIndex.
        QComboBox *c = combo();
        const int index = c->findText(caption);
        // QVERIFY returns from this helper on failure, so a missing caption fails the test without
        // the popup being opened.
        QVERIFY(index >= 0);
        c->showPopup();
        QAbstractItemView *list = c->view();
        // The popup appears asynchronously; waiting for it keeps visualRect from reading an item
        // that is not yet laid out.
        QTRY_VERIFY(list->isVisible());
        const QRect item = list->visualRect(list->model()->index(index, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
        // Waiting for the popup to close ensures the choice has reached the screen before the
        // caller checks the buttons.
        QTRY_VERIFY(!list->isVisible());
    }
    void typeInput(const QString &text)
    {
        input()->setFocus();
        // Cleared first so the typed text replaces what was there instead of being appended, and
        // the 12-character limit counts only the new text.
        input()->clear();
        typeText(input(), text);
    }

    Menu menu;
    QueryScreenWindow *window = nullptr;
};

// Keeps only the data sets whose hasPdf is set; the PDF button test clicks cmd_7 on each of these
// and expects its copy's path.
std::vector<const DataSetSpec *> pdfDataSets()
{
    std::vector<const DataSetSpec *> sets;
    for (const DataSetSpec *d : allDataSets())
        if (d->hasPdf)
            sets.push_back(d);
    return sets;
}

}  // namespace

// Each test opens its own Screen on the shared sample disc, so menu state and recorded messages
// never carry over between tests.
class QueryScreenTest : public QObject {
    Q_OBJECT

private slots:
    // The sample disc is built once here and shared by every test; no test writes to it.
    void initTestCase()
    {
        setUpApplication();
        disc_ = std::make_unique<SampleDisc>();
    }

    // One row per data set, named after its screen and carrying its ext, which the test uses to
    // find the spec again.
    void everyScreenHasItsControls_data()
    {
        QTest::addColumn<QString>("ext");
        for (const DataSetSpec *d : allDataSets())
            QTest::newRow(std::string(d->screen).c_str())
                << QString::fromLatin1(d->ext.data(), d->ext.size());
    }

    void everyScreenHasItsControls()
    {
        QFETCH(QString, ext);
        // The ext comes from a row built from allDataSets, so the lookup finds the spec that row
        // was made from.
        const DataSetSpec &spec = *findDataSet(ext.toStdString());
        Screen s(disc_->folder(), spec);
        QVERIFY(s.window);
        QVERIFY(!child<QLabel>(s.window, "Image1")->pixmap().isNull());
        QStringList queryLabels;
        for (QLabel *label : s.window->findChildren<QLabel *>(QStringLiteral("Label2")))
            queryLabels.push_back(label->text());
        QVERIFY(queryLabels.contains(QStringLiteral("查詢條件")) &&
                queryLabels.contains(QStringLiteral("查詢資料")));

        // The combo is editable (its list and initial caption: screen_texts_test).
        QVERIFY(s.combo()->isEditable());
        QCOMPARE(s.input()->text(), QString());
        // The limit of 12 is also checked by inputTakesTwelveCharacters, which types fifteen
        // characters and keeps twelve.
        QCOMPARE(s.input()->maxLength(), 12);

        // 前一畫面 and 下一畫面 have empty captions: they are shown by icon and tooltip, checked just
        // below.
        const std::map<const char *, QString> captions{{"cmd_1", QStringLiteral("查詢")},
                                                       {"cmd_2", QStringLiteral("次筆")},
                                                       {"cmd_4", QStringLiteral("列印")},
                                                       {"cmd_3", QStringLiteral("結束")},
                                                       {"cmd_5", QString()},
                                                       {"cmd_6", QString()}};
        for (const auto &[name, caption] : captions)
            QCOMPARE(s.button(name)->text(), caption);
        QCOMPARE(s.button("cmd_5")->toolTip(), QStringLiteral("前一畫面"));
        QCOMPARE(s.button("cmd_6")->toolTip(), QStringLiteral("下一畫面"));
        QVERIFY(!s.button("cmd_5")->icon().isNull() && !s.button("cmd_6")->icon().isNull());
        // Only screens whose data set has a PDF copy have cmd_7; elsewhere child gives null and
        // the check is skipped.
        if (QPushButton *pdf = s.button("cmd_7"))
            QCOMPARE(pdf->text(), QStringLiteral("PDF 格式"));

        // Every output box is read-only (which boxes, labels and legends a screen has:
        // screen_texts_test).
        int outputBoxes = 0;
        // Output boxes are found by their tx_o_ name prefix; each must be a read-only line edit or
        // plain-text edit.
        for (QWidget *box : s.window->findChildren<QWidget *>()) {
            if (!box->objectName().startsWith(QLatin1String("tx_o_")))
                continue;
            ++outputBoxes;
            auto *line = qobject_cast<QLineEdit *>(box);
            auto *lines = qobject_cast<QPlainTextEdit *>(box);
            QVERIFY2((line && line->isReadOnly()) || (lines && lines->isReadOnly()),
                     qPrintable(box->objectName()));
        }
        // More than three found guards against the loop passing because no output box matched the
        // prefix.
        QVERIFY(outputBoxes > 3);
        // LoadScreen: the production date, an empty history, the stepping buttons disabled.
        QCOMPARE(s.box("tx_o_25"), QStringLiteral("113/12/09"));
        QCOMPARE(s.box("tx_o_pnt"), QString());
        QCOMPARE(s.stepping(), std::make_tuple(false, false, false));

        // A query shows the first record of the initial key, as the model has it.
        click(s.button("cmd_1"));
        QVERIFY(s.menu.desktop.messages.shown.empty());
        // After a query the history holds one record and shows the first, so both later counter
        // fields read 0001.
        QCOMPARE(s.box("tx_o_pnt"), QStringLiteral("0001 0001 0001 "));
        // Every box the window shows matches the model's text for it, so the widgets mirror the
        // model exactly.
        for (const auto &[name, text] : s.boxes())
            QCOMPARE(text, qs(s.window->model().box(name.toStdString())));
    }

    void boxWidths()
    {
        // One-character boxes are narrow, a full-width box reaches the right of the
        // output area, the English name is a multi-line box.
        Screen psm(disc_->folder(), psmDataSet());
        QWidget *oneChar = child<QWidget>(psm.window, "tx_o_15");
        QWidget *normal = child<QWidget>(psm.window, "tx_o_01");
        QWidget *full = child<QWidget>(psm.window, "tx_o_04");
        // A one-character box is narrower than a third of an ordinary box; a full-width box is
        // wider than three ordinary ones.
        QVERIFY(oneChar->width() * 3 < normal->width());
        QVERIFY(full->width() > normal->width() * 3);
        const QPoint fullRight = full->mapTo(psm.window, QPoint(full->width(), 0));
        const QWidget *area = full->parentWidget()->parentWidget();
        // The full-width box's right edge must lie within three line heights of the output area's
        // right edge; the area is taken as the box's grandparent widget.
        QVERIFY(area->mapTo(psm.window, QPoint(area->width(), 0)).x() - fullRight.x() <
                3 * full->fontMetrics().height());

        Screen pel(disc_->folder(), pelDataSet());
        auto *name = child<QPlainTextEdit>(pel.window, "tx_o_03");
        // The multi-line English name box must be taller than three text lines.
        QVERIFY(name->height() > 3 * name->fontMetrics().lineSpacing());
    }

    void steppingThroughTheHistory()
    {
        Screen s(disc_->folder(), psmDataSet());
        // One click and the state expected after it: the three button states, the counter text and
        // which history entry is on display.
        struct Step {
            const char *button;
            bool next, previous, following;
            const char *counters;
            int showsStep;  // the step whose record is on display
        };
        // The third counter field is the history length and the second the entry shown: after two
        // 次筆 it is 0003 0003, and 前一畫面 then gives 0002 0003.
        const Step steps[] = {
            {"cmd_1", true, false, false, "0001 0001 0001 ", 0},  // 查詢
            {"cmd_2", true, true, false, "0001 0002 0002 ", 1},  // 次筆
            {"cmd_2", true, true, false, "0001 0003 0003 ", 2},  // 次筆
            {"cmd_5", true, true, true, "0001 0002 0003 ", 1},  // 前一畫面
            {"cmd_5", true, false, true, "0001 0001 0003 ", 0},  // 前一畫面: the oldest
            {"cmd_6", true, true, true, "0001 0002 0003 ", 1},  // 下一畫面
            {"cmd_6", true, true, false, "0001 0003 0003 ", 2},  // 下一畫面: the newest
            {"cmd_2", true, true, false, "0001 0004 0004 ", 3},  // 次筆 goes on along the chain
        };
        // Snapshot of each distinct record in the order first reached, indexed by showsStep.
        std::vector<Boxes> shown;
        for (size_t i = 0; i < std::size(steps); ++i) {
            const Step &step = steps[i];
            click(s.button(step.button));
            QCOMPARE(s.stepping(), std::make_tuple(step.next, step.previous, step.following));
            QCOMPARE(s.box("tx_o_pnt"), QString::fromLatin1(step.counters));
            Boxes now = s.boxes();
            // The counter box changes even when the same record is shown again, so it is left out
            // of the comparison.
            now.erase(QStringLiteral("tx_o_pnt"));
            // A step equal to the number of snapshots reaches a new record and records it; any
            // other step must match its earlier snapshot, e.g. the first 前一畫面 (showsStep 1) must
            // equal the record 次筆 first showed.
            if (step.showsStep == static_cast<int>(shown.size()))
                shown.push_back(now);
            QVERIFY2(now == shown.at(step.showsStep), qPrintable(QString::number(i)));
        }
        // The query plus three 次筆 give four records, and 次筆 after 下一畫面 continues past the newest
        // instead of reusing it.
        QCOMPARE(shown.size(), size_t(4));
        QVERIFY(shown[0] != shown[1] && shown[1] != shown[2]);
        QVERIFY(s.menu.desktop.messages.shown.empty());
    }

    void choosingFromTheComboListDisablesNext()
    {
        Screen s(disc_->folder(), psmDataSet());
        click(s.button("cmd_1"));
        // Snapshot of the first record, compared after 前一畫面 returns to it.
        const Boxes before = s.boxes();
        // Typing into the combo is no choice from its list.
        s.combo()->setFocus();
        s.combo()->lineEdit()->selectAll();
        typeText(s.combo()->lineEdit(), QStringLiteral("依 帳號"));
        // The model sees the typed caption, yet 次筆 stays enabled because nothing was chosen from
        // the list.
        QCOMPARE(s.window->model().comboText(), u"依 帳號");
        QVERIFY(s.button("cmd_2")->isEnabled());
        // Nor is leaving the combo with a caption typed into it: 次筆 goes on with the running
        // query and puts its caption back.
        click(s.button("cmd_2"));
        QCOMPARE(s.box("tx_o_pnt"), QStringLiteral("0001 0002 0002 "));
        // 次筆 goes on with the running name query and puts the running query's caption back into
        // the combo.
        QCOMPARE(s.combo()->currentText(), QStringLiteral("依 中文戶名"));
        s.combo()->setFocus();
        s.combo()->lineEdit()->selectAll();
        typeText(s.combo()->lineEdit(), QStringLiteral("依 帳號"));
        // Leaving the combo by Tab with a typed caption likewise keeps 次筆 enabled.
        QTest::keyClick(s.combo()->lineEdit(), Qt::Key_Tab);
        QVERIFY(s.button("cmd_2")->isEnabled());
        // Back to the first record, so the next check is against the snapshot taken right after
        // the query.
        click(s.button("cmd_5"));
        const Boxes shown = s.boxes();
        QCOMPARE(shown.at(QStringLiteral("tx_o_02")), before.at(QStringLiteral("tx_o_02")));
        s.chooseFromList(QStringLiteral("依 統一編號"));
        QCOMPARE(s.combo()->currentText(), QStringLiteral("依 統一編號"));
        // Choosing from the list turns 次筆 off; 前一畫面 is off because the oldest entry is shown, and
        // 下一畫面 stays on.
        QCOMPARE(s.stepping(), std::make_tuple(false, false, true));
        QCOMPARE(s.boxes(), shown);  // the record stays
    }

    void pressInTheInputBoxDisablesNext()
    {
        Screen s(disc_->folder(), psmDataSet());
        click(s.button("cmd_1"));
        // Reaching the box with Tab leaves 次筆 alone; a mouse press disables it.
        s.combo()->setFocus();
        // Tab from the combo is expected to land in the input box, checked with QTRY since focus
        // changes are delivered through events.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY(s.input()->hasFocus());
        QVERIFY(s.button("cmd_2")->isEnabled());
        QTest::mouseClick(s.input(), Qt::LeftButton);
        // A mouse press in the box is what disables 次筆, unlike reaching it by keyboard.
        QVERIFY(!s.button("cmd_2")->isEnabled());
    }

    void enterRunsTheQuery()
    {
        Screen s(disc_->folder(), psmDataSet());
        s.chooseFromList(QStringLiteral("依 統一編號"));
        s.typeInput(QStringLiteral("a"));
        QTest::keyClick(s.input(), Qt::Key_Return);
        // Enter runs the query and the input is upper-cased, so "a" becomes "A".
        QCOMPARE(s.input()->text(), QStringLiteral("A"));
        // The first four characters of the shown ID, which must begin with the typed letter,
        // become the key searched for exactly below.
        const QString id = s.box("tx_o_03").left(4);
        QVERIFY(id.size() == 4 && id.startsWith(QLatin1Char('A')));

        // Another holder first, then the ID typed in lower case and Enter.
        s.chooseFromList(QStringLiteral("依 帳號"));
        // An empty account query moves the screen to another holder, so the later ID search must
        // actually change the record.
        s.typeInput(QString());
        click(s.button("cmd_1"));
        s.chooseFromList(QStringLiteral("依 統一編號"));
        s.typeInput(id.toLower());
        QTest::keyClick(s.input(), Qt::Key_Return);
        QCOMPARE(s.input()->text(), id);  // upper-cased
        QVERIFY(s.box("tx_o_03").startsWith(id));
        QVERIFY(s.menu.desktop.messages.shown.empty());
    }

    void inputTakesTwelveCharacters()
    {
        Screen s(disc_->folder(), psmDataSet());
        s.typeInput(QStringLiteral("陳林黃張李王吳劉蔡楊許鄭謝郭洪"));
        // Fifteen characters typed, the first twelve kept in both the widget and the model.
        QCOMPARE(s.input()->text(), QStringLiteral("陳林黃張李王吳劉蔡楊許鄭"));
        QCOMPARE(s.window->model().inputText(), u"陳林黃張李王吳劉蔡楊許鄭");
    }

    void badInputKeepsTheScreen_data()
    {
        QTest::addColumn<QString>("combo");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("message");
        // True where the message comes from the combo check or a key above every key; false where
        // a prefix search found nothing.
        QTest::addColumn<bool>(
            "nextAfter");  // 次筆: kept by a combo or top-scan message, off after a prefix test
        QTest::newRow("combo text none of the captions") << "依 身高"
                                                         << ""
                                                         << "MSG_1_01:查詢條件 不在範圍內 !" << true;
        QTest::newRow("ID greater than every key") << "依 統一編號"
                                                   << "~"
                                                   << "MSG_1_02:無符合資料 !" << true;
        QTest::newRow("account greater than every key") << "依 帳號"
                                                        << "~"
                                                        << "MSG_1_02:無符合資料 !" << true;
        QTest::newRow("name greater than every key") << "依 中文戶名"
                                                     << "龘龘龘"
                                                     << "MSG_1_03:無符合資料 !" << true;
        QTest::newRow("no ID begins so") << "依 統一編號"
                                         << "!"
                                         << "MSG_1_04:無符合資料 !" << false;
        QTest::newRow("no account begins so") << "依 帳號"
                                              << "!"
                                              << "MSG_1_05:無符合資料 !" << false;
        QTest::newRow("name longer than its key") << "依 中文戶名"
                                                  << "陳陳陳陳陳陳陳"
                                                  << "MSG_1_06:無符合資料 !" << false;
    }

    void badInputKeepsTheScreen()
    {
        QFETCH(QString, combo);
        QFETCH(QString, input);
        QFETCH(QString, message);
        QFETCH(bool, nextAfter);
        Screen s(disc_->folder(), psmDataSet());
        // A query and one 次筆 give a history of two, so 次筆 and 前一畫面 start enabled and the check
        // below can see 次筆 change.
        click(s.button("cmd_1"));
        click(s.button("cmd_2"));
        const Boxes before = s.boxes();
        QCOMPARE(s.stepping(), std::make_tuple(true, true, false));
        // Typed into the combo's text and the input box, neither clicked: 次筆 stays.
        s.combo()->setFocus();
        s.combo()->lineEdit()->selectAll();
        typeText(s.combo()->lineEdit(), combo);
        s.typeInput(input);
        // Typing into both boxes without a mouse choice or click leaves 次筆 enabled until the query
        // runs.
        QVERIFY(s.button("cmd_2")->isEnabled());
        click(s.button("cmd_1"));
        // Exactly one message, the row's, and every box still shows the record from before the
        // failed query.
        QCOMPARE(s.menu.desktop.messages.texts(), QStringList{message});
        QCOMPARE(s.boxes(), before);
        QCOMPARE(s.stepping(), std::make_tuple(nextAfter, true, false));  // 前一畫面, 下一畫面 as they were
        QVERIFY(s.window->isVisible());
    }

    void pdfButtonWithAScriptedOpener_data()
    {
        // Each row pairs the scripted opener's return code with the messages expected for it; the
        // opened row expects none.
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("opened") << 42 << QStringList();
        QTest::newRow("file missing") << 2 << QStringList{QStringLiteral("File not found")};
        QTest::newRow("folder missing") << 3 << QStringList{QStringLiteral("Path not found")};
        QTest::newRow("no PDF application") << 31 << QStringList{QStringLiteral("系統未安裝 PDF Reader !!")};
        QTest::newRow("code 0") << 0 << QStringList{QStringLiteral("Unknown error")};
    }

    void pdfButtonWithAScriptedOpener()
    {
        QFETCH(int, result);
        QFETCH(QStringList, messages);
        // Runs the row's code on every data set that has a PDF copy, each on its own screen.
        for (const DataSetSpec *spec : pdfDataSets()) {
            Screen s(disc_->folder(), *spec);
            click(s.button("cmd_1"));
            const Boxes before = s.boxes();
            const auto stepping = s.stepping();
            s.menu.desktop.opener.result = result;
            click(s.button("cmd_7"));
            const QString ext = QString::fromLatin1(spec->ext.data(), spec->ext.size());
            // The opener receives exactly one path: the copy under stkidx named X001_ followed by
            // the data set's ext.
            QCOMPARE(s.menu.desktop.opener.paths,
                     QStringList{disc_->folder() + QStringLiteral("/stkidx/X001_") + ext +
                                 QStringLiteral(".pdf")});
            QCOMPARE(s.menu.desktop.messages.texts(), messages);
            // Whether the opener succeeds or not, the record and the stepping buttons are
            // unchanged.
            QCOMPARE(s.boxes(), before);
            QCOMPARE(s.stepping(), stepping);
        }
    }

    // A failure nothing foresaw reaches the clerk as a message; the screen shows what it
    // showed.
    void unforeseenFailureIsTold()
    {
        // The scripted opener is made to fail with a text, which must reach the clerk inside the
        // fixed message.
        Screen s(disc_->folder(), plaDataSet());
        click(s.button("cmd_1"));
        const Boxes before = s.boxes();
        const auto stepping = s.stepping();
        s.menu.desktop.opener.failure = "mount point vanished";
        click(s.button("cmd_7"));
        QCOMPARE(s.menu.desktop.messages.texts(),
                 QStringList{QStringLiteral(
                     "發生未預期的錯誤，這個動作沒有做完，畫面維持原狀。\n（mount point vanished）")});
        QCOMPARE(s.boxes(), before);
        QCOMPARE(s.stepping(), stepping);
        QVERIFY(s.window->isVisible());
    }

    void closing_data()
    {
        // The Esc rows carry the name of the control that holds the focus when Esc is pressed.
        QTest::addColumn<QString>("how");
        QTest::newRow("結束") << QStringLiteral("結束");
        QTest::newRow("close box") << QStringLiteral("close box");
        QTest::newRow("Esc in the input box") << QStringLiteral("tx_i_01");
        QTest::newRow("Esc on 次筆") << QStringLiteral("cmd_2");
    }

    void closing()
    {
        QFETCH(QString, how);
        Screen s(disc_->folder(), pruDataSet());
        click(s.button("cmd_1"));
        click(s.button("cmd_2"));
        // While the screen is open, its menu button cmd_10 is disabled.
        QVERIFY(!s.menu.button("cmd_10")->isEnabled());
        if (how == QStringLiteral("close box")) {
            QVERIFY(s.window->close());
        } else if (how == QStringLiteral("結束")) {
            click(s.button("cmd_3"));
        } else {
            // Esc where the keyboard is.
            s.window->activateWindow();
            // The window must be active before focusing a control so the Esc key reaches it.
            QVERIFY(QTest::qWaitForWindowActive(s.window));
            auto *control = child<QWidget>(s.window, how.toLatin1().constData());
            control->setFocus();
            QTRY_VERIFY(control->hasFocus());
            QTest::keyClick(control, Qt::Key_Escape);
        }
        // Closing can finish after the click returns, so the window's disappearance is waited for.
        QTRY_VERIFY(!shownWindow(QStringLiteral("frm_10")));
        QVERIFY(s.menu.button("cmd_10")->isEnabled());
        // After closing, the menu model's slots 23, 24 and 25 must all be closed.
        for (int slot : {23, 24, 25})
            QVERIFY(!s.menu.window->model().slot(slot).isOpen());
        QVERIFY(s.menu.desktop.messages.shown.empty());

        // Opened again: an empty history.
        auto *again = qobject_cast<QueryScreenWindow *>(s.menu.open("cmd_10"));
        QVERIFY(again);
        QCOMPARE(child<QLineEdit>(again, "tx_o_pnt")->text(), QString());
        QVERIFY(!child<QPushButton>(again, "cmd_5")->isEnabled());
        QVERIFY(!child<QPushButton>(again, "cmd_6")->isEnabled());
    }

    void outputBoxesKeepTheirBlanksAndCopy()
    {
        Screen s(disc_->folder(), psmDataSet());
        click(s.button("cmd_1"));
        auto *name = child<QLineEdit>(s.window, "tx_o_02");
        const QString model = qs(s.window->model().box("tx_o_02"));
        QCOMPARE(name->text(), model);
        // The model's text ends in an ideographic or ASCII blank, and the box must show it
        // untrimmed.
        QVERIFY(model.endsWith(QChar(0x3000)) || model.endsWith(QLatin1Char(' ')));
        QVERIFY(name->isReadOnly());
        name->selectAll();
        // Selecting all in the read-only box yields the whole text including trailing blanks, with
        // the cursor at its end.
        QCOMPARE(name->selectedText(), model);
        QCOMPARE(name->cursorPosition(), model.size());
    }

private:
    // Built in initTestCase and shared by all tests for the run.
    std::unique_ptr<SampleDisc> disc_;
};

QTEST_MAIN(QueryScreenTest)
#include "query_screen_test.moc"
