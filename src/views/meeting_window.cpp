/*
 * Runs a shareholders' meeting desk: it prepares or opens a meeting (a file or a database
 * address), checks holders in by account, ID or name, undoes check-ins, imports electronic votes,
 * and prints the reports, attendance cards and address labels. Every dialog is held in an ask*
 * member set in the constructor, and the click handlers call those members rather than Qt dialogs
 * directly. Preparing a meeting and writing mailing PDFs run through work() on another thread,
 * each with its own Disc, and hand results back through a shared object to a finishing callback on
 * the window's thread. A one-second timer takes the skip index once it is built, refreshes the
 * meeting and redraws the totals. Until meeting_ is set, showMeeting keeps every control except
 * the open and prepare buttons disabled.
 */
#include "views/meeting_window.h"

#include "datasets/catalogue.h"
#include "disc/data_folder.h"
#include "disc/data_set_files.h"
#include "meeting/meeting_report.h"
#include "screens/main_menu_model.h"
#include "tools/batch.h"
#include "views/background_work.h"
#include "views/file_dialogs.h"
#include "views/main_menu_window.h"
#include "views/meeting_print.h"
#include "views/printer.h"
#include "views/qt_text.h"
#include "views/stats_print.h"
#include "workbook/list_workbook.h"

#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

#include <set>

namespace regdisc {

using namespace regdisc::meeting;

namespace {

// Builds the path from the UTF-8 bytes that toStdString gives.
std::filesystem::path pathOf(const QString &file)
{
    return std::filesystem::path(file.toStdString());
}

// The edit's non-blank lines, each trimmed, in their order. Duplicates are kept, and an empty edit
// gives an empty list.
QStringList lines(const QPlainTextEdit *edit)
{
    QStringList out;
    for (const QString &line : edit->toPlainText().split('\n'))
        if (!line.trimmed().isEmpty())
            out << line.trimmed();
    return out;
}

// The totals as the desk and the large display show them.
QString totalsLines(const Totals &t, std::int64_t unitsPerShare)
{
    // Turns a count of units into share text, using the register's units per share.
    const auto shares = [&](std::int64_t units) { return qs(sharesText(units, unitsPerShare)); };
    // The first two lines give the voting total, then the present accounts and shares with the
    // percentage taken from t.hundredths.
    QString text = QStringLiteral("表決權總數 %1 股\n出席 %2 戶 %3 股（%4）\n")
                       .arg(shares(t.votingTotal))
                       .arg(t.presentAccounts)
                       .arg(shares(t.presentShares), qs(percentText(t.hundredths)));
    // One count of accounts and shares for each way of attending, read from the arrays at
    // kInPerson, kProxy and kElectronic.
    text += QStringLiteral("本人 %1 戶 %2 股　代理 %3 戶 %4 股　電子 %5 戶 %6 股\n")
                .arg(t.accounts[kInPerson])
                .arg(shares(t.shares[kInPerson]))
                .arg(t.accounts[kProxy])
                .arg(shares(t.shares[kProxy]))
                .arg(t.accounts[kElectronic])
                .arg(shares(t.shares[kElectronic]));
    // Written only when proxy shares were left out over the cap, so a meeting with none shows no
    // such line.
    if (t.overCap > 0)
        text += QStringLiteral("代理超過 3% 不計入 %1 股\n").arg(shares(t.overCap));
    // Each resolution threshold reads 已達 or 未達, depending on its flag in the totals.
    text += QStringLiteral("過半數（普通決議）：%1　三分之二（特別決議）：%2")
                .arg(t.moreThanHalf ? QStringLiteral("已達") : QStringLiteral("未達"),
                     t.twoThirds ? QStringLiteral("已達") : QStringLiteral("未達"));
    return text;
}

// The dialog of a new meeting: its file, name, date, kind and the two lists.
std::optional<std::pair<QString, MeetingSettings>> newMeetingDialog(QWidget *owner, const QString &issuer)
{
    // Gives nullopt when the dialog is cancelled or the file field is blank. Otherwise it gives
    // the trimmed file path and the settings. The file name is suggested from the issuer and the
    // date, so issuer "ABC" and date "2026-06-15" give "ABC_2026-06-15.meeting" in the
    // application's data folder.
    QDialog dialog(owner);
    dialog.setWindowTitle(QStringLiteral("準備股東會"));
    auto *form = new QFormLayout(&dialog);
    auto *name = new QLineEdit(QStringLiteral("股東常會"), &dialog);
    auto *date = new QLineEdit(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), &dialog);
    auto *kind = new QComboBox(&dialog);
    kind->addItems({QStringLiteral("常會"), QStringLiteral("臨時會")});
    auto *withoutVote = new QPlainTextEdit(&dialog);
    auto *exempt = new QPlainTextEdit(&dialog);
    for (QPlainTextEdit *edit : {withoutVote, exempt})
        edit->setMaximumHeight(70);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    auto *file = new QLineEdit(&dialog);
    // Captures the widgets and the folder by reference. This holds because it runs only while
    // exec() below keeps the dialog alive, and the connection's context is the dialog. textEdited
    // fires only on typing, not on setText, so any typed change to the date rewrites the file
    // field, even a name picked through 選擇….
    const auto suggest = [&] {
        file->setText(QDir(folder).filePath(issuer + QLatin1Char('_') + date->text().trimmed() +
                                            QStringLiteral(".meeting")));
    };
    suggest();
    QObject::connect(date, &QLineEdit::textEdited, &dialog, suggest);
    auto *choose = new QPushButton(QStringLiteral("選擇…"), &dialog);
    // The save chooser starts from the file now in the field, so the user can adjust the suggested
    // name.
    QObject::connect(choose, &QPushButton::clicked, &dialog, [&] {
        const QString chosen =
            chooseFileToSave(&dialog, QStringLiteral("股東會檔案"), file->text(),
                             QFileInfo(file->text()).fileName(), QStringLiteral("股東會檔案 (*.meeting)"));
        if (!chosen.isEmpty())
            file->setText(chosen);
    });
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(file);
    fileRow->addWidget(choose);
    form->addRow(QStringLiteral("會議名稱"), name);
    form->addRow(QStringLiteral("開會日期"), date);
    form->addRow(QStringLiteral("種類"), kind);
    form->addRow(QStringLiteral("無表決權帳號（每行一個）"), withoutVote);
    form->addRow(QStringLiteral("不受 3% 限制的代理人統編（每行一個）"), exempt);
    form->addRow(QStringLiteral("股東會檔案"), fileRow);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Nothing is created here: cancel, or an OK with no file, gives nullopt.
    if (dialog.exec() != QDialog::Accepted || file->text().trimmed().isEmpty())
        return std::nullopt;
    MeetingSettings settings;
    settings.name = tx(name->text().trimmed());
    settings.date = tx(date->text().trimmed());
    settings.kind = tx(kind->currentText());
    for (const QString &a : lines(withoutVote))
        settings.withoutVote.push_back(tx(a));
    for (const QString &id : lines(exempt))
        settings.exemptProxies.push_back(tx(id.toUpper()));
    // Creates the chosen file's folder, so that creating the meeting file later has somewhere to
    // write.
    QDir().mkpath(QFileInfo(file->text()).absolutePath());
    return std::make_pair(file->text().trimmed(), settings);
}

}  // namespace

// Lays out the desk, sets the dialog hooks, wires the buttons and starts the poll timer. No
// meeting is open yet, so showMeeting at the end leaves the per-meeting controls disabled.
MeetingWindow::MeetingWindow(MainMenuWindow &menu)
    : ToolWindow(menu, "frm_meeting", QStringLiteral("股東會報到"))
{
    auto *layout = new QVBoxLayout(this);
    meetingLine_ =
        new QLabel(QStringLiteral("尚未開啟股東會：請準備新的股東會，或開啟準備好的股東會檔案。"), this);
    meetingLine_->setObjectName(QStringLiteral("lab_meeting"));
    meetingLine_->setWordWrap(true);
    layout->addWidget(meetingLine_);
    auto *files = new QHBoxLayout;
    auto *prepareButton = new QPushButton(QStringLiteral("準備股東會…"), this);
    prepareButton->setObjectName(QStringLiteral("cmd_new"));
    auto *openButton = new QPushButton(QStringLiteral("開啟股東會…"), this);
    openButton->setObjectName(QStringLiteral("cmd_open"));
    // A meeting of several desks is on a database server, named by its address.
    auto *serverButton = new QPushButton(QStringLiteral("開啟資料庫上的股東會…"), this);
    serverButton->setObjectName(QStringLiteral("cmd_open_server"));
    files->addWidget(prepareButton);
    files->addWidget(openButton);
    files->addWidget(serverButton);
    files->addStretch();
    layout->addLayout(files);

    auto *grid = new QGridLayout;
    by_ = new QComboBox(this);
    by_->setObjectName(QStringLiteral("comb_checkin_by"));
    by_->addItems({QStringLiteral("依 帳號"), QStringLiteral("依 統一編號"), QStringLiteral("依 戶名")});
    input_ = new QLineEdit(this);
    input_->setObjectName(QStringLiteral("tx_checkin"));
    checkIn_ = new QPushButton(QStringLiteral("報到"), this);
    checkIn_->setObjectName(QStringLiteral("cmd_checkin"));
    proxyName_ = new QLineEdit(this);
    proxyName_->setObjectName(QStringLiteral("tx_proxy_name"));
    proxyId_ = new QLineEdit(this);
    proxyId_->setObjectName(QStringLiteral("tx_proxy_id"));
    // The desk number defaults to "1". A desk field cleared later is also treated as "1" at
    // check-in.
    desk_ = new QLineEdit(QStringLiteral("1"), this);
    desk_->setObjectName(QStringLiteral("tx_desk"));
    desk_->setMaximumWidth(60);
    grid->addWidget(by_, 0, 0);
    grid->addWidget(input_, 0, 1, 1, 3);
    grid->addWidget(checkIn_, 0, 4);
    grid->addWidget(new QLabel(QStringLiteral("代理人姓名"), this), 1, 0);
    grid->addWidget(proxyName_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("代理人統編"), this), 1, 2);
    grid->addWidget(proxyId_, 1, 3);
    auto *deskRow = new QHBoxLayout;
    deskRow->addWidget(new QLabel(QStringLiteral("報到處"), this));
    deskRow->addWidget(desk_);
    grid->addLayout(deskRow, 1, 4);
    layout->addLayout(grid);

    answer_ = new QLabel(this);
    answer_->setObjectName(QStringLiteral("lab_answer"));
    answer_->setWordWrap(true);
    answer_->setMinimumHeight(60);
    QFont big = answer_->font();
    // The answer is shown 1.4 times the default size, so a refusal is easy to see at the desk.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    answer_->setFont(big);
    answer_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(answer_);
    totals_ = new QLabel(this);
    totals_->setObjectName(QStringLiteral("lab_totals"));
    totals_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(totals_);
    layout->addStretch();

    auto *row = new QHBoxLayout;
    undo_ = new QPushButton(QStringLiteral("撤銷報到…"), this);
    undo_->setObjectName(QStringLiteral("cmd_undo"));
    evotes_ = new QPushButton(QStringLiteral("匯入電子投票…"), this);
    evotes_->setObjectName(QStringLiteral("cmd_evotes"));
    showDisplay_ = new QPushButton(QStringLiteral("大型顯示"), this);
    showDisplay_->setObjectName(QStringLiteral("cmd_display"));
    for (QPushButton *b : {undo_, evotes_, showDisplay_})
        row->addWidget(b);
    row->addStretch();
    row->addWidget(closeButton());
    // The reports, and what is printed before the meeting.
    auto *printRow = new QHBoxLayout;
    print_ = new QPushButton(QStringLiteral("列印…"), this);
    print_->setObjectName(QStringLiteral("cmd_print"));
    pdf_ = new QPushButton(QStringLiteral("存成 PDF…"), this);
    pdf_->setObjectName(QStringLiteral("cmd_pdf"));
    cards_ = new QPushButton(QStringLiteral("出席證…"), this);
    cards_->setObjectName(QStringLiteral("cmd_cards"));
    labels_ = new QPushButton(QStringLiteral("地址標籤…"), this);
    labels_->setObjectName(QStringLiteral("cmd_labels"));
    printRow->addWidget(new QLabel(QStringLiteral("出席簽到簿及出席股數統計："), this));
    printRow->addWidget(print_);
    printRow->addWidget(pdf_);
    printRow->addSpacing(20);
    printRow->addWidget(new QLabel(QStringLiteral("寄發："), this));
    printRow->addWidget(cards_);
    printRow->addWidget(labels_);
    printRow->addStretch();
    layout->addLayout(printRow);
    // The print row goes above the button row that holds the close button.
    layout->addLayout(row);
    resize(720, 420);

    // Each dialog step lives in a member set here, and the handlers below call these members
    // instead of opening the dialogs themselves.
    askMeetingFile = [this] {
        return chooseFileToOpen(this, QStringLiteral("開啟股東會"), QString(),
                                QStringLiteral("股東會檔案 (*.meeting);;所有檔案 (*)"));
    };
    // The disc's base name serves as the issuer in the suggested meeting file name.
    askNewMeeting = [this] { return newMeetingDialog(this, qs(menu_.model().discInfo().baseName)); };
    askServerAddress = [this] {
        return QInputDialog::getText(
            this, QStringLiteral("開啟資料庫上的股東會"),
            QStringLiteral("資料庫網址（postgresql://主機/資料庫，密碼不寫在網址中）："));
    };
    // Cancel gives nullopt, which stops the undo. OK with a blank reason still gives an empty
    // string, and the undo goes on.
    askReason = [this]() -> std::optional<QString> {
        bool ok = false;
        const QString reason =
            QInputDialog::getText(this, QStringLiteral("撤銷報到"), QStringLiteral("撤銷原因："),
                                  QLineEdit::Normal, QString(), &ok);
        return ok ? std::optional<QString>(reason) : std::nullopt;
    };
    // Gives the index of the chosen line, or -1 on cancel. If two lines read the same, indexOf
    // returns the first.
    askPick = [this](const QStringList &items) {
        bool ok = false;
        const QString item = QInputDialog::getItem(
            this, QStringLiteral("依 戶名"), QStringLiteral("請選擇報到的帳號："), items, 0, false, &ok);
        return ok ? static_cast<int>(items.indexOf(item)) : -1;
    };
    // True only when Yes is clicked. Closing the box counts as No.
    askConfirm = [this](const QStringList &items) {
        return QMessageBox::question(this, QStringLiteral("依 統一編號"),
                                     QStringLiteral("為以下帳號報到？\n") + items.join('\n')) ==
               QMessageBox::Yes;
    };
    askEvoteList = [this] {
        return chooseFileToOpen(this, QStringLiteral("匯入電子投票"), QString(),
                                QStringLiteral("名單 (*.csv *.xlsx *.txt);;所有檔案 (*)"));
    };

    // Three answers: an empty string means every account holding shares, a file path means the
    // accounts on that list, and nullopt means cancelled. Cancelling the list chooser also gives
    // nullopt, so no PDF is asked for.
    askWhom = [this](const QString &what) -> std::optional<QString> {
        QMessageBox box(this);
        box.setWindowTitle(what);
        box.setText(QStringLiteral("要為哪些帳號製作%1？").arg(what));
        QPushButton *all = box.addButton(QStringLiteral("所有持有股數的帳號"), QMessageBox::AcceptRole);
        QPushButton *list = box.addButton(QStringLiteral("名單中的帳號…"), QMessageBox::ActionRole);
        box.addButton(QMessageBox::Cancel);
        box.exec();
        if (box.clickedButton() == all)
            return QString();
        if (box.clickedButton() != list)
            return std::nullopt;
        const QString file = chooseFileToOpen(this, what, QString(),
                                              QStringLiteral("名單 (*.csv *.xlsx *.txt);;所有檔案 (*)"));
        return file.isEmpty() ? std::nullopt : std::optional<QString>(file);
    };
    // An empty answer counts as cancelled in the handler that calls this.
    askPdfFile = [this](const QString &suggestion) {
        return chooseFileToSave(this, QStringLiteral("另存成 PDF 檔"), QString(), suggestion,
                                QStringLiteral("PDF 檔 (*.pdf)"));
    };

    connect(print_, &QPushButton::clicked, this, [this] { printReports(false); });
    connect(pdf_, &QPushButton::clicked, this, [this] { printReports(true); });
    // Cards and labels share one handler, and the button clicked decides which is made. Clicks are
    // ignored while no meeting is open or other work is running. The suggested PDF name is the
    // issuer, an underscore, the kind and ".pdf".
    for (QPushButton *b : {cards_, labels_})
        connect(b, &QPushButton::clicked, this, [this, b] {
            if (!meeting_ || work().running())
                return;
            const bool cards = b == cards_;
            const QString what = cards ? QStringLiteral("出席證") : QStringLiteral("地址標籤");
            const std::optional<QString> whom = askWhom(what);
            if (!whom)
                return;
            const QString pdf =
                askPdfFile(qs(meeting_->binding().issuer) + QLatin1Char('_') + what + QStringLiteral(".pdf"));
            if (!pdf.isEmpty())
                writeMailing(cards, pdf, *whom);
        });
    connect(prepareButton, &QPushButton::clicked, this, [this] {
        if (const auto chosen = askNewMeeting())
            prepare(chosen->first, chosen->second);
    });
    // A server address is trimmed and passed to openMeeting, the same as a file path.
    connect(serverButton, &QPushButton::clicked, this, [this] {
        const QString address = askServerAddress();
        if (!address.trimmed().isEmpty())
            openMeeting(address.trimmed());
    });
    connect(openButton, &QPushButton::clicked, this, [this] {
        const QString file = askMeetingFile();
        if (!file.isEmpty())
            openMeeting(file);
    });
    connect(checkIn_, &QPushButton::clicked, this, &MeetingWindow::checkIn);
    // Pressing Enter in the check-in field does the same as the 報到 button.
    connect(input_, &QLineEdit::returnPressed, this, &MeetingWindow::checkIn);
    connect(undo_, &QPushButton::clicked, this, &MeetingWindow::undo);
    connect(evotes_, &QPushButton::clicked, this, [this] {
        const QString list = askEvoteList();
        if (!list.isEmpty())
            importElectronicVotes(list);
    });
    connect(showDisplay_, &QPushButton::clicked, this, [this] {
        // The display is made on first use and has no parent. WA_DeleteOnClose deletes it when it
        // is closed, and the destroyed handler clears display_ so that showTotals and the
        // destructor never touch a deleted window. The next click makes a new one.
        if (!display_) {
            display_ = new MeetingDisplay;
            display_->setAttribute(Qt::WA_DeleteOnClose);
            connect(display_, &QObject::destroyed, this, [this] { display_ = nullptr; });
        }
        showTotals();
        display_->show();
        display_->raise();
    });
    // Other desks' check-ins, and a lost meeting file, show within a second.
    poll_ = new QTimer(this);
    // Once a second is how soon other desks' check-ins and a lost meeting file show here.
    poll_->setInterval(1000);
    connect(poll_, &QTimer::timeout, this, &MeetingWindow::poll);
    poll_->start();
    showMeeting();
}

// The display has no parent, so the window deletes it here. If it was already closed, display_ is
// null and the delete does nothing.
MeetingWindow::~MeetingWindow()
{
    delete display_;
}

// Opens a fresh Disc from the folder the main menu names, then the meeting over it. On any failure
// it warns, returns false and keeps the meeting already open. On success it replaces the disc and
// meeting, starts building the skip index, clears the last answer and puts focus in the check-in
// field.
bool MeetingWindow::openMeeting(const QString &file)
{
    // The desk reads its own copy of the disc: the one the main menu names.
    auto disc = std::make_unique<Disc>(menu_.model().folderText());
    Text error;
    std::unique_ptr<Meeting> opened;
    if (!disc->open())
        error = disc->error();
    else
        opened = Meeting::open(pathOf(file), *disc, error);
    if (!opened) {
        QMessageBox::warning(this, QStringLiteral("股東會報到"), qs(error));
        return false;
    }
    // The old index build and the old meeting are released before disc_ is replaced, so the
    // meeting never outlives the Disc it was opened with.
    skipBuild_.reset();
    meeting_.reset();
    disc_ = std::move(disc);
    meeting_ = std::move(opened);
    // A desk looks many holders up: by a skip index, each in microseconds. It is built on a
    // thread of its own, so that the desk answers at once (by walking) on a large register.
    const DataSetSpec &psm = psmDataSet();
    const Text &folder = disc_->folderText();
    // Builds from the top, detail and data files of the register's data set, with each file's
    // record length.
    skipBuild_ = std::make_unique<BackgroundSkipIndex>(
        psm.lookupProfile(), openPath(folder, topIndexPathText(folder, disc_->info(), psm)),
        openPath(folder, detailIndexPathText(folder, disc_->info(), psm)),
        openPath(folder, dataFilePathText(folder, disc_->info(), psm)), psm.top.length, psm.detail.length,
        psm.data.length);
    setResultDisc(discIdentity(disc_->folderText(), disc_->info()));
    answer_->clear();
    showMeeting();
    input_->setFocus();
    return true;
}

// Prepares a meeting file in the background. The thread opens its own Disc and creates the file. A
// shared error lets the finishing callback see a message set on the thread. Once the file is made,
// the desk opens it like any meeting, and prepared is emitted only if that open succeeds. The call
// does nothing while other work is running.
void MeetingWindow::prepare(const QString &file, const MeetingSettings &settings)
{
    if (work().running())
        return;
    const Text folder = menu_.model().folderText();
    auto error = std::make_shared<Text>();
    work().start(
        QStringLiteral("準備股東會"),
        [folder, file, settings, error](SharedProgress &progress) {
            Disc disc(folder);
            if (!disc.open()) {
                *error = disc.error();
                return;
            }
            // Made and closed on this thread; the desk opens it on its own.
            if (!Meeting::create(pathOf(file), disc, settings, progress, *error) && error->empty())
                *error = u"無法準備股東會";
        },
        [this, file, error](const BackgroundWork::Outcome &outcome) {
            if (outcome.cancelled)
                return;
            // An error reported by the background work itself wins over the error the task set.
            if (!outcome.error.isEmpty() || !error->empty()) {
                QMessageBox::warning(this, QStringLiteral("股東會報到"),
                                     outcome.error.isEmpty() ? qs(*error) : outcome.error);
                return;
            }
            if (openMeeting(file))
                emit prepared();
        });
}

// Enables or disables every per-meeting control together. With no meeting it clears only the
// totals, and meetingLine_ keeps its text. Otherwise the header shows the meeting's name, date and
// kind, the issuer, security and data date, and then the store's path on its own line.
void MeetingWindow::showMeeting()
{
    const bool open = meeting_ != nullptr;
    for (QWidget *w :
         std::initializer_list<QWidget *>{by_, input_, proxyName_, proxyId_, desk_, checkIn_, undo_, evotes_,
                                          showDisplay_, print_, pdf_, cards_, labels_})
        w->setEnabled(open);
    if (!open) {
        totals_->clear();
        return;
    }
    const MeetingSettings &s = meeting_->settings();
    const DiscBinding &b = meeting_->binding();
    meetingLine_->setText(QStringLiteral("%1 %2 %3（%4 %5，資料日期 %6）\n%7")
                              .arg(qs(s.name), qs(s.date), qs(s.kind), qs(b.issuer), qs(b.securityName),
                                   qs(b.dataDate),
                                   QString::fromStdString(meeting_->store().path().string())));
    showTotals();
}

// The desk label and the large display (if it is open) always show the same totals text.
void MeetingWindow::showTotals()
{
    if (!meeting_)
        return;
    const Totals &t = meeting_->state().totals();
    totals_->setText(totalsLines(t, meeting_->binding().unitsPerShare));
    if (display_)
        display_->showTotals(qs(meeting_->settings().name), t, meeting_->binding().unitsPerShare);
}

// Between two lookups, on the desk's own thread: the skip index once it is built.
void MeetingWindow::takeSkipIndex()
{
    if (!skipBuild_ || !meeting_)
        return;
    // take() gives null until the build is finished. Once the index is handed to the meeting, the
    // build is dropped, so later calls return at once.
    if (std::shared_ptr<const SkipIndex> index = skipBuild_->take()) {
        meeting_->useSkipIndex(std::move(index));
        skipBuild_.reset();
    }
}

// Each tick first takes a finished skip index, then rereads the meeting's records. If the read
// fails, the answer line shows the error in red and the totals keep their last values. The next
// tick tries again.
void MeetingWindow::poll()
{
    if (!meeting_)
        return;
    takeSkipIndex();
    Text error;
    if (!meeting_->refresh(error)) {
        answer_->setStyleSheet(QStringLiteral("color: #a00000;"));
        answer_->setText(QStringLiteral("無法讀取股東會的紀錄，暫停報到：") + qs(error));
        return;
    }
    showTotals();
}

// Green when the answer was counted, red otherwise, and the totals are redrawn after every answer.
void MeetingWindow::showAnswer(const DeskAnswer &answer)
{
    answer_->setStyleSheet(answer.counted() ? QStringLiteral("color: #006000;")
                                            : QStringLiteral("color: #a00000;"));
    answer_->setText(qs(answer.message));
    showTotals();
}

// One picker line: account, name and shares. It needs an open meeting, because it reads
// unitsPerShare from meeting_.
QString MeetingWindow::accountLine(const HolderAccount &h) const
{
    return qs(h.account) + QLatin1Char(' ') + qs(h.name) + QLatin1Char(' ') +
           qs(sharesText(h.shares, meeting_->binding().unitsPerShare)) + QStringLiteral(" 股");
}

// A proxy needs both name and ID. If only one is filled, nothing is checked in. Accounts are
// checked in one at a time, in order. The combined answer is Counted only if every one counted,
// and it lists each message on its own line. The proxy fields are cleared only then, so a refused
// holder can be retried with the proxy still filled.
void MeetingWindow::checkInAccounts(const std::vector<HolderAccount> &accounts)
{
    std::optional<Proxy> proxy;
    if (!proxyName_->text().trimmed().isEmpty() || !proxyId_->text().trimmed().isEmpty()) {
        if (proxyName_->text().trimmed().isEmpty() || proxyId_->text().trimmed().isEmpty()) {
            DeskAnswer missing;
            missing.message = u"代理人須填寫姓名及統一編號";
            showAnswer(missing);
            return;
        }
        proxy = Proxy{tx(proxyName_->text()), tx(proxyId_->text())};
    }
    // A blank desk field is sent as desk "1".
    const DeskOperator desk{
        tx(desk_->text().trimmed().isEmpty() ? QStringLiteral("1") : desk_->text().trimmed()), {}};
    QStringList messages;
    DeskAnswer last;
    bool allCounted = true;
    for (const HolderAccount &a : accounts) {
        last = meeting_->checkIn(a.account, proxy, desk);
        allCounted = allCounted && last.counted();
        messages << qs(last.message);
    }
    last.outcome = allCounted ? DeskAnswer::Counted : DeskAnswer::Refused;
    last.message = tx(messages.join('\n'));
    showAnswer(last);
    if (allCounted) {
        proxyName_->clear();
        proxyId_->clear();
    }
    input_->clear();
    input_->setFocus();
}

void MeetingWindow::checkIn()
{
    if (!meeting_)
        return;
    // Takes the skip index here too, so a lookup uses it as soon as it is ready without waiting
    // for the next poll.
    takeSkipIndex();
    const QString typed = input_->text().trimmed();
    if (typed.isEmpty())
        return;
    const int by = by_->currentIndex();
    // Index 0 checks in the account exactly as typed. Index 1 looks up an ID, upper-cased. Index 2
    // looks up a name. Only account and name lookups go through the register.
    if (by == 0) {
        // Only the account is filled in. checkInAccounts reads nothing else from it.
        checkInAccounts({HolderAccount{tx(typed), {}, {}, 0}});
        return;
    }
    const Lookup found =
        by == 1 ? meeting_->accountsOfId(tx(typed.toUpper())) : meeting_->accountsByName(tx(typed));
    // An unreadable register and a holder who is not on it get different messages. Both are shown
    // as refused.
    if (found.outcome != Lookup::Found) {
        DeskAnswer refused;
        refused.message = found.outcome == Lookup::Unreadable
                              ? u"無法讀取：" + found.message
                              : (by == 1 ? u"統一編號 " : u"戶名 ") + tx(typed) + u" 不在股東名冊";
        showAnswer(refused);
        return;
    }
    QStringList items;
    for (const HolderAccount &h : found.accounts)
        items << accountLine(h);
    // Every account under one ID is checked in together, after a single confirmation.
    if (by == 1) {
        if (askConfirm(items))
            checkInAccounts(found.accounts);
        return;
    }
    const int picked = askPick(items);
    // For a name, only the one account picked is checked in. Cancel (-1) checks in nothing.
    if (picked >= 0 && picked < static_cast<int>(found.accounts.size()))
        checkInAccounts({found.accounts[static_cast<size_t>(picked)]});
}

// Undoes the check-in of the account typed in the check-in field. It needs a reason, and
// cancelling the reason prompt undoes nothing. The field is cleared only after the undo has been
// sent.
void MeetingWindow::undo()
{
    if (!meeting_)
        return;
    const QString account = input_->text().trimmed();
    if (account.isEmpty()) {
        DeskAnswer missing;
        missing.message = u"請在報到欄輸入要撤銷的帳號";
        showAnswer(missing);
        return;
    }
    const std::optional<QString> reason = askReason();
    if (!reason)
        return;
    showAnswer(meeting_->undo(tx(account), tx(*reason), {tx(desk_->text().trimmed()), {}}));
    input_->clear();
    input_->setFocus();
}

// Reads the list of accounts that voted electronically, then records them against this desk. An
// unreadable list, or a batch the meeting did not store, shows the message as refused. Otherwise,
// for example with counted 5 and two refused, it shows "電子投票：列入 5 戶，未列入 2 戶", followed by each
// refusal indented on its own line.
void MeetingWindow::importElectronicVotes(const QString &list)
{
    if (!meeting_)
        return;
    Text error;
    const std::optional<std::vector<Text>> accounts =
        readInputList(pathOf(list), {}, readWorkbookList, error);
    DeskAnswer answer;
    if (!accounts) {
        answer.message = error;
        showAnswer(answer);
        return;
    }
    const Meeting::ImportAnswer imported =
        meeting_->importElectronicVotes(*accounts, {tx(desk_->text().trimmed()), {}});
    if (!imported.stored) {
        answer.message = imported.message;
        showAnswer(answer);
        return;
    }
    answer.outcome = DeskAnswer::Counted;
    QString text = QStringLiteral("電子投票：列入 %1 戶，未列入 %2 戶")
                       .arg(imported.counted)
                       .arg(imported.refused.size());
    for (const DeskAnswer &r : imported.refused)
        text += QStringLiteral("\n　") + qs(r.message);
    answer.message = tx(text);
    showAnswer(answer);
}

// Rereads the meeting first, so the printed book includes other desks' latest check-ins. If it
// cannot be read, nothing is printed. toPdf picks a PDF file instead of a printer.
void MeetingWindow::printReports(bool toPdf)
{
    if (!meeting_)
        return;
    Text error;
    if (!meeting_->refresh(error)) {
        DeskAnswer failed;
        failed.message = u"無法讀取股東會檔案：" + error;
        showAnswer(failed);
        return;
    }
    const StatsReport report = meetingReport(*meeting_);
    menu_.services().printer.printPages(
        [&](QPagedPaintDevice &device) { return paintReport(report, {}, device); },
        QStringLiteral("出席簽到簿"), this, toPdf);
}

// Attendance cards, the same as the 出席證 button but without its dialogs.
void MeetingWindow::writeCards(const QString &pdf, const QString &list)
{
    writeMailing(true, pdf, list);
}

// Address labels, the same as the 地址標籤 button but without its dialogs.
void MeetingWindow::writeLabels(const QString &pdf, const QString &list)
{
    writeMailing(false, pdf, list);
}

// Writes cards or labels to a PDF in the background. Everything the thread needs is copied first,
// so it touches neither meeting_ nor the widgets. An empty list means every holder. Otherwise only
// the listed accounts are used, and those not found are reported. Labels are sorted by postcode,
// while cards keep the register's order. When it finishes, pdfWritten carries the file, or an
// empty string on failure.
void MeetingWindow::writeMailing(bool cards, const QString &pdf, const QString &list)
{
    if (!meeting_ || work().running())
        return;
    const Text folder = disc_->folderText();
    const CardHeading heading{
        qs(meeting_->binding().issuer) + QLatin1Char(' ') + qs(meeting_->binding().securityName),
        qs(meeting_->settings().name) + QLatin1Char(' ') + qs(meeting_->settings().date)};
    const std::int64_t unitsPerShare = meeting_->binding().unitsPerShare;
    const QString what = cards ? QStringLiteral("出席證") : QStringLiteral("地址標籤");
    // Shared between the thread and the finishing callback, so it outlives this call.
    struct Result {
        QString error;
        std::int64_t count = 0;
        QStringList missing;  // accounts of the list that are not on the register
    };
    auto result = std::make_shared<Result>();
    work().start(
        what,
        [=](SharedProgress &progress) {
            std::optional<std::vector<Text>> accounts;
            Text error;
            if (!list.isEmpty()) {
                accounts = readInputList(pathOf(list), {}, readWorkbookList, error);
                if (!accounts) {
                    result->error = qs(error);
                    return;
                }
            }
            Disc disc(folder);
            if (!disc.open()) {
                result->error = qs(disc.error());
                return;
            }
            RegisterVotes votes(disc);
            std::vector<MailHolder> holders;
            // A null list pointer asks for all holders. A list limits the result to those
            // accounts.
            if (!votes.holders(holders, accounts ? &*accounts : nullptr, progress, error)) {
                result->error = qs(error);
                return;
            }
            // Each listed account with no holder is named once, in list order. For example, list
            // A, B, B, C with only A found gives missing B, C.
            if (accounts) {
                std::set<Text> found;
                for (const MailHolder &h : holders)
                    found.insert(h.account);
                for (const Text &a : *accounts)
                    if (!found.count(a) && !result->missing.contains(qs(a)))
                        result->missing << qs(a);
            }
            if (!cards)
                holders = byPostcode(std::move(holders));
            result->count = static_cast<std::int64_t>(holders.size());
            // The progress runs over the number of holders, and the paint functions count one per
            // card or label.
            progress.begin(u"寫入 PDF 檔", result->count);
            QString failure;
            if (!writePdfFile(
                    pdf, what, true,
                    [&](QPagedPaintDevice &device, QString &why) {
                        return cards ? paintAttendanceCards(heading, holders, unitsPerShare, device, why,
                                                            progress)
                                     : paintAddressLabels(holders, device, progress);
                    },
                    failure))
                result->error = failure;
        },
        [this, pdf, what, result](const BackgroundWork::Outcome &outcome) {
            if (outcome.cancelled)
                return;
            DeskAnswer answer;
            if (!outcome.error.isEmpty() || !result->error.isEmpty()) {
                answer.message = tx(outcome.error.isEmpty() ? result->error : outcome.error);
                showAnswer(answer);
                // An empty path tells listeners that no PDF was written.
                emit pdfWritten(QString());
                return;
            }
            answer.outcome = DeskAnswer::Counted;
            // For example, "已寫入出席證 120 張：" followed by the path, with any unlisted accounts joined
            // by 、 on the next line.
            QString text = QStringLiteral("已寫入%1 %2 張：%3").arg(what).arg(result->count).arg(pdf);
            if (!result->missing.isEmpty())
                text += QStringLiteral("\n不在股東名冊：") + result->missing.join(QStringLiteral("、"));
            answer.message = tx(text);
            showAnswer(answer);
            emit pdfWritten(pdf);
        });
}

// The text now shown in the answer line.
QString MeetingWindow::answerText() const
{
    return answer_->text();
}

// The totals text now shown on the desk.
QString MeetingWindow::totalsText() const
{
    return totals_->text();
}

// A parentless window of the meeting's title and totals, in large type. The title is 2.5 times the
// default font and the figures are 0.8 of that, so a 10-point default gives 25 and 20 points.
MeetingDisplay::MeetingDisplay()
{
    setObjectName(QStringLiteral("frm_meeting_display"));
    setWindowTitle(QStringLiteral("股東會出席"));
    auto *layout = new QVBoxLayout(this);
    title_ = new QLabel(this);
    figures_ = new QLabel(this);
    figures_->setObjectName(QStringLiteral("lab_display"));
    QFont font = title_->font();
    font.setPointSizeF(font.pointSizeF() * 2.5);
    title_->setFont(font);
    font.setPointSizeF(font.pointSizeF() * 0.8);
    figures_->setFont(font);
    layout->addWidget(title_);
    layout->addWidget(figures_);
    layout->addStretch();
}

// Uses the same text as the desk's totals, so the two never differ.
void MeetingDisplay::showTotals(const QString &title, const Totals &totals, std::int64_t unitsPerShare)
{
    title_->setText(title);
    figures_->setText(totalsLines(totals, unitsPerShare));
}

// The title and the figures, joined by a newline.
QString MeetingDisplay::text() const
{
    return title_->text() + QLatin1Char('\n') + figures_->text();
}

}  // namespace regdisc
