// regdisc-cli query: one query screen's 查詢 and 次筆, message for message.
#include "cli/commands.h"

#include "datasets/catalogue.h"
#include "engine/lookup_profile.h"
#include "engine/skip_index_cache.h"
#include "platform/cache_folder.h"
#include "screens/main_menu_model.h"

#include <QCommandLineParser>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <memory>

namespace regdisc::cli {

namespace {

// The JSON form of the record on screen: every box by name, plus the record number, the enabled
// state of the navigation buttons, and the current input and combo texts. counters repeats the
// tx_o_pnt box's text.
QJsonObject recordJson(const QueryScreenModel &screen)
{
    QJsonObject boxes;
    for (const std::string &name : screen.boxNames())
        boxes.insert(QString::fromStdString(name), qs(screen.box(name)));
    return QJsonObject{
        {"record", static_cast<qint64>(screen.recordShown())},
        {"boxes", boxes},
        {"counters", qs(screen.box("tx_o_pnt"))},
        {"next", screen.nextEnabled()},
        {"previous", screen.previousEnabled()},
        {"following", screen.followingEnabled()},
        {"input", qs(screen.inputText())},
        {"combo", qs(screen.comboText())},
    };
}

// Text output puts a blank line between records but none before the first. JSON prints one object
// per line with no separators.
void printRecord(const QueryScreenModel &screen, bool json, bool first)
{
    if (json) {
        printJsonLine(recordJson(screen));
        return;
    }
    if (!first)
        printLine(QString());
    // The printout without its blank line and titles.
    const PrintedDocument doc = screen.printout();
    // With 3 titles, for example, skip is 5, and lines from index 5 onward are printed.
    const size_t skip = 2 + screen.spec().print.titles.size();
    for (size_t i = skip; i < doc.lines.size(); ++i)
        printTextLine(plainText(doc.lines[i]));
}

// On a large register the lookup starts from the skip index kept in the user's cache
// folder for the KeyKind of the combo (built and kept there by the first run) instead of
// walking its section.
void useCachedSkipIndex(MainMenuModel &menu, const DataSetSpec &spec, QueryScreenModel &screen)
{
    // Without a cache folder, or when the cache does not keep these three slots' files, the screen
    // is left to walk its section as usual.
    const std::optional<std::filesystem::path> folder = userCacheFolder();
    if (!folder)
        return;
    const LookupProfile profile = spec.lookupProfile();
    const DataSetFiles files{&menu.slot(spec.top.slot), &menu.slot(spec.detail.slot),
                             &menu.slot(spec.data.slot)};
    const SkipIndexCache cache(*folder, std::string(spec.ext));
    if (!cache.keeps(files))
        return;
    // This reads the combo and input texts, so runQuery must call it after typeCombo and
    // typeInput. The key is upper-cased when the matching kind takes upper-case input, so that it
    // matches what the query will look up.
    for (const KeyKindSpec &kind : profile.keyKinds)
        if (kind.caption == screen.comboText()) {
            // Only the sections near the key are read: the one lookup needs no more.
            const Text key =
                kind.inputCase == InputCase::Upper ? toUpper(screen.inputText()) : screen.inputText();
            screen.setSkipIndex(cache.skipIndex(profile, files, {kind.number}, {}, nullptr, TextView(key)));
        }
}

}  // namespace

// positional[0] is the command's name, followed by the folder and the data set's extension. --next
// 0 shows only the first record. --all keeps pressing 次筆 until it is disabled.
int runQuery(const QStringList &args)
{
    QCommandLineParser parser;
    parser.addPositionalArgument("folder", "the disc folder");
    parser.addPositionalArgument("dataset", "the data set's extension (psm, pla, ...)");
    parser.addOption({"by",
                      "the combo caption, as typed into the combo (default: the screen's initial caption; "
                      "the captions are listed below)",
                      "caption"});
    parser.addOption({"key", "the text typed into the input box (at most 12 characters)", "text"});
    parser.addOption({"next", "press 次筆 N times after 查詢", "n"});
    parser.addOption({"all", "press 次筆 while it is enabled"});
    parser.addOption({"json", "print one JSON object per shown record"});
    if (const std::optional<int> status = parseArguments(parser, args))
        return *status;
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 3)
        return usageOf(args);
    const DataSetSpec *spec = findDataSet(positional.at(2).toStdString());
    if (!spec)
        return usageError("unknown data set: " + positional.at(2));
    const QString key = parser.value("key");
    if (key.size() > kInputMaxLength)
        return usageError("--key takes at most 12 characters");
    if (parser.isSet("next") && parser.isSet("all"))
        return usageError("--next and --all exclude each other");
    long steps = 0;
    if (parser.isSet("next")) {
        bool ok = false;
        steps = parser.value("next").toLong(&ok);
        if (!ok || steps < 0)
            return usageError("--next takes a whole number of 0 or more");
    }
    const bool all = parser.isSet("all");
    const bool json = parser.isSet("json");

    StderrMessages messages;
    MainMenuModel menu(messages, tx(positional.at(1)));
    if (!openFolder(menu))
        return kSetupError;
    std::unique_ptr<QueryScreenModel> screen = menu.openDataSet(*spec);
    if (!screen)
        return kSetupError;
    if (parser.isSet("by"))
        screen->typeCombo(tx(parser.value("by")));
    screen->typeInput(tx(key));
    useCachedSkipIndex(menu, *spec, *screen);
    // Any outcome other than Shown ends with status 1 after the screen's message. A --by caption
    // that is not in the combo additionally prints the captions it takes, but the status stays 1.
    if (screen->query() != LookupOutcome::Shown) {
        // A caption that is none of the combo's gets the screen's message; then the ones
        // it takes.
        const std::vector<Text> captions = screen->comboItems();
        if (parser.isSet("by") &&
            std::find(captions.begin(), captions.end(), tx(parser.value("by"))) == captions.end()) {
            QStringList list;
            for (const Text &caption : captions)
                list << qs(caption);
            usageError("--by takes one of: " + list.join(", "));
        }
        return kLookupMessage;
    }
    printRecord(*screen, json, true);
    // The loop stops quietly when 次筆 is disabled. If a press shows no record, the command ends
    // with status 1, keeping the records already printed.
    for (long i = 0; all || i < steps; ++i) {
        if (!screen->nextEnabled())
            break;
        if (screen->next() != LookupOutcome::Shown)
            return kLookupMessage;
        printRecord(*screen, json, false);
    }
    // The screen is closed only after every requested record was shown; the early returns above
    // skip this call.
    screen->close();
    return kSuccess;
}

}  // namespace regdisc::cli
