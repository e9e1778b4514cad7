/*
 * Writes the registers the clerk ticks, read from the main menu's disc, to one output file, or to
 * several files beside it for a format that writes a file per table. The constructor lists every
 * data set as a ticked item keyed by its three-character extension, then wires 選擇… to chooseOutput
 * and 匯出 to run. run checks the ticks, the file name and the target on the GUI thread, then gives
 * the reading and writing to the tool window's background work. Its finishing callback turns the
 * export summary into the status text and emits done. chooseOutput and run share replaceConsent_,
 * the path the save dialog last accepted.
 */
#include "views/export_window.h"

#include "datasets/catalogue.h"
#include "disc/data_folder.h"
#include "views/background_work.h"
#include "views/file_dialogs.h"
#include "views/main_menu_window.h"
#include "views/qt_text.h"
#include "views/tool_messages.h"
#include "views/window_placement.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>
#include <system_error>

namespace regdisc {

ExportWindow::ExportWindow(MainMenuWindow &menu) : ToolWindow(menu, "frm_export", QStringLiteral("匯出"))
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("匯出的名冊："), this));
    registers_ = new QListWidget(this);
    registers_->setObjectName(QStringLiteral("list_registers"));
    // Each item's user data holds the same three characters that start its label, so run can find
    // the data set again with findDataSet without parsing the label.
    for (const DataSetSpec *spec : allDataSets()) {
        auto *item = new QListWidgetItem(
            QString::fromLatin1(spec->ext.data(), 3) + "  " + qs(registerName(*spec)), registers_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        item->setData(Qt::UserRole, QString::fromLatin1(spec->ext.data(), 3));
    }
    // The list's minimum size scales with the font's line height: at a 16-pixel height it is 448
    // by 256 pixels.
    registers_->setMinimumSize(fontMetrics().height() * 28, fontMetrics().height() * 16);
    layout->addWidget(registers_, 1);

    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("存成 (") +
                                  outputExtensionList(allOutputFormats(), QStringLiteral("、")) +
                                  QLatin1Char(')'),
                              this));
    out_ = new QLineEdit(this);
    out_->setObjectName(QStringLiteral("tx_out"));
    row->addWidget(out_, 1);
    auto *browse = new QPushButton(QStringLiteral("選擇…"), this);
    browse->setObjectName(QStringLiteral("cmd_out"));
    row->addWidget(browse);
    layout->addLayout(row);

    auto *runRow = new QHBoxLayout;
    runRow->addStretch();
    run_ = new QPushButton(QStringLiteral("匯出"), this);
    run_->setObjectName(QStringLiteral("cmd_run"));
    runRow->addWidget(run_);
    layout->addLayout(runRow);
    // The summary of the last export: records per register, characters that did not decode.
    status_ = new QPlainTextEdit(this);
    status_->setObjectName(QStringLiteral("tx_summary"));
    status_->setReadOnly(true);
    status_->setFixedHeight(fontMetrics().height() * 7);
    layout->addWidget(status_);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(closeButton());
    layout->addLayout(bottom);

    // The default asker opens the save dialog on the file named in the box, suggests 匯出.xlsx and
    // puts XLSX first among the filters. Any function that returns a path, or an empty string for
    // a cancel, can replace it.
    askOutputFile = [this] {
        return chooseFileToSave(this, QStringLiteral("匯出為"), out_->text(), QStringLiteral("匯出.xlsx"),
                                outputFileFilter(withFirst(allOutputFormats(), OutputFormat::Xlsx)));
    };
    connect(browse, &QPushButton::clicked, this, &ExportWindow::chooseOutput);
    connect(run_, &QPushButton::clicked, this, &ExportWindow::run);
}

void ExportWindow::chooseOutput()
{
    const FocusReturn back(this);
    // With no asker set, nothing is chosen and the box keeps its text.
    const QString file = askOutputFile ? askOutputFile() : QString();
    if (!file.isEmpty()) {
        // The text is stored with native separators before it is copied into replaceConsent_.
        // run's comparison with out_->text() therefore holds only while the box keeps exactly what
        // the dialog gave, and any edit withdraws the consent.
        out_->setText(QDir::toNativeSeparators(file));
        replaceConsent_ = out_->text();  // the dialog asked before a file that is there is replaced
    }
}

void ExportWindow::run()
{
    // A press while an export is running is ignored; run_ also stays disabled until the finishing
    // callback.
    if (work().running())
        return;
    status_->clear();  // a new run: nothing of the last one stays
    std::vector<const DataSetSpec *> dataSets;
    for (int i = 0; i < registers_->count(); ++i)
        if (registers_->item(i)->checkState() == Qt::Checked)
            dataSets.push_back(findDataSet(registers_->item(i)->data(Qt::UserRole).toString().toStdString()));
    const QString outText = out_->text().trimmed();
    const QByteArray utf8 = outText.toUtf8();
    // The path is built from the UTF-8 bytes as a u8string, so names outside ASCII keep their
    // characters.
    const std::filesystem::path out(std::u8string(utf8.begin(), utf8.end()));
    const std::optional<OutputFormat> format = outputFormatOf(out);
    // The order of the checks decides which message shows: no tick first, then a missing or
    // unknown extension, then what outputObstacle reports, then the target check.
    if (dataSets.empty()) {
        status_->setPlainText(QStringLiteral("請勾選要匯出的名冊。"));
        return;
    }
    if (outText.isEmpty() || !format) {
        status_->setPlainText(QStringLiteral("請以 ") +
                              outputExtensionList(allOutputFormats(), QStringLiteral(" 或 ")) +
                              QStringLiteral(" 為檔名。"));
        return;
    }
    if (const QString obstacle = outputObstacle(outText); !obstacle.isEmpty()) {
        status_->setPlainText(QStringLiteral("無法匯出：") + obstacle);
        return;
    }
    // The files must not lie on the disc, and replace files only where the save dialog
    // asked (for several CSV files: the name chosen stands for them all).
    OutputOptions output;
    // Consent is compared on the untrimmed text, while the path and its format were taken from the
    // trimmed text.
    output.replace = out_->text() == replaceConsent_;
    output.inputs = discFolders(menu_.model().folderText());
    std::vector<std::string> tables;
    for (const DataSetSpec *spec : dataSets)
        tables.emplace_back(spec->ext);
    try {
        // The target is checked only when a single file is written: either one table, or a format
        // that puts every table into one file.
        if (tables.size() == 1 || !outputFormatInfo(*format).filePerTable)
            checkOutputTarget(out, output);
    } catch (const OutputError &e) {
        // An Exists error adds a hint, because choosing the file again in the dialog grants the
        // consent that replaceConsent_ records.
        status_->setPlainText(QString::fromUtf8(e.what()) +
                              (e.kind == OutputError::Kind::Exists
                                   ? QStringLiteral("（要取代它，請按「選擇…」選它）")
                                   : QString()));
        return;
    }
    // These are shared pointers because both lambdas capture them by value and must see the same
    // objects: the worker fills them and the finishing callback reads them.
    auto disc = std::make_shared<Disc>(menu_.model().folderText());
    auto summary = std::make_shared<ExportSummary>();
    auto setupError = std::make_shared<QString>();
    run_->setEnabled(false);
    status_->setPlainText(QStringLiteral("匯出中…"));
    // The records of the registers are counted; writing the file comes after them and takes
    // a large part of an XLSX file's time (its compression) and of a SQLite file's (its
    // indexes).
    WorkPlan plan;
    // countedShare is the part of the bar that the counted records fill. XLSX leaves 65% and
    // SQLite 30% to the 寫入檔案… stage, and other formats leave none.
    plan.countedShare = *format == OutputFormat::Xlsx ? 0.35 : *format == OutputFormat::Sqlite ? 0.7 : 1.0;
    plan.afterStage = QStringLiteral("寫入檔案…");
    work().start(
        QStringLiteral("匯出"),
        [disc, dataSets, out, format, output, tables, summary, setupError](SharedProgress &progress) {
            // A disc that fails to open records its error for the finishing callback and returns
            // before any writer is created.
            if (!disc->open()) {
                *setupError = qs(disc->error());
                return;
            }
            std::int64_t records = 0;
            for (const DataSetSpec *spec : dataSets) {
                std::error_code error;
                // The expected count is each data file's size divided by its record length: a
                // 1,000,000-byte file of 200-byte records counts 200,000. A missing file or a zero
                // length adds nothing.
                const auto bytes = std::filesystem::file_size(disc->dataFilePath(*spec), error);
                if (!error && spec->data.length > 0)
                    records +=
                        static_cast<std::int64_t>(bytes / static_cast<std::uintmax_t>(spec->data.length));
            }
            progress.expect(records);
            // A copy carries the progress pointer, since the captured options are const inside the
            // lambda.
            OutputOptions rules = output;
            rules.progress = &progress;
            auto writer = createTableWriter(*format, out, tables, rules);
            *summary = exportRegisters(*disc, dataSets, *writer, progress);
        },
        [this, disc, summary, setupError, outText](const BackgroundWork::Outcome &outcome) {
            // 匯出 is enabled again whatever the outcome, and summary_ keeps this run's summary even
            // after a cancel or a failure.
            run_->setEnabled(true);
            summary_ = *summary;
            QStringList lines;
            // One headline is chosen: cancel first, then a thrown error, then the setup error.
            // Only a run with none of them records the disc it read as the result disc.
            if (outcome.cancelled)
                lines << QStringLiteral("已取消；沒有寫出檔案。");
            else if (!outcome.error.isEmpty())
                lines << outputFailure(outText, outcome.error);
            else if (!setupError->isEmpty())
                lines << *setupError;
            else
                setResultDisc(discIdentity(disc->folderText(), disc->info()));
            // A cancel pressed when the work had already ended without error is reported as too
            // late rather than as a cancel.
            if (!outcome.cancelled && outcome.cancelRequested && outcome.error.isEmpty() &&
                setupError->isEmpty())
                lines << QStringLiteral("按下「取消」時檔案已經寫完。");
            // Every register in the summary gets a line: its record count when present, otherwise
            // its state's text, plus the count of characters shown as U+FFFD.
            for (const RegisterExport &r : summary_.registers) {
                QString line =
                    QString::fromLatin1(r.spec->ext.data(), 3) + " " + qs(registerName(*r.spec)) + "：";
                line += r.state == RegisterState::Present
                            ? QStringLiteral("%1 筆").arg(groupedNumber(r.records))
                            : qs(stateText(r.state));
                if (r.undecodable > 0)
                    line += QStringLiteral("，無法解碼的字元 %1 個（以 U+FFFD 表示）")
                                .arg(groupedNumber(r.undecodable));
                lines << line;
            }
            if (summary_.nothing())
                lines << QStringLiteral("沒有可匯出的資料：這片光碟上沒有所選的任何名冊，未寫出檔案。");
            for (const auto &f : summary_.files)
                lines << QStringLiteral("→ ") +
                             QDir::toNativeSeparators(QString::fromStdU16String(f.u16string()));
            status_->setPlainText(lines.join('\n'));
            // done is emitted on every outcome, after the status text is set.
            emit done();
        },
        plan);
}

}  // namespace regdisc
