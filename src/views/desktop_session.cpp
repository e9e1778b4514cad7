#include "views/desktop_session.h"

#include "views/screen_look.h"
#include "views/window_placement.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace regdisc {

namespace {

// The words of Qt's file dialogs that its Traditional Chinese translation lacks: the type
// of a folder in the dialog's list ("Folder").
class FileDialogWords : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        if (qstrcmp(sourceText, "Folder") == 0)
            return QStringLiteral("資料夾");
        if (qstrcmp(sourceText, "Drive") == 0)
            return QStringLiteral("磁碟機");
        if (qstrcmp(sourceText, "Unknown") == 0)
            return QStringLiteral("未知");
        return {};
    }
    bool isEmpty() const override { return false; }
};

}  // namespace

bool useChineseDialogs(QCoreApplication &app)
{
    const QLocale taiwan(QLocale::Chinese, QLocale::Taiwan);
    QLocale::setDefault(taiwan);
    QCoreApplication::installTranslator(new FileDialogWords(&app));
    auto *translator = new QTranslator(&app);
    // Qt's own folder first, then a translations folder beside the program (a Windows
    // installation carries its own).
    for (const QString &folder : {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                  QCoreApplication::applicationDirPath() + QStringLiteral("/translations")})
        if (translator->load(taiwan, QStringLiteral("qtbase"), QStringLiteral("_"), folder))
            return QCoreApplication::installTranslator(translator);
    delete translator;
    return false;
}

void setUpDesktopApplication(QApplication &app)
{
    QApplication::setApplicationName(QStringLiteral("regdisc"));
    // The main menu ends the run itself (結束作業 or its close box).
    QApplication::setQuitOnLastWindowClosed(false);
    useChineseDialogs(app);
    useScreenFont(app);
}

DesktopSession::DesktopSession(const Text &folderText)
    : opener_(&messages_), printer_(printDialogs_),
      menu_({messages_, chooser_, opener_, printer_}, folderText)
{
    chooser_.setOwner(&menu_);
    chooser_.setStartFolder([this] { return menu_.model().folderText(); });
}

void DesktopSession::show()
{
    sizeAndCentre(&menu_);
    menu_.show();
}

}  // namespace regdisc
