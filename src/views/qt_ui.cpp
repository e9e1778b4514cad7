/*
 * Qt implementations of the message sink and the folder chooser. Each shows a modal dialog over
 * the application's active window.
 */
#include "views/qt_ui.h"

#include "views/qt_text.h"
#include "views/window_placement.h"

#include "views/file_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace regdisc {

void QtMessageSink::show(const Message &message)
{
    const FocusReturn back(QApplication::activeWindow());
    QMessageBox box(QApplication::activeWindow());
    // Plain text shows any markup-like characters in a message literally.
    box.setTextFormat(Qt::PlainText);
    box.setText(qs(message.text));
    box.setStandardButtons(QMessageBox::Ok);
    // Folder warnings get their own icon and title; every other kind uses the application's title.
    if (message.kind == MessageKind::FolderWarning) {
        box.setIcon(QMessageBox::Information);
        box.setWindowTitle(QStringLiteral("警告訊息"));
    } else {
        box.setIcon(QMessageBox::NoIcon);
        box.setWindowTitle(applicationTitle());
    }
    makeRoomForTitle(box);
    box.exec();
}

Text QtFolderChooser::choose(TextView title)
{
    const QString shownTitle = title.empty() ? QStringLiteral("選擇目錄") : qs(title);
    QString start;
    if (startFolder_) {
        const QString named = qs(startFolder_()).trimmed();
        // A blank name, or one that is not an existing folder, leaves `start` empty, so the dialog
        // opens at its own default.
        if (!named.isEmpty() && QFileInfo(named).isDir())
            start = QFileInfo(named).absoluteFilePath();
    }
    QFileDialog dialog(owner_, shownTitle, start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // A cancelled dialog yields an empty list, so the chooser returns empty text.
    const QString folder = runFileDialog(dialog).value(0);
    return tx(QDir::toNativeSeparators(folder));
}

}  // namespace regdisc
