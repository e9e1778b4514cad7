// 股東會報到: the check-in desk of a shareholders' meeting. The clerk prepares a meeting
// from the disc the main menu names (or opens one prepared before), then checks holders
// in by account (a barcode scanner types it and Enter), by ID (the holder's accounts, to
// confirm) or by name (a list to pick from), in person or by proxy; takes a mis-scan back
// with a reason; imports the electronic votes; and watches the totals and the quorum,
// also in a large display for a second screen. Other desks' check-ins show within a
// second.
#pragma once

#include "meeting/meeting.h"
#include "screens/background_skip_index.h"
#include "views/tool_window.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace regdisc {

class MeetingDisplay;

class MeetingWindow : public ToolWindow {
    Q_OBJECT
public:
    explicit MeetingWindow(MainMenuWindow &menu);
    ~MeetingWindow() override;

    // The meeting open at the desk, if any.
    meeting::Meeting *meeting() const { return meeting_.get(); }
    // Opens a meeting file with the disc it was prepared from; false after the message.
    bool openMeeting(const QString &file);
    // Prepares a new meeting from the main menu's disc into `file`, then opens it.
    void prepare(const QString &file, const meeting::MeetingSettings &settings);
    // 報到 with what the boxes hold.
    void checkIn();
    // 撤銷報到 of the account in the box.
    void undo();
    // 匯入電子投票 from a list file.
    void importElectronicVotes(const QString &list);
    // 列印… / 存成 PDF… of 出席簽到簿 and 出席股數統計.
    void printReports(bool toPdf);
    // 出席證… and 地址標籤…: a PDF file of every account with shares, or of the accounts
    // of a list file (`list` not empty).
    void writeCards(const QString &pdf, const QString &list);
    void writeLabels(const QString &pdf, const QString &list);
    // The answer the desk shows, as its text.
    QString answerText() const;
    QString totalsText() const;
    MeetingDisplay *display() const { return display_; }

    // The dialogs, answered by tests in their place. A file to open; the file and the
    // settings of a new meeting; the reason of an undo; which of several accounts (or
    // -1); whether to check in all of a holder's accounts; a list of electronic votes.
    std::function<QString()> askMeetingFile;
    // The address of a meeting on a database server (postgresql://host/dbname).
    std::function<QString()> askServerAddress;
    std::function<std::optional<std::pair<QString, meeting::MeetingSettings>>()> askNewMeeting;
    std::function<std::optional<QString>()> askReason;
    std::function<int(const QStringList &)> askPick;
    std::function<bool(const QStringList &)> askConfirm;
    std::function<QString()> askEvoteList;
    // Whose cards or labels: nothing (cancelled), an empty text (every account with
    // shares) or a list file of accounts; and the PDF file to write (empty: cancelled).
    std::function<std::optional<QString>(const QString &what)> askWhom;
    std::function<QString(const QString &suggestion)> askPdfFile;

signals:
    void prepared();
    // Cards or labels written (`file` empty when they could not be: the desk says why).
    void pdfWritten(const QString &file);

private:
    void showMeeting();
    void showAnswer(const meeting::DeskAnswer &answer);
    void showTotals();
    void poll();
    void takeSkipIndex();
    QString accountLine(const meeting::HolderAccount &h) const;
    void checkInAccounts(const std::vector<meeting::HolderAccount> &accounts);
    void writeMailing(bool cards, const QString &pdf, const QString &list);

    std::unique_ptr<Disc> disc_;
    std::unique_ptr<meeting::Meeting> meeting_;
    // The register's skip index, built beside the desk; the desk walks until it is ready.
    std::unique_ptr<BackgroundSkipIndex> skipBuild_;
    QLabel *meetingLine_ = nullptr;
    QComboBox *by_ = nullptr;
    QLineEdit *input_ = nullptr;
    QLineEdit *proxyName_ = nullptr;
    QLineEdit *proxyId_ = nullptr;
    QLineEdit *desk_ = nullptr;
    QPushButton *checkIn_ = nullptr;
    QPushButton *undo_ = nullptr;
    QPushButton *evotes_ = nullptr;
    QPushButton *showDisplay_ = nullptr;
    QPushButton *print_ = nullptr;
    QPushButton *pdf_ = nullptr;
    QPushButton *cards_ = nullptr;
    QPushButton *labels_ = nullptr;
    QLabel *answer_ = nullptr;
    QLabel *totals_ = nullptr;
    QTimer *poll_ = nullptr;
    MeetingDisplay *display_ = nullptr;
};

// The large display of the totals, for a screen the room can see.
class MeetingDisplay : public QWidget {
    Q_OBJECT
public:
    MeetingDisplay();
    void showTotals(const QString &title, const meeting::Totals &totals, std::int64_t unitsPerShare);
    QString text() const;

private:
    QLabel *title_ = nullptr;
    QLabel *figures_ = nullptr;
};

}  // namespace regdisc
