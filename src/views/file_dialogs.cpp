/*
 * Runs the application's open and save dialogs and remembers one folder for all of them. The
 * folder of each chosen file becomes the start of the next dialog, and the home folder is used
 * until a file has been chosen. Both choosers build a QFileDialog at fileDialogStart and run it
 * through runFileDialog, which swaps in a proxy that words the date column in the application's
 * locale. They then store the folder of the result. The rest builds the texts around exports: the
 * filter string, the extension list and the question about per-table files already on disk.
 */
#include "views/file_dialogs.h"

#include <QHBoxLayout>

#include "datasets/catalogue.h"
#include "printing/document_renderer.h"
#include "screens/printout.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLinearGradient>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScreen>
#include <QSpacerItem>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QStylePainter>
#include <QTreeView>

#include <filesystem>

#include "views/window_placement.h"

namespace regdisc {

namespace {

QString &fileFolder()
{
    // A function-local static holds the folder for the whole run, shared by every dialog; empty
    // means no file has been chosen yet.
    static QString folder;
    return folder;
}

}  // namespace

QString lastFileFolder()
{
    return fileFolder().isEmpty() ? QDir::homePath() : fileFolder();
}

void rememberFileFolder(const QString &file)
{
    // A cancelled dialog returns an empty string and leaves the remembered folder as it was.
    if (!file.isEmpty())
        fileFolder() = QFileInfo(file).absolutePath();
}

QString fileDialogStart(const QString &current, const QString &name)
{
    // When its folder exists, the current file is used whole, name included, so the dialog opens
    // on it. Otherwise the suggested name is placed in the last folder, for example 匯出.xlsx in the
    // home folder on the first export.
    if (!current.isEmpty()) {
        const QFileInfo file(current);
        if (file.absoluteDir().exists())
            return file.absoluteFilePath();
    }
    return QDir(lastFileFolder()).filePath(name);
}

namespace {

// The file system's list as the dialog shows it, its dates (which Qt words in the
// system's locale) in the application's.
class LocalDates : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Column 3 of QFileSystemModel is its date-modified column, after name, size and type.
        constexpr int kDateColumn = 3;
        // Every other cell and role passes through unchanged. QLocale() is the default locale set
        // with QLocale::setDefault, so the date follows it rather than the system's.
        if (role == Qt::DisplayRole && index.column() == kDateColumn)
            if (const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel()))
                return QLocale().toString(files->lastModified(mapToSource(index)),
                                          QStringLiteral("yyyy/MM/dd HH:mm"));
        return QIdentityProxyModel::data(index, role);
    }
};

}  // namespace

QStringList runFileDialog(QFileDialog &dialog)
{
    dialog.setProxyModel(new LocalDates(&dialog));
    // The file list is found by its object name; where there is none, only the proxy applies.
    if (auto *list = dialog.findChild<QTreeView *>(QStringLiteral("treeView")))
        list->header()->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    // Anything but Accepted yields an empty list, so value(0) in the callers gives an empty string
    // on cancel.
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

QString chooseFileToOpen(QWidget *owner, const QString &title, const QString &current, const QString &filter)
{
    const FocusReturn back(owner);
    QFileDialog dialog(owner, title, fileDialogStart(current, {}), filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    const QString file = runFileDialog(dialog).value(0);
    rememberFileFolder(file);
    return file;
}

QString chooseFileToSave(QWidget *owner, const QString &title, const QString &current, const QString &name,
                         const QString &filter)
{
    const FocusReturn back(owner);
    QFileDialog dialog(owner, title, fileDialogStart(current, name), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile lets the clerk type the name of a file that is not there yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    const QString file = runFileDialog(dialog).value(0);
    rememberFileFolder(file);
    return file;
}

QStringList existingTableFiles(const QString &file, const std::vector<std::string> &tables,
                               OutputFormat format)
{
    const QByteArray utf8 = file.toUtf8();
    const std::filesystem::path target(std::u8string(utf8.begin(), utf8.end()));
    QStringList existing;
    for (const std::string &table : tables) {
        // tableFilePath gives each table's own file beside the target. Only those already on disk
        // are listed, in native separators and in the order of tables.
        const QString path = QString::fromStdU16String(tableFilePath(target, table, format).u16string());
        if (QFileInfo::exists(path))
            existing << QDir::toNativeSeparators(path);
    }
    return existing;
}

bool askReplaceFiles(QWidget *owner, const QStringList &files)
{
    const FocusReturn back(owner);
    QMessageBox box(QMessageBox::Question, applicationTitle(),
                    QStringLiteral("下列檔案已經存在，要取代它們嗎？\n") + files.join(QLatin1Char('\n')),
                    QMessageBox::Yes | QMessageBox::No, owner);
    // No is the default, so pressing Enter never replaces files.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

QString outputFileFilter(const std::vector<OutputFormat> &formats)
{
    QStringList filters;
    for (OutputFormat f : formats) {
        const OutputFormatInfo &info = outputFormatInfo(f);
        // Each format gives one entry, "caption (*ext)". Joined with ";;", the first entry becomes
        // the dialog's default filter.
        filters << QString::fromUtf8(info.dialogCaption.data(),
                                     static_cast<qsizetype>(info.dialogCaption.size())) +
                       QStringLiteral(" (*") + QString::fromStdString(std::string(info.extension)) +
                       QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

QString outputExtensionList(const std::vector<OutputFormat> &formats, const QString &last)
{
    return QString::fromStdString(listWords(formatExtensions(formats), "、", last.toStdString()));
}

}  // namespace regdisc
