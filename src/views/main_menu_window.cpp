/*
 * Builds the main menu frm_0 from mainMenu() and forwards each click, folder edit and folder
 * choice to a MainMenuModel, then calls refresh to copy the model's state back into the widgets.
 * Screens opened from the menu are kept as QPointers in screens_. They delete themselves on close,
 * and their closed signal runs refresh again. At the end of each refresh, followDisc works out
 * which disc the menu reads and passes it to every open screen when it changes. Model messages go
 * through UpToDateMessages, and model calls go through guarded, so a thrown std::exception becomes
 * a message.
 */
#include "views/main_menu_window.h"

#include "views/listing_window.h"
#include "views/qt_text.h"
#include "views/query_screen_window.h"
#include "views/screen_look.h"
#include "views/tool_messages.h"
#include "views/tools_menu.h"
#include "views/window_placement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace regdisc {

template <typename Action> void MainMenuWindow::guarded(Action &&action)
{
    // Whatever goes wrong in one of the clerk's actions, the window stays as it was and
    // the clerk is told.
    try {
        // Only exceptions derived from std::exception are caught; anything else propagates to the
        // caller.
        action();
    } catch (const std::exception &error) {
        reportUnexpected(messages_, error);
    }
}

void MainMenuWindow::UpToDateMessages::show(const Message &message)
{
    // The menu is refreshed first, then each open query screen, and only then is the message
    // passed on. Listing screens are not refreshed. A deleted screen's QPointer is null, the cast
    // of null yields null, and that screen is skipped.
    window_.refresh();
    for (const QPointer<QWidget> &screen : window_.screens_)
        if (auto *query = qobject_cast<QueryScreenWindow *>(screen.data()))
            query->refresh();
    messages_.show(message);
}

MainMenuWindow::MainMenuWindow(DesktopServices services, Text folderText)
    : services_(services), messages_(*this, services.messages), menu_(messages_, std::move(folderText))
{
    const MainMenuSpec &spec = mainMenu();
    setObjectName(QStringLiteral("frm_0"));
    setWindowTitle(qs(spec.windowCaption));

    // Every button of the two columns: the data sets, the listings and the exit button.
    std::map<std::string, QString, std::less<>> captions;
    // Captions are keyed by button name. A name in spec.rows with no caption here makes
    // captions.at throw below.
    for (const DataSetSpec *d : allDataSets())
        captions[std::string(d->button)] = qs(d->buttonCaption);
    for (const ListingSpec *l : allListings())
        captions[std::string(l->button)] = qs(l->buttonCaption);
    captions["cmd_6"] = qs(spec.exitCaption);

    auto *outer = new QVBoxLayout(this);
    outer->setSizeConstraint(QLayout::SetFixedSize);  // the menu has a fixed size
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The whole-disc tools in a menu bar above the menu's own controls.
    outer->setMenuBar(createToolsMenuBar(*this));
    auto *banner = new QLabel(this);
    banner->setObjectName(QStringLiteral("Image1"));
    outer->addWidget(banner);

    auto *body = new QVBoxLayout;
    const int margin = fontMetrics().height();
    body->setContentsMargins(margin, margin * 2 / 3, margin, margin);
    body->setSpacing(margin * 2 / 3);
    outer->addLayout(body);

    auto *titleRow = new QHBoxLayout;
    auto *title = captionLabel(spec.title, "Label1", this);
    QFont titleFont = title->font();
    // The title grows by 8/5, for example from 10 to 16 points.
    titleFont.setPointSize(titleFont.pointSize() * 8 / 5);
    titleFont.setBold(true);
    title->setFont(titleFont);
    titleRow->addWidget(title);
    titleRow->addStretch();
    productionDate_ = new QLineEdit(qs(spec.productionDateDesign), this);
    productionDate_->setObjectName(QStringLiteral("tx_o_01"));
    productionDate_->setReadOnly(true);
    // With ClickFocus, Tab never stops on the read-only date box.
    productionDate_->setFocusPolicy(Qt::ClickFocus);
    productionDate_->setAlignment(Qt::AlignCenter);
    productionDate_->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('0')) * 22);
    titleRow->addWidget(productionDate_);
    body->addLayout(titleRow);

    // The two columns of equal buttons; the folder row holds 檔案位置 and the folder box.
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(margin);
    grid->setVerticalSpacing(margin / 2);
    body->addLayout(grid);
    QSize buttonSize;
    std::vector<CaptionButton *> columnButtons;
    QWidget *folderRow = nullptr;
    int row = 0;
    // Each row names a left and a right cell. "lab_01" becomes the folder row; any other name
    // becomes a caption button. buttonSize grows to the largest size hint, so after the loop every
    // button and the folder row share one size.
    for (const auto &[left, right] : spec.rows) {
        int column = 0;
        for (const std::string_view name : {left, right}) {
            if (name == "lab_01") {
                folderRow = new QWidget(this);
                auto *box = new QHBoxLayout(folderRow);
                box->setContentsMargins(0, 0, 0, 0);
                auto *chooser = new QPushButton(qs(spec.folderButtonCaption), folderRow);
                chooser->setObjectName(QStringLiteral("lab_01"));
                chooser->setAutoDefault(true);  // Enter presses the focused button
                connect(chooser, &QPushButton::clicked, this, [this] { chooseFolder(); });
                folderBox_ = new QLineEdit(qs(menu_.folderText()), folderRow);
                folderBox_->setObjectName(QStringLiteral("tx_i_01"));
                folderBox_->setToolTip(qs(spec.folderToolTip));
                // The filter sends Enter and loss of focus in the folder box to folderFocusOut.
                folderBox_->installEventFilter(this);
                connect(folderBox_, &QLineEdit::textChanged, this, [this](const QString &text) {
                    // refresh sets the box's text with refreshing_ raised, so only the clerk's
                    // typing is written to the model, on every keystroke.
                    if (!refreshing_)
                        menu_.setFolderText(tx(text));
                });
                box->addWidget(chooser);
                box->addWidget(folderBox_, 1);
                // The chooser is stored under "lab_01" so it has an entry in buttons_. refresh
                // skips this entry and leaves it enabled.
                buttons_["lab_01"] = chooser;
                grid->addWidget(folderRow, row, column);
            } else {
                auto *button = new CaptionButton(captions.at(std::string(name)), this);
                button->setObjectName(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
                button->setAutoDefault(true);
                buttons_[std::string(name)] = button;
                buttonSize = buttonSize.expandedTo(button->sizeHint());
                columnButtons.push_back(button);
                grid->addWidget(button, row, column);
            }
            ++column;
        }
        ++row;
    }
    for (CaptionButton *button : columnButtons)
        button->setFixedSize(buttonSize);
    if (folderRow)
        folderRow->setFixedSize(buttonSize);

    for (const DataSetSpec *d : allDataSets())
        connect(menuButton(d->button), &QPushButton::clicked, this, [this, d] { openDataSet(*d); });
    for (const ListingSpec *l : allListings())
        connect(menuButton(l->button), &QPushButton::clicked, this, [this, l] { openListing(*l); });
    connect(menuButton("cmd_6"), &QPushButton::clicked, this, [this] { endRun(); });

    // The width is two buttons, one gap and both side margins, for example 200 × 2 + 15 + 2 × 15 =
    // 445.
    const int width = buttonSize.width() * 2 + grid->horizontalSpacing() + margin * 2;
    // The menu and its frame within the desktop's free area (a panel may take part of a
    // small display): where it would not fit, the banner is lower and the rows closer.
    int bannerHeight = fontMetrics().height() * 4;
    banner->setFixedHeight(bannerHeight);
    // The layout is activated so that sizeHint reflects the full banner height before the fit is
    // measured.
    outer->activate();
    // Space is given up in three steps: the banner first (down to two lines), then each row gap
    // (rounded up, keeping at least 2), then the body margins (to a third). For example, with
    // 15-pixel lines, excess 40 cuts the banner by 30. The 10 left over across 7 gaps cuts each
    // gap by 2, from 7 to 5.
    int excess = sizeHint().height() - (availableArea(this).height() - estimatedFrameHeight(this));
    if (excess > 0) {
        const int bannerCut = std::min(excess, bannerHeight - fontMetrics().height() * 2);
        bannerHeight -= bannerCut;
        excess -= bannerCut;
    }
    // At least one gap is assumed, so a single-row menu does not divide by zero.
    const int gaps = std::max(1, row - 1);
    if (excess > 0) {
        const int gapCut = std::min((excess + gaps - 1) / gaps, grid->verticalSpacing() - 2);
        grid->setVerticalSpacing(grid->verticalSpacing() - gapCut);
        excess -= gapCut * gaps;
    }
    if (excess > 0) {
        const int small = margin / 3;
        body->setContentsMargins(margin, small, margin, small);
        body->setSpacing(small);
    }
    // The banner takes its final height only now, and its picture is drawn at that size and at the
    // screen's pixel ratio.
    banner->setFixedHeight(bannerHeight);
    banner->setPixmap(bannerPicture(QSize(width, bannerHeight), devicePixelRatioF()));

    menuButton("cmd_1")->setFocus();
    // Form load: the silent start-up read of the disc information.
    guarded([this] { menu_.startupRead(); });
    refresh();
}

MainMenuWindow::~MainMenuWindow()
{
    // The run is over: the screens go without their close handling.
    for (const QPointer<QWidget> &screen : screens_) {
        if (screen) {
            // Each screen is disconnected from the menu before it is deleted, so its signals
            // cannot reach refresh on a window that is being destroyed.
            screen->disconnect(this);
            delete screen.data();
        }
    }
}

QList<QWidget *> MainMenuWindow::openScreens() const
{
    QList<QWidget *> open;
    // Entries are never removed from screens_, so null pointers (deleted screens) and hidden
    // screens are skipped here.
    for (const QPointer<QWidget> &screen : screens_)
        if (screen && screen->isVisible())
            open.push_back(screen.data());
    return open;
}

QList<QWidget *> MainMenuWindow::openWindows() const
{
    QList<QWidget *> open = openScreens();
    // Only direct children that are visible top-level windows of exactly Qt::Window type are
    // added; dialogs and other window types are left out.
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child->isWindow() && child->isVisible() && child->windowType() == Qt::Window)
            open.push_back(child);
    return open;
}

QPushButton *MainMenuWindow::menuButton(std::string_view name)
{
    return buttons_.at(std::string(name));
}

void MainMenuWindow::openDataSet(const DataSetSpec &spec)
{
    std::unique_ptr<QueryScreenModel> model;
    // The screen walks by a skip index once one is built beside it.
    guarded([&] { model = menu_.openDataSet(spec, SkipIndexBuild::InBackground); });
    refresh();
    if (!model)
        return;
    auto *screen =
        new QueryScreenWindow(std::move(model), menu_, messages_, services_.opener, services_.printer);
    // The screen reads the disc it was opened on for as long as it is open.
    screen->setDisc(discIdentity(menu_.folderText(), menu_.discInfo()));
    screen->setMenuDisc(currentDisc_);
    connect(screen, &QueryScreenWindow::closed, this, &MainMenuWindow::refresh);
    showScreen(screen);
}

void MainMenuWindow::openListing(const ListingSpec &spec)
{
    std::unique_ptr<ListingModel> model;
    guarded([&] { model = menu_.openListing(spec); });
    refresh();
    if (!model)
        return;
    auto *screen = new ListingWindow(std::move(model), messages_, services_.printer);
    screen->setDisc(discIdentity(menu_.folderText(), menu_.discInfo()));
    screen->setMenuDisc(currentDisc_);
    connect(screen, &ListingWindow::closed, this, &MainMenuWindow::refresh);
    showScreen(screen);
}

void MainMenuWindow::showScreen(QWidget *screen)
{
    // A closed screen goes; its close has given its menu button back.
    screen->setAttribute(Qt::WA_DeleteOnClose);
    // Placement uses the windows open before this one, since the screen joins screens_ only
    // afterwards.
    placeBesideMenu(screen, this, openWindows());
    screens_.push_back(screen);
    screen->show();
    screen->raise();
    screen->activateWindow();
    // refresh runs after the screen is listed and shown, so the model's button states can take the
    // new screen into account.
    refresh();
    emit screenOpened(screen);
}

void MainMenuWindow::chooseFolder()
{
    guarded([this] { menu_.chooseFolder(services_.chooser); });
    refresh();
}

void MainMenuWindow::folderFocusOut()
{
    // checking_ blocks a nested call while a check runs, for example from a focus-out or Enter
    // raised during it.
    if (checking_)
        return;
    checking_ = true;
    // The box's text is handed to the model before the check, so the check reads exactly what the
    // box shows.
    menu_.setFolderText(tx(folderBox_->text()));
    guarded([this] { menu_.folderFocusOut(); });
    checking_ = false;
    refresh();
}

bool MainMenuWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == folderBox_ && event->type() == QEvent::KeyPress) {
        // Enter reads the folder typed, as the folder dialog reads the one chosen.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            folderFocusOut();
            // Returning true consumes Enter, so the line edit does not see the key press as well.
            return true;
        }
    }
    if (watched == folderBox_ && event->type() == QEvent::FocusOut) {
        // Every loss of the input focus runs the check, changed text or not; a popup or
        // a switch to another program is no loss of focus within the menu.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // An activation change that leaves no active window means focus went to another program.
        const bool leftProgram = reason == Qt::ActiveWindowFocusReason && !QApplication::activeWindow();
        if (reason != Qt::PopupFocusReason && !leftProgram)
            folderFocusOut();
    }
    return QWidget::eventFilter(watched, event);
}

void MainMenuWindow::closeEvent(QCloseEvent *event)
{
    endRun();
    event->accept();
}

void MainMenuWindow::endRun()
{
    // 結束作業: every file is closed and the application ends; no screen's close runs.
    menu_.closeAllFiles();
    // exit ends the event loop only; the screens are not closed one by one here, and the
    // destructor deletes them later.
    QCoreApplication::exit(0);
}

void MainMenuWindow::refresh()
{
    // During construction, a message can call refresh before both boxes exist; it returns early
    // until they do.
    if (!productionDate_ || !folderBox_)
        return;  // still being built
    refreshing_ = true;
    productionDate_->setText(qs(menu_.productionDateBox()));
    // Text is set only when it differs, so an equal text does not reset the cursor in the box.
    if (folderBox_->text() != qs(menu_.folderText()))
        folderBox_->setText(qs(menu_.folderText()));
    for (const auto &[name, button] : buttons_)
        if (name != "lab_01" && name != "cmd_6")
            button->setEnabled(menu_.buttonEnabled(name));
    refreshing_ = false;
    followDisc();
}

void MainMenuWindow::followDisc()
{
    const std::optional<Text> &folder = menu_.discFolder();
    const DiscInfo &info = menu_.discInfo();
    // The key records whether a disc folder is known ("1" or "0"), that folder or the folder box
    // text, and the disc information, separated by newlines. An unchanged key with a known disc
    // needs no work.
    const Text key = (folder ? u"1" + *folder : u"0" + menu_.folderText()) + u'\n' + info.baseName + u'\n' +
                     info.productionDate + u'\n' + info.dataDate;
    if (key == discKey_ && currentDisc_.known())
        return;
    discKey_ = key;
    const DiscIdentity disc =
        folder ? discIdentity(*folder, info) : discIdentity(menu_.folderText(), {}, false);
    // Two unread discs with the same canonical folder count as the same disc, so retyping an
    // unreadable folder does not signal a change.
    const bool unreadAlike = !disc.read && !currentDisc_.read && disc.canonical == currentDisc_.canonical;
    const bool changed = !sameDisc(disc, currentDisc_) && !unreadAlike;
    // currentDisc_ is updated even when no change is signalled. Only a real change reaches the
    // open screens and discChanged.
    currentDisc_ = disc;
    if (!changed)
        return;
    for (const QPointer<QWidget> &screen : screens_) {
        if (auto *query = qobject_cast<QueryScreenWindow *>(screen.data()))
            query->setMenuDisc(currentDisc_);
        else if (auto *listing = qobject_cast<ListingWindow *>(screen.data()))
            listing->setMenuDisc(currentDisc_);
    }
    emit discChanged();
}

}  // namespace regdisc
