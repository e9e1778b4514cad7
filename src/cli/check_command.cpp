// regdisc-cli check: the disc check, register by register.
#include "cli/cli_progress.h"
#include "cli/commands.h"
#include "cli/tool_options.h"

#include "tools/disc_check.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>

namespace regdisc::cli {

namespace {

// The short name of the checked file shown with a defect; the empty string covers a value outside
// the three cases.
const char *fileName(CheckedFile file)
{
    switch (file) {
    case CheckedFile::TopIndex:
        return "idxp";
    case CheckedFile::DetailIndex:
        return "idxd";
    case CheckedFile::Data:
        return "data";
    }
    return "";
}

}  // namespace

// One defect as a line of text: its text and code, the key kind's caption if any, the count, the
// file and the first record numbers. With count 5 and first {3, 8, 12} the examples read "3, 8,
// 12, …".
QString defectText(const DefectCount &d)
{
    const DefectInfo &info = defectInfo(d.defect);
    QStringList numbers;
    for (std::int64_t n : d.first)
        numbers << QString::number(n);
    const QString examples =
        numbers.join(", ") + (d.count > static_cast<std::int64_t>(d.first.size()) ? ", …" : "");
    // The first arg fills %1 to %3 at once, the later ones fill %4, then %5 and %6 in turn; the
    // caption gets its leading space only when a key kind is set.
    QString line = QString("%1 (%2)%3: %4 處，%5 第 %6 筆")
                       .arg(qs(info.text), QString::fromLatin1(info.code),
                            d.keyKind ? " " + qs(d.keyKind->caption) : QString())
                       .arg(d.count)
                       .arg(QString::fromLatin1(fileName(d.file)), examples);
    if (!d.detail.empty())
        line += "；" + qs(d.detail);
    return line;
}

int runCheck(const QStringList &args)
{
    QCommandLineParser parser;
    parser.addPositionalArgument("folder", "the disc folder");
    parser.addOption({"json", "one JSON object"});
    if (const std::optional<int> status = parseArguments(parser, args))
        return *status;
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 2)
        return usageOf(args);

    Disc disc(tx(positional.at(1)));
    TerminalProgress progress;
    // The check runs even on a folder that cannot be opened; check.opened tells whether it was.
    const DiscCheck check = checkDisc(disc, progress);
    const bool json = parser.isSet("json");
    // In text mode an unopened disc ends here with its error on standard error; in JSON mode the
    // run goes on, so the object still reports readable false and the message.
    if (!check.opened && !json) {
        StderrMessages().show({MessageKind::Plain, check.error});
        return check.exitStatus();
    }

    QJsonArray files;
    for (const FileCheck &f : check.files) {
        files.append(QJsonObject{{"file", qs(f.name)}, {"readable", f.readable}});
        if (!json)
            printTextLine(tx(qs(f.name) + ": " + (f.readable ? "可讀取" : "無法讀取")));
    }
    QJsonArray registers;
    // The register's JSON object is built in both modes; text mode then prints the register's line
    // instead of stopping.
    for (const RegisterCheck &r : check.registers) {
        QJsonObject o = registerJson(*r.spec, r.state, r.message);
        o.insert("records", static_cast<qint64>(r.records));
        o.insert("entries", static_cast<qint64>(r.entries));
        o.insert("whole", r.whole());
        QJsonArray defects;
        for (const DefectCount &d : r.defects) {
            const DefectInfo &info = defectInfo(d.defect);
            QJsonArray first;
            for (std::int64_t n : d.first)
                first.append(static_cast<qint64>(n));
            QJsonObject defect{{"defect", QString::fromLatin1(info.code)},
                               {"text", qs(info.text)},
                               {"file", QString::fromLatin1(fileName(d.file))},
                               {"count", static_cast<qint64>(d.count)},
                               {"first", first}};
            if (!d.detail.empty())
                defect.insert("detail", qs(d.detail));
            if (d.keyKind) {
                defect.insert("keyKind", d.keyKind->number);
                defect.insert("keyCaption", qs(d.keyKind->caption));
            }
            defects.append(defect);
        }
        o.insert("defects", defects);
        registers.append(o);
        if (json)
            continue;
        QString line = QString::fromLatin1(r.spec->ext.data(), 3) + " " + qs(registerName(*r.spec)) + ": ";
        // Absent and no-data registers show only their state, unreadable ones their message; only
        // the rest show a record count and a verdict.
        if (r.state == RegisterState::Absent || r.state == RegisterState::NoData) {
            printTextLine(tx(line + qs(stateText(r.state))));
            continue;
        }
        if (r.state == RegisterState::Unreadable) {
            printTextLine(tx(line + qs(r.message)));
            continue;
        }
        line += QString("%1 筆，%2 ").arg(r.records).arg(r.whole() ? "完整" : "有瑕疵");
        // Trimming drops the space the format leaves after the verdict word.
        printLine(line.trimmed());
        for (const DefectCount &d : r.defects)
            printTextLine(tx("  " + defectText(d)));
    }
    // Status 0 is whole, 1 is defects and any other value is reported as unreadable in the JSON
    // verdict.
    const int status = check.exitStatus();
    if (json) {
        QJsonObject o{{"readable", check.opened},
                      {"files", files},
                      {"registers", registers},
                      {"verdict", status == 0   ? "whole"
                                  : status == 1 ? "defects"
                                                : "unreadable"}};
        if (!check.opened)
            o.insert("message", qs(check.error));
        printLine(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
    } else {
        // In text mode every status other than 0 prints the defects-found line.
        printLine(status == 0 ? "結果：光碟完整" : "結果：發現瑕疵");
    }
    return status;
}

}  // namespace regdisc::cli
