/*
 * Prints a document through Qt, or saves it as a PDF file instead. QtPrinter::printPages gets a
 * printer from the source it was given. If there is none, or if a PDF was asked for, it uses the
 * QtPrintDialogs methods to ask whether to save a PDF and under which file name, and to report a
 * failure. QtPrinter::print hands that path a painter that renders a PrintedDocument.
 * systemDefaultPrinter returns a null QPrinterInfo when no printer is installed, which sends
 * printPages into the PDF branch.
 */
#include "views/printer.h"

#include "printing/document_renderer.h"
#include "views/file_dialogs.h"
#include "views/window_placement.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrinter>

namespace regdisc {

bool QtPrintDialogs::offerPdf(QWidget *parent)
{
    const FocusReturn back(parent);
    QMessageBox box(parent);
    box.setWindowTitle(applicationTitle());
    box.setIcon(QMessageBox::Question);
    box.setText(QStringLiteral("這部電腦沒有安裝印表機。"));
    box.setInformativeText(QStringLiteral("要將列印內容另存成 PDF 檔嗎？"));
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    makeRoomForTitle(box);
    return box.exec() == QMessageBox::Yes;
}

QString QtPrintDialogs::pdfFileName(QWidget *parent, const QString &suggestion)
{
    const FocusReturn back(parent);
    QFileDialog dialog(parent, QStringLiteral("另存成 PDF 檔"), suggestion, QStringLiteral("PDF 檔 (*.pdf)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A cancelled dialog returns an empty list, so value(0) gives an empty name, which printPages
    // takes as cancelled.
    const QString file = runFileDialog(dialog).value(0);
    rememberFileFolder(file);
    return file;
}

void QtPrintDialogs::showFailure(QWidget *parent, const QString &text)
{
    const FocusReturn back(parent);
    QMessageBox box(parent);
    box.setWindowTitle(applicationTitle());
    box.setIcon(QMessageBox::Warning);
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    makeRoomForTitle(box);
    box.exec();
}

QPrinterInfo systemDefaultPrinter()
{
    // A default-constructed QPrinterInfo is null, which printPages reads as "no printer".
    if (QPrinterInfo::availablePrinters().isEmpty())
        return {};
    return QPrinterInfo::defaultPrinter();
}

void QtPrinter::print(const PrintedDocument &doc, const QString &jobName, QWidget *parent)
{
    printPages([&](QPagedPaintDevice &device) { return renderDocument(doc, device); }, jobName, parent,
               false);
}

void QtPrinter::printPages(const PaintPages &paint, const QString &jobName, QWidget *parent, bool toPdf)
{
    // Asking for a PDF skips the printer lookup entirely. Both cases then take the PDF branch, but
    // only the no-printer case asks the clerk first.
    const QPrinterInfo info = toPdf ? QPrinterInfo() : defaultPrinter_();
    if (info.isNull()) {
        if (!toPdf && !dialogs_.offerPdf(parent))
            return;
        // The dialog opens where a file was last saved (the home folder at first).
        const QString path =
            dialogs_.pdfFileName(parent, QDir(lastFileFolder()).filePath(jobName + QStringLiteral(".pdf")));
        if (path.isEmpty())
            return;
        // Why it could not be written, as the safe outputs say it (磁碟空間不足, …).
        QString error;
        // The callback ignores writePdf's error text; paint's bool alone decides success, and
        // writePdf fills `error` on failure.
        if (!writePdf(
                QDir::toNativeSeparators(path), jobName, {}, true,
                [&](QPagedPaintDevice &device, QString &) { return paint(device); }, error))
            dialogs_.showFailure(parent, error);
        return;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(jobName);
    // The same painter draws onto the printer's pages; a false result names the printer in the
    // warning.
    if (!paint(printer))
        dialogs_.showFailure(parent, QStringLiteral("無法列印到印表機：") + info.printerName());
}

}  // namespace regdisc
