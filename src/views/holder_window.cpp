/*
 * Looks a holder up across all registers of a disc by ID, account or name, exactly or not, and
 * lists the matches grouped by register. find reads the query from the controls and runs
 * findHolder in the background, on the disc in folder_ or, while folder_ is empty, on the main
 * menu's disc. lookUp sets folder_ and the controls from outside, then calls find. showResults
 * keeps the matches in results_ and fills the tree; each record's line carries the indexes of its
 * register and match, which open uses to show the record on that register's screen. statusText_
 * holds the last message, and showStatus shows it unless the results came from a disc other than
 * the main menu's.
 */
#include "views/holder_window.h"

#include "views/background_work.h"
#include "views/main_menu_window.h"
#include "views/qt_text.h"
#include "views/tool_messages.h"
#include "views/tools_menu.h"
#include "views/window_placement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace regdisc {

namespace {

// The roles under which each record line stores, as ints, its register's index in results_ and its
// match's index in that register's list.
constexpr int kRegisterRole = Qt::UserRole;
constexpr int kMatchRole = Qt::UserRole + 1;

const QString kHint = QStringLiteral("雙擊一筆資料，開啟該名冊的查詢畫面並顯示該筆。");

// Labels with empty values are dropped: a label A holding 100 and a label B holding nothing give
// "A 100". Several parts are separated by a full-width space.
QString joined(const std::vector<LabelledValue> &values)
{
    QStringList parts;
    for (const LabelledValue &v : values)
        if (!v.value.empty())
            parts << qs(v.label) + " " + qs(v.value);
    return parts.join(QStringLiteral("　"));
}

}  // namespace

HolderWindow::HolderWindow(MainMenuWindow &menu) : ToolWindow(menu, "frm_holder", QStringLiteral("全冊查詢"))
{
    auto *layout = new QVBoxLayout(this);

    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("查詢條件"), this));
    key_ = new QComboBox(this);
    key_->setObjectName(QStringLiteral("comb_key"));
    // Each combo item's data is its key class as an int, which find casts back and lookUp searches
    // for with findData.
    for (KeyClass k : {KeyClass::Id, KeyClass::Account, KeyClass::Name})
        key_->addItem(QStringLiteral("依 ") + qs(keyClassLabel(k)), static_cast<int>(k));
    row->addWidget(key_);
    row->addWidget(new QLabel(QStringLiteral("查詢資料"), this));
    input_ = new QLineEdit(this);
    input_->setObjectName(QStringLiteral("tx_key"));
    // The box is at least 24 digit widths wide.
    input_->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('0')) * 24);
    row->addWidget(input_, 1);
    exact_ = new QCheckBox(QStringLiteral("完全相符"), this);
    exact_->setObjectName(QStringLiteral("chk_exact"));
    row->addWidget(exact_);
    find_ = new QPushButton(QStringLiteral("查詢"), this);
    find_->setObjectName(QStringLiteral("cmd_find"));
    find_->setDefault(true);
    row->addWidget(find_);
    layout->addLayout(row);

    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("tree_results"));
    tree_->setHeaderLabels({QStringLiteral("名冊"), QStringLiteral("當事人"), QStringLiteral("筆號"),
                            QStringLiteral("帳號"), QStringLiteral("戶名"), QStringLiteral("統一編號"),
                            QStringLiteral("數量"), QStringLiteral("日期")});
    tree_->setRootIsDecorated(true);
    tree_->setUniformRowHeights(true);
    // Every column as wide as its longest value, and the clerk may widen or narrow any;
    // what does not fit scrolls sideways, and each value shows whole as its tool tip.
    tree_->header()->setSectionResizeMode(QHeaderView::Interactive);
    tree_->header()->setStretchLastSection(false);
    tree_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tree_->setTextElideMode(Qt::ElideNone);
    tree_->setMinimumSize(fontMetrics().height() * 60, fontMetrics().height() * 24);
    layout->addWidget(tree_, 1);

    auto *bottom = new QHBoxLayout;
    status_ = new QLabel(kHint, this);
    status_->setObjectName(QStringLiteral("lab_status"));
    status_->setWordWrap(true);
    bottom->addWidget(status_, 1);
    bottom->addWidget(closeButton());
    layout->addLayout(bottom);
    statusText_ = kHint;

    // The default question starts on No. open hands it to showRecordOnScreen.
    askReplace = [this](const QString &question) {
        const FocusReturn back(this);
        QMessageBox box(this);
        box.setWindowTitle(applicationTitle());
        box.setIcon(QMessageBox::Question);
        box.setText(question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
        makeRoomForTitle(box);
        return box.exec() == QMessageBox::Yes;
    };

    connect(find_, &QPushButton::clicked, this, &HolderWindow::find);
    // Return in the box starts find as well; a call while a search runs returns at once.
    connect(input_, &QLineEdit::returnPressed, this, &HolderWindow::find);
    // itemActivated fires on the platform's activation gesture, such as a double click.
    connect(tree_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) { open(item); });
    input_->setFocus();
}

void HolderWindow::find()
{
    if (work().running())
        return;
    const QString text = input_->text();
    // An empty box never starts a search, but a box holding only spaces does.
    if (text.isEmpty()) {
        statusText_ = QStringLiteral("請輸入查詢資料。");
        showStatus();
        return;
    }
    HolderQuery query{static_cast<KeyClass>(key_->currentData().toInt()), tx(text), exact_->isChecked()};
    // The disc is fixed when the search starts: folder_ once lookUp has set it, otherwise the main
    // menu's folder at this moment.
    auto disc = std::make_shared<Disc>(folder_.empty() ? menu_.model().folderText() : folder_);
    auto results = std::make_shared<std::vector<RegisterMatches>>();
    auto error = std::make_shared<QString>();
    find_->setEnabled(false);
    statusText_ = QStringLiteral("查詢中…");
    showStatus();
    work().start(
        QStringLiteral("全冊查詢"),
        [disc, query, results, error](SharedProgress &progress) {
            if (!disc->open()) {
                *error = qs(disc->error());
                return;
            }
            *results = findHolder(*disc, query, {}, progress);
        },
        [this, disc, results, error,
         lookedUpOnMenuDisc = folder_.empty()](const BackgroundWork::Outcome &outcome) {
            find_->setEnabled(true);
            // A failure shows an empty tree and one message: cancel first, then a thrown error
            // worded by toolError, then the disc's open error. The result disc is left as it was.
            if (outcome.cancelled || !outcome.error.isEmpty() || !error->isEmpty()) {
                showResults({}, outcome.cancelled ? QStringLiteral("已取消，沒有查詢結果。")
                                : !outcome.error.isEmpty()
                                    ? toolError(outcome.error, QStringLiteral("全冊查詢"))
                                    : *error);
                return;
            }
            // A holder looked up on a disc the window was given is no result of the main
            // menu's disc.
            setResultDisc(discIdentity(disc->folderText(), disc->info()), lookedUpOnMenuDisc);
            showResults(*results, {});
        },
        WorkPlan{0, 1.0, {}, QStringLiteral("個名冊")});
}

void HolderWindow::lookUp(const Text &folder, KeyClass key, const Text &input, bool exact)
{
    folder_ = folder;
    // The title names the folder that lookUp searches.
    setWindowTitle(QStringLiteral("全冊查詢 ") + qs(folder));
    key_->setCurrentIndex(key_->findData(static_cast<int>(key)));
    input_->setText(qs(input));
    exact_->setChecked(exact);
    // The search runs at once, with the same guards as a press of 查詢.
    find();
}

void HolderWindow::showResults(const std::vector<RegisterMatches> &results, const QString &error)
{
    // results_ is replaced before the tree is refilled, so the indexes stored in the items always
    // point into the current list; after an error it is empty.
    results_ = results;
    tree_->clear();
    if (!error.isEmpty()) {
        statusText_ = error;
        showStatus();
        emit found();
        return;
    }
    int total = 0;
    for (size_t r = 0; r < results_.size(); ++r) {
        const RegisterMatches &reg = results_[r];
        auto *group = new QTreeWidgetItem(tree_);
        QString state;
        // A register that is not present shows its state; a present one shows either "no match" or
        // its match count, and any message from the search follows after a full-width space.
        if (reg.state != RegisterState::Present)
            state = qs(stateText(reg.state));
        else if (reg.matches.empty())
            state = QStringLiteral("無符合資料");
        else
            state = QStringLiteral("%1 筆").arg(reg.matches.size());
        if (!reg.message.empty())
            state += "　" + qs(reg.message);
        // The register's line spans the row; its records' lines hold the columns.
        group->setText(0, QString::fromLatin1(reg.spec->ext.data(), 3) + " " + qs(registerName(*reg.spec)) +
                              "：" + state);
        group->setToolTip(0, group->text(0));
        // The register line spans every column, so its long text does not widen column 0.
        group->setFirstColumnSpanned(true);
        for (size_t m = 0; m < reg.matches.size(); ++m) {
            const HolderMatch &match = reg.matches[m];
            auto *item = new QTreeWidgetItem(group);
            item->setText(0, QString::fromLatin1(reg.spec->ext.data(), 3));
            item->setText(1, qs(match.party));
            item->setText(2, QString::number(match.recordNo));
            item->setText(3, qs(match.account));
            item->setText(4, qs(match.name));
            item->setText(5, qs(match.id));
            item->setText(6, joined(match.quantities));
            item->setText(7, joined(match.dates));
            for (int c = 0; c < tree_->columnCount(); ++c)
                item->setToolTip(c, item->text(c));
            // The indexes let open find the match again without parsing the row's texts.
            item->setData(0, kRegisterRole, static_cast<int>(r));
            item->setData(0, kMatchRole, static_cast<int>(m));
            ++total;
        }
        // Registers with no matches stay collapsed.
        group->setExpanded(!reg.matches.empty());
    }
    // Each column as wide as its values (the register lines span the row and do not count).
    for (int c = 0; c < tree_->columnCount(); ++c) {
        // Starting from the header's own hint, each column widens to its longest record text plus
        // one line height. A 150-pixel text at a 20-pixel line height asks for 170 pixels.
        int width = tree_->header()->sectionSizeHint(c);
        for (int g = 0; g < tree_->topLevelItemCount(); ++g) {
            QTreeWidgetItem *group = tree_->topLevelItem(g);
            for (int i = 0; i < group->childCount(); ++i)
                width = std::max(width, tree_->fontMetrics().horizontalAdvance(group->child(i)->text(c)) +
                                            tree_->fontMetrics().height());
        }
        // A record's line stands two steps in (under its register's line): the register's
        // code keeps a space between it and the party beside it.
        if (c == 0)
            width += 2 * tree_->indentation();
        tree_->header()->resizeSection(c, width);
    }
    // The total counts record lines only, not register lines.
    statusText_ = QStringLiteral("共 %1 筆。").arg(total) + kHint;
    showStatus();
    emit found();
}

void HolderWindow::discsChanged()
{
    // The base class's handling runs first, so resultsFromOtherDisc is asked only after it. The
    // notice then appears or goes at once.
    ToolWindow::discsChanged();
    showStatus();
}

void HolderWindow::showStatus()
{
    QString text = statusText_;
    // The notice replaces the whole message for as long as the results come from another disc.
    if (resultsFromOtherDisc())
        text = QStringLiteral("主選單已改用另一片光碟；下列結果讀自 ") + discText(resultDisc()) +
               QStringLiteral("。要查詢主選單目前的光碟，請再按「查詢」。");
    status_->setText(text);
}

void HolderWindow::open(QTreeWidgetItem *item)
{
    // Register lines have no parent and carry no indexes, so only record lines open anything.
    if (!item || !item->parent())
        return;
    const auto r = static_cast<size_t>(item->data(0, kRegisterRole).toInt());
    const auto m = static_cast<size_t>(item->data(0, kMatchRole).toInt());
    // The stored indexes are checked against results_ before they are used.
    if (r >= results_.size() || m >= results_[r].matches.size())
        return;
    const HolderMatch &match = results_[r].matches[m];
    // resultDisc is passed so the record is shown from the disc it was read from; otherwise the
    // outcome is MenuOnOtherDisc.
    const ShownOnScreen shown = showRecordOnScreen(menu_, *match.spec, match.keyKind, match.typed,
                                                   match.recordNo, resultDisc(), askReplace);
    // Shown and NotOpened leave the status as it is; the other three outcomes set a new
    // statusText_.
    switch (shown) {
    case ShownOnScreen::Shown:
    case ShownOnScreen::NotOpened:  // the menu has said why
        return;
    case ShownOnScreen::NotFound:
        statusText_ = QStringLiteral("查詢畫面找不到這一筆（筆號 %1）；光碟可能已更換，請再按「查詢」。")
                          .arg(match.recordNo);
        break;
    case ShownOnScreen::MenuOnOtherDisc:
        statusText_ =
            QStringLiteral("這一筆讀自 ") + discText(resultDisc()) +
            QStringLiteral("，主選單現在的光碟不是它；沒有開啟查詢畫面。請再按「查詢」查詢目前的光碟。");
        break;
    case ShownOnScreen::Declined:
        statusText_ = QStringLiteral("沒有開啟：該名冊的查詢畫面開著另一片光碟。");
        break;
    }
    // status_ is set directly rather than through showStatus, so this message shows even where the
    // other-disc notice would cover it.
    status_->setText(statusText_);
}

}  // namespace regdisc
