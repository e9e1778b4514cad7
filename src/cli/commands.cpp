/*
 * Keeps the table of every regdisc-cli command and the lookups over it. Each entry gives a name, a
 * synopsis, a one-line summary, the function that runs it, examples and the exit-status text. Some
 * entries also give a function that returns extra help text, and some end with a flag. commands()
 * hands out the whole table in its written order. findCommand() picks one entry by its exact name.
 * Some synopses and summaries are assembled by calls such as outputFileChoice(),
 * reportOutputSynopsis() and formatNames(), so those calls run while the table is built.
 */
#include "cli/commands.h"

#include "cli/report_output.h"
#include "cli/tool_options.h"

#include "datasets/catalogue.h"

#include <iterator>

namespace regdisc::cli {

namespace {

// query: the captions --by takes, each data set's combo list in its order.
QString queryCaptions()
{
    // The leading newline sets the captions apart from the help text printed before them.
    QString text = "\nCaptions of --by, each data set's combo list (the screen starts with the one\n"
                   "marked default):\n";
    // One line per data set, in the order allDataSets() returns them.
    for (const DataSetSpec *spec : allDataSets()) {
        QStringList captions;
        // listOrder holds key-kind numbers in combo-list order. The entry whose number equals
        // initialKeyKind is tagged " (default)", so exactly one tag appears when initialKeyKind is
        // in listOrder.
        for (int number : spec->listOrder)
            captions << QString::fromStdU16String(Text(spec->keyKind(number).caption)) +
                            (number == spec->initialKeyKind ? " (default)" : "");
        // Exactly three Latin-1 characters of ext are taken. A data set "psm" with captions A and
        // B, A the default, prints "  psm  A (default), B".
        text += "  " + QString::fromLatin1(spec->ext.data(), 3) + "  " + captions.join(", ") + '\n';
    }
    // The result ends with a newline after the last data set's line.
    return text;
}

// Extra help for batch: the rules the list file must meet and the limits that refuse it.
QString batchLists()
{
    // The raw string starts with a newline, so its first heading stands apart from the help before
    // it.
    return R"(
List files:
  LIST.txt holds a value a line; LIST.csv a column of values, its first row the
  headings unless --no-header; UTF-8 or Big5. In a CSV list a double quote opens
  a quoted value only at a value's start; anywhere else it is a character of
  the value. Blanks and tabs around a value are dropped. Refused, naming the
  line: a quote never closed, a chosen value running over a line end, a row
  without the chosen column, a value over 300 characters, a line over 64 KB.
  Also refused: a file over 64 MB. LIST.xlsx: the first worksheet read as a CSV
  list is, each cell in the column its reference names, numbers as their digits
  (10000000011, never 1.0000000011E10); a damaged workbook is refused, naming
  the file. An older .xls or an .ods: save it as CSV and give that file.
)";
}

// Extra help for sample: how the output folder is written, replaced and cleaned up.
QString sampleOutput()
{
    // Like batchLists, the text opens with a newline.
    return R"(
Output folder:
  The disc is written into a temporary folder beside OUTDIR and renamed to
  OUTDIR only when it is whole; an error, Ctrl-C, SIGTERM or SIGHUP removes it.
  OUTDIR must not exist or be empty; with --force it may also hold a disc
  (nothing but stk and stkidx), which the new disc replaces. The folder that
  holds OUTDIR must exist, as the folder of every --out file must.
  With --after, OLD is checked first as check checks it: a damaged OLD is
  refused with what the check finds (which register, which record), and the
  later disc takes OUTDIR's name only when the check finds it whole.
)";
}

// Built as the program starts; the output formats come from their table.
const Command kCommands[] = {
    {"info", "FOLDER [--json]", "the disc information", runInfo, "info /media/cdrom --json",
     "0  the disc information was read\n2  a folder, disc-information or usage error"},
    {"query", "FOLDER DATASET [--by CAPTION] [--key TEXT] [--next N | --all] [--json]",
     "查詢 and 次筆 on one data set's screen", runQuery,
     "query /media/cdrom psm --by '依 統一編號' --key A1 --next 9",
     "0  查詢 and every 次筆 showed a record (or 次筆 was no longer enabled)\n"
     "1  a lookup ended with the screen's message\n"
     "2  a folder, disc-information, file-opening or usage error",
     queryCaptions},
    {"listing", "FOLDER ptr|lnx [--json]", "a count listing", runListing, "listing /media/cdrom ptr",
     "0  the listing was shown\n2  a folder, disc-information, file-opening or usage error"},
    {"sample", "OUTDIR [--records N] [--seed S] [--decimal-flag Y|N] [--after OLD] [--force]",
     "write a synthetic sample disc", runSample, "sample sample-disc --records 20000 --seed 7",
     "0  the disc is whole under OUTDIR\n"
     "2  it could not be written (nothing is left under OUTDIR's name), OUTDIR is\n"
     "   there and may not be replaced, the disc --after names is damaged (what\n"
     "   check finds there, on standard error), or a usage error",
     sampleOutput},
    {"holder", "FOLDER (--id ID | --account ACCT | --name NAME) [--exact] [--registers LIST] [--json|--csv]",
     "one holder in every register", runHolder,
     "holder /media/cdrom --name 林俊廷 --exact --registers psm,pla",
     "0  something was found, and every register could be read\n"
     "1  nothing was found, and every register could be read\n"
     "2  a register could not be read (its message on standard error), or a folder,\n"
     "   disc-information or usage error"},
    {"batch",
     "FOLDER LIST.txt|LIST.csv|LIST.xlsx [--by id|account|name] [--column NAME] [--no-header] [--prefix] "
     "[--registers LIST] --out " +
         outputFileChoice("RESULT") + " [--force] [--json]",
     "a list of holders looked up in every register", runBatch,
     "batch /media/cdrom ids.txt --out result.xlsx",
     "0  the result file is in place\n"
     "2  a register could not be read (its message on standard error; the result\n"
     "   file is in place, its rows say 無法讀取 for that register), the result\n"
     "   file cannot be written (no file is left), or a folder, disc-information,\n"
     "   list or usage error",
     batchLists, true},
    {"export", "FOLDER [DATASET...] --out " + outputFileChoice("FILE") + " [--force] [--json]",
     "registers as " + listWords(formatNames(allOutputFormats()), ", ", " or "), runExport,
     "export /media/cdrom psm pla --out registers.sqlite",
     "0  every register asked for is in the files (without DATASET: every register\n"
     "   on the disc)\n"
     "2  a register named is not on the disc (無此名冊), or none asked for is (no\n"
     "   file is written); a register could not be read (its message on standard\n"
     "   error; the files are in place, with 無法讀取 for it), the files cannot be\n"
     "   written (no file is left), or a folder, disc-information or usage error",
     nullptr, true},
    {"check", "FOLDER [--json]", "check that the disc is whole", runCheck, "check /media/cdrom",
     "0  the disc is whole\n1  the disc has defects\n2  the disc cannot be read, or a usage error"},
    {"stats", "FOLDER [--top N] [--percent P] [--show-id] " + reportOutputSynopsis() + " [--force]",
     "the annual report's shareholding tables: distribution, structure, principal holders; holders by "
     "county or city, age and nationality",
     runStats, "stats /media/cdrom --xlsx holders.xlsx",
     "0  the tables were shown or written\n"
     "2  the holder register is missing or could not be read (its message on\n"
     "   standard error), its DataFile lacks records its index names (the tables\n"
     "   are shown or written and say how many; the message on standard error),\n"
     "   the files cannot be written (no file is left), or a folder,\n"
     "   disc-information or usage error",
     nullptr, true},
    {"compare", "OLD NEW [--top N] [--percent P] [--show-id] " + reportOutputSynopsis() + " [--force]",
     "two book closures of one security: who came, left, bought and sold; both registers side by side",
     runCompare, "compare /media/closing-2024-06 /media/cdrom --top 20 --xlsx movement.xlsx",
     "0  the tables were shown or written\n"
     "2  a holder register is missing or could not be read (its message on standard\n"
     "   error), a DataFile lacks records its index names (the tables are shown or\n"
     "   written and say which disc and how many), the discs hold different\n"
     "   securities or cannot be told to hold one, the files cannot be written (no\n"
     "   file is left), or a folder, disc-information or usage error",
     nullptr, true},
    {"meeting",
     "new|checkin|undo|import-evotes|status|report|copy MEETING [LIST | TO] [--disc FOLDER] [--name NAME] "
     "[--date "
     "DATE] "
     "[--kind KIND] [--no-vote ACCOUNT]... [--exempt-proxy ID]... [--account ACCOUNT | --id ID] "
     "[--proxy-name NAME --proxy-id ID] [--reason TEXT] [--desk DESK] [--operator NAME] [--column NAME] "
     "[--no-header] [--events] [--out FILE [--force]] [--json]",
     "the shareholders' meeting: prepare it from the disc, check holders in, electronic votes, the quorum",
     runMeeting,
     "meeting new agm-2026.meeting --disc /media/cdrom --no-vote 91060000149\n"
     "meeting checkin agm-2026.meeting --account 91030000002 --json\n"
     "meeting status agm-2026.meeting\n"
     "meeting copy agm-2026.meeting agm-2026-copy.meeting\n"
     "meeting report agm-2026.meeting --out attendance.xlsx",
     "0  done: the check-in, undo or list counted, the totals shown\n"
     "1  refused at the desk: the account checked in before, not on the\n"
     "   register, or an undo without a reason (the reason on standard error)\n"
     "2  the register or the meeting file or database could not be read or\n"
     "   written (nothing was recorded), the meeting belongs to another disc, a\n"
     "   copy's target holds a meeting already, or a usage error"},
};

}  // namespace

// A span over the static table, valid for the whole run. Its order is the order the entries are
// written in kCommands.
std::span<const Command> commands()
{
    // The array converts to a span of its full length, so every entry is included.
    return kCommands;
}

// Linear search comparing the whole name case-sensitively. The first entry with that name wins.
const Command *findCommand(const QString &name)
{
    // c.name is compared as Latin-1, so a name holding other characters never matches.
    for (const Command &c : kCommands)
        if (name == QLatin1String(c.name))
            return &c;
    // No command has that name. Callers must check for null before using the result.
    return nullptr;
}

}  // namespace regdisc::cli
