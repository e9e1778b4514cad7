#include "views/report_export.h"

#include "output/table_writer.h"
#include "views/file_dialogs.h"
#include "views/tool_messages.h"
#include "views/window_placement.h"

#include <QDir>

namespace regdisc {

namespace {

std::vector<OutputFormat> reportFormats()
{
    return withFirst(reportOutputFormats(), OutputFormat::Xlsx);
}

}  // namespace

QString chooseReportFile(QWidget *owner, const QString &title, const QString &name)
{
    return chooseFileToSave(owner, title, {}, name, outputFileFilter(reportFormats()));
}

std::optional<QString> exportReport(QWidget *owner, const ReportExport &how)
{
    QString file;
    {
        const FocusReturn back(owner);
        file = how.askFile ? how.askFile() : QString();
    }
    if (file.isEmpty())
        return std::nullopt;
    const QByteArray utf8 = file.toUtf8();
    const std::filesystem::path out(std::u8string(utf8.begin(), utf8.end()));
    const std::optional<OutputFormat> format = outputFormatOf(out);
    if (!format || !outputFormatInfo(*format).forReports)
        return QStringLiteral("請以 ") + outputExtensionList(reportFormats(), QStringLiteral(" 或 ")) +
               QStringLiteral(" 為檔名。");
    // The save dialog asked about the file named; CSV writes a file a table beside it.
    if (outputFormatInfo(*format).filePerTable) {
        const QStringList existing = existingTableFiles(file, how.tables, *format);
        if (!existing.isEmpty() &&
            !(how.askReplace ? how.askReplace(existing) : askReplaceFiles(owner, existing)))
            return QStringLiteral("沒有匯出：已有的檔案保持原樣。");
    }
    if (const QString obstacle = outputObstacle(file); !obstacle.isEmpty())
        return QStringLiteral("無法匯出：") + obstacle;
    try {
        // The file was chosen in the save dialog, which asked before one that is there is
        // replaced; it must not lie on a disc.
        OutputOptions output;
        output.replace = true;
        output.inputs = how.inputs;
        auto writer = createTableWriter(*format, out, how.tables, output);
        writeStatsReport(how.report, *writer);
        QStringList files;
        for (const auto &f : writer->files())
            files << QDir::toNativeSeparators(QString::fromStdU16String(f.u16string()));
        return QStringLiteral("已匯出：") + files.join(QStringLiteral("、"));
    } catch (const std::exception &e) {
        return outputFailure(file, QString::fromUtf8(e.what()));
    }
}

}  // namespace regdisc
