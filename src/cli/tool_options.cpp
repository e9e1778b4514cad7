/*
 * Shared command-line plumbing for the whole-disc commands: it opens the disc and reports its
 * error, splits register lists, builds a register's JSON object, turns arguments into paths, and
 * shapes output options and failures. The three output helpers work as a set: addForceOption
 * registers --force, outputOptions reads it back from the same parser, and outputFailure points to
 * it when a file already exists.
 */
#include "cli/tool_options.h"
#include "disc/data_folder.h"
#include "output/output_formats.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace regdisc::cli {

bool openDisc(Disc &disc)
{
    if (disc.open())
        return true;
    // The disc's own error text goes to standard error as a plain message; the caller only sees
    // false.
    StderrMessages().show({MessageKind::Plain, disc.error()});
    return false;
}

bool parseRegisters(const QStringList &exts, std::vector<const DataSetSpec *> &dataSets, QString &error)
{
    std::vector<std::string> names;
    // Each argument may hold several comma-separated extensions, so "psm, PLA" and the two
    // arguments "psm" "pla" both yield psm and pla; empty pieces between commas are skipped.
    for (const QString &arg : exts)
        for (const QString &ext : arg.split(',', Qt::SkipEmptyParts))
            names.push_back(ext.trimmed().toLower().toStdString());
    std::vector<std::string> unknown;
    dataSets = selectDataSets(names, &unknown);
    // Only the first unknown name is reported, even when there are several.
    if (!unknown.empty()) {
        error = "unknown data set: " + QString::fromStdString(unknown.front());
        return false;
    }
    return true;
}

QJsonObject registerJson(const DataSetSpec &spec, RegisterState state, TextView message)
{
    QJsonObject o{
        {"register", QString::fromLatin1(spec.ext.data(), static_cast<qsizetype>(spec.ext.size()))},
        {"name", qs(registerName(spec))},
        {"state", QString::fromLatin1(stateName(state))},
    };
    if (!message.empty())
        o.insert("message", qs(message));
    return o;
}

std::filesystem::path pathArgument(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // Building from a u8string makes the bytes be read as UTF-8 rather than in the narrow
    // encoding, so non-ASCII characters keep their meaning.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

void addForceOption(QCommandLineParser &parser)
{
    parser.addOption({"force", "replace a file that is there (without it, an existing file is an error)"});
}

OutputOptions outputOptions(const QCommandLineParser &parser, const Disc &disc, Progress *progress,
                            std::vector<std::filesystem::path> inputs)
{
    OutputOptions options;
    options.replace = parser.isSet("force");
    options.inputs = std::move(inputs);
    // The disc's stk and stkidx folders are appended after the caller's inputs.
    for (const std::filesystem::path &folder : discFolders(disc.folderText()))
        options.inputs.push_back(folder);
    options.progress = progress;
    return options;
}

int outputFailure(const OutputError &error)
{
    QString text = QString::fromUtf8(error.what());
    // Only an Exists failure gets the hint to add --force.
    if (error.kind == OutputError::Kind::Exists)
        text += "（加上 --force 才會取代）";
    return usageError(text);
}

bool parsePercent(const QString &text, int &hundredths)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{1,3})(?:\\.(\\d{1,2}))?$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    // The optional fraction is padded to two digits: "12.5" gives fraction "50" and 12*100+50 =
    // 1250, while "7" gives 700.
    const QString fraction = (m.captured(2) + QStringLiteral("00")).left(2);
    hundredths = m.captured(1).toInt() * 100 + fraction.toInt();
    // Zero and anything above 100.00 fail, for example "0" or "100.01" (10001), though hundredths
    // has already been written.
    return hundredths > 0 && hundredths <= 10000;
}

std::string outputExtensions(std::string_view separator, std::string_view last, std::string_view stem)
{
    return listWords(formatExtensions(allOutputFormats(), stem), separator, last);
}

std::string outputFileChoice(std::string_view stem)
{
    // The stem is written once before a list that is built without a stem, so only the first
    // extension follows it.
    return std::string(stem) + outputExtensions("|", "|");
}

}  // namespace regdisc::cli
