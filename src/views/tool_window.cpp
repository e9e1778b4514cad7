/*
 * Base of every 工具 window. It is a separate window owned by the main menu, with a 關閉 button, an
 * Esc shortcut and a BackgroundWork for long jobs. Closing while work runs cancels it and ignores
 * the close. The work's finished signal then closes the window once closeWhenDone_ is set. The
 * title joins the tool's name with the results' disc, or with the menu's disc when there are no
 * results yet. It is rebuilt whenever the menu's disc or the results' disc changes.
 */
#include "views/tool_window.h"

#include "views/background_work.h"
#include "views/main_menu_window.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QShortcut>

namespace regdisc {

ToolWindow::ToolWindow(MainMenuWindow &menu, const char *name, const QString &title)
    : QWidget(&menu, Qt::Window), menu_(menu), title_(title)
{
    setObjectName(QString::fromLatin1(name));
    close_ = new QPushButton(QStringLiteral("關閉"), this);
    close_->setObjectName(QStringLiteral("cmd_close"));
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    work_ = new BackgroundWork(this);
    // After a close was put off for running work, the finished signal closes the window, which now
    // goes because no work runs.
    connect(work_, &BackgroundWork::finished, this, [this] {
        if (closeWhenDone_)
            close();
    });
    connect(&menu, &MainMenuWindow::discChanged, this, &ToolWindow::discsChanged);
    showTitle();
}

void ToolWindow::useProgressBar(QProgressBar *bar)
{
    // The old work is deleted, so the finished connection must be made again on the new one. This
    // is meant to be called before any work starts.
    delete work_;
    work_ = new BackgroundWork(this, bar);
    connect(work_, &BackgroundWork::finished, this, [this] {
        if (closeWhenDone_)
            close();
    });
}

bool ToolWindow::resultsFromOtherDisc() const
{
    // All three conditions must hold: results exist, they came from the menu's disc, and the menu
    // now names a different disc.
    return resultDisc_.known() && resultFromMenu_ && !sameDisc(resultDisc_, menu_.currentDisc());
}

void ToolWindow::setResultDisc(const DiscIdentity &disc, bool fromMenu)
{
    resultDisc_ = disc;
    resultFromMenu_ = fromMenu;
    discsChanged();
}

void ToolWindow::discsChanged()
{
    showTitle();
}

void ToolWindow::showTitle()
{
    const DiscIdentity menuDisc = menu_.currentDisc();
    QString title = title_;
    // The results' disc takes precedence. The menu's disc is named only when there are no results
    // and that disc has been read.
    if (resultDisc_.known()) {
        title += QStringLiteral(" — ") + discText(resultDisc_);
        if (resultsFromOtherDisc())
            title += QStringLiteral("（主選單已改用另一片光碟）");
    } else if (menuDisc.known() && menuDisc.read) {
        title += QStringLiteral(" — ") + discText(menuDisc);
    }
    setWindowTitle(title);
}

void ToolWindow::closeEvent(QCloseEvent *event)
{
    // Work that runs is asked to stop; the window goes when it has.
    if (work_->running()) {
        closeWhenDone_ = true;
        work_->cancel();
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

}  // namespace regdisc
