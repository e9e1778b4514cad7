// The windows' file dialogs: where they open and the folder they remember.
#pragma once

#include "output/output_formats.h"

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

class QFileDialog;
class QWidget;

namespace regdisc {

// The file dialogs of the windows open in the folder a file was last chosen in (the home
// folder at first) and give the keyboard back to the window when they close. `current` is
// the file the window names now, if any; `name` the file name suggested for a new file.
QString chooseFileToOpen(QWidget *owner, const QString &title, const QString &current, const QString &filter);
QString chooseFileToSave(QWidget *owner, const QString &title, const QString &current, const QString &name,
                         const QString &filter);
// Shows a file dialog (Qt's own where the desktop has none) with its list's dates in the
// words of the application's locale, as its other words are, whatever the system's
// locale; the files chosen, none when the clerk cancels. Every file dialog of the
// application runs through here.
QStringList runFileDialog(QFileDialog &dialog);
// Where a file dialog opens for `current` (when its folder exists) or `name`.
QString fileDialogStart(const QString &current, const QString &name);
// The folder the file dialogs open in next.
QString lastFileFolder();
void rememberFileFolder(const QString &file);

// The files an export of several tables to `file` in a format that writes a file per table
// (CSV) writes beside it ("<stem>_<table>.csv") that are there already: the save dialog
// asked about `file` alone.
QStringList existingTableFiles(const QString &file, const std::vector<std::string> &tables,
                               OutputFormat format = OutputFormat::Csv);
// Asks whether those files may be replaced.
bool askReplaceFiles(QWidget *owner, const QStringList &files);

// A save dialog's filter of the formats, the first its default:
// "Excel 活頁簿 (*.xlsx);;CSV (*.csv)".
QString outputFileFilter(const std::vector<OutputFormat> &formats);
// The formats' extensions as the windows list them, `last` before the last:
// ".csv、.xlsx 或 .sqlite" (or with "、" as `last`, ".csv、.xlsx、.sqlite").
QString outputExtensionList(const std::vector<OutputFormat> &formats, const QString &last);

}  // namespace regdisc
