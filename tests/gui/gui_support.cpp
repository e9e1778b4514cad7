/*
 * Helpers shared by the GUI tests. They set up the application, write a sample disc into a folder
 * and drive the main menu through a Menu wrapper that shows it, waits for it to become active and
 * opens screens by clicking their buttons. Other helpers find visible top-level windows by object
 * name, type text into boxes and read captions. The PDF helpers run pdftotext or pdfinfo and
 * normalise the extracted text, so tests can compare it with plain Chinese strings.
 */
#include "gui_support.h"

#include "writer/sample_disc.h"

#include "printing/document_renderer.h"
#include "views/compare_window.h"
#include "views/holder_window.h"

#include <QHash>
#include <QInputMethodEvent>
#include <QMenu>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QSignalSpy>

namespace regdisc::guitest {

// Keeps the order in which the messages were shown, converting each one's text with qs.
QStringList RecordedMessages::texts() const
{
    QStringList list;
    for (const Message &message : shown)
        list.push_back(qs(message.text));
    return list;
}

void setUpApplication()
{
    QApplication::setApplicationName(QStringLiteral("regdisc"));
    // Tests close screens and menus mid-run, so the application must not quit when its last window
    // closes.
    QApplication::setQuitOnLastWindowClosed(false);
    useScreenFont(*qApp);
}

SampleDisc::SampleDisc(int records)
{
    SampleOptions options;
    options.records = records;
    writeSampleDisc(dir_.path().toStdString(), options);
}

// The window is built from desktop's services, so desktop must already exist when this initialiser
// runs.
Menu::Menu(const QString &folder) : window(std::make_unique<MainMenuWindow>(desktop.services(), tx(folder)))
{
    window->show();
    window->activateWindow();
    // A failed wait only warns, so the test goes on and fails on its own checks.
    if (!QTest::qWaitForWindowActive(window.get()))
        qWarning("the main menu did not become active");
}

Menu::~Menu()
{
    // Destroys the window first, while the desktop whose services it was given still exists.
    window.reset();
}

QPushButton *Menu::button(const char *name) const
{
    return child<QPushButton>(window.get(), name);
}

QLineEdit *Menu::folderBox() const
{
    return child<QLineEdit>(window.get(), "tx_i_01");
}

QString Menu::productionDate() const
{
    return child<QLineEdit>(window.get(), "tx_o_01")->text();
}

QWidget *Menu::open(const char *name)
{
    QWidget *opened = nullptr;
    // The lambda captures a local by reference. It is disconnected right after the click, so
    // opened stays null unless screenOpened fires during the click itself.
    const auto connection = QObject::connect(window.get(), &MainMenuWindow::screenOpened,
                                             [&](QWidget *screen) { opened = screen; });
    click(button(name));
    QObject::disconnect(connection);
    if (opened && !QTest::qWaitForWindowExposed(opened))
        qWarning("the screen was not shown");
    return opened;
}

QWidget *chooseTool(Menu &menu, const char *action, const char *window)
{
    auto *tools = menu.window->findChild<QMenu *>(QStringLiteral("menu_tools"));
    // Returns null when there is no tools menu. Otherwise it triggers every action with the given
    // name, then returns the named window only if it is visible.
    if (!tools)
        return nullptr;
    for (QAction *a : tools->actions())
        if (a->objectName() == QLatin1String(action))
            a->trigger();
    return shownWindow(QString::fromLatin1(window));
}

CompareWindow *runComparison(Menu &menu, const QString &older)
{
    auto *window = qobject_cast<CompareWindow *>(chooseTool(menu, "act_compare", "frm_compare"));
    if (!window)
        return nullptr;
    window->findChild<QLineEdit *>(QStringLiteral("tx_old"))->setText(older);
    QSignalSpy done(window, &CompareWindow::done);
    click(window->findChild<QPushButton *>(QStringLiteral("cmd_run")));
    // The count is checked first because done may already have been emitted inside the click.
    // Otherwise it waits up to 10 seconds and returns null if done never arrives.
    return done.count() > 0 || done.wait(10000) ? window : nullptr;
}

QWidget *shownWindow(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

QString captionOf(const QWidget *control)
{
    // An explicit caption property wins over a label's or button's own text. A control with
    // neither gives an empty string.
    const QVariant caption = control->property(kCaptionProperty);
    if (caption.isValid())
        return caption.toString();
    if (auto *label = qobject_cast<const QLabel *>(control))
        return label->text();
    if (auto *button = qobject_cast<const QAbstractButton *>(control))
        return button->text();
    return {};
}

void click(QWidget *button)
{
    // On a null button QVERIFY2 fails the current test and returns from click before any mouse
    // event is sent.
    QVERIFY2(button, "no such button");
    QTest::mouseClick(button, Qt::LeftButton);
}

namespace {

// The PDF names a glyph by the lowest code point the font maps to it, so a character
// whose glyph a CJK radical shares comes back as the radical (長 as U+2ED1). The font
// itself says which ideograph a radical's glyph draws.
const QHash<char32_t, char32_t> &radicalIdeographs()
{
    // Built once, on first use. Glyph 0 means the font lacks the character, so it is skipped.
    // Because code points are scanned upward and only the first per glyph is kept, each glyph maps
    // to its lowest unified ideograph. An invalid font leaves the table empty, and nfkc then
    // changes nothing.
    static const QHash<char32_t, char32_t> table = [] {
        QHash<char32_t, char32_t> map;
        const QRawFont font = QRawFont::fromFont(QFont(QString::fromLatin1(kStandInFontFamily)));
        if (!font.isValid())
            return map;
        const auto glyphOf = [&](char32_t c) {
            const QList<quint32> glyphs = font.glyphIndexesForString(QString::fromUcs4(&c, 1));
            return glyphs.isEmpty() ? 0u : glyphs.front();
        };
        QHash<quint32, char32_t> ideographOfGlyph;
        for (char32_t c = 0x4E00; c <= 0x9FFF; ++c)
            if (const quint32 g = glyphOf(c); g && !ideographOfGlyph.contains(g))
                ideographOfGlyph.insert(g, c);
        for (char32_t c = 0x2E80; c <= 0x2FDF; ++c)
            if (const quint32 g = glyphOf(c); g && ideographOfGlyph.contains(g))
                map.insert(c, ideographOfGlyph.value(g));
        return map;
    }();
    return table;
}

}  // namespace

void typeText(QWidget *box, const QString &text)
{
    for (const QChar c : text) {
        // Printable ASCII goes in as key clicks, so "zz9" becomes three clicks. Any other
        // character, such as Chinese, is committed as an input-method event, which key clicks
        // cannot produce.
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F) {
            QTest::keyClick(box, c.toLatin1());
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(box, &commit);
        }
    }
}

QString nfkc(const QString &text)
{
    QList<uint> characters = text.toUcs4();
    for (uint &c : characters)
        c = radicalIdeographs().value(c, c);
    // Radicals are swapped for their ideographs before NFKC runs. Characters missing from the
    // table pass through unchanged.
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(characters.constData()), characters.size())
        .normalized(QString::NormalizationForm_KC);
}

QString pdfText(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // Waits at most 30 seconds and reads whatever output exists, so a failed or missing pdftotext
    // yields an empty string.
    process.waitForFinished(30000);
    return nfkc(QString::fromUtf8(process.readAllStandardOutput()));
}

QString pdfRawText(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

std::vector<PdfWord> pdfWords(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    process.waitForFinished(30000);
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    // Only each word's top-left corner (xMin, yMin) is kept. The word's text has the XML entities
    // that pdftotext writes replaced before it is normalised.
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    std::vector<PdfWord> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString text = m.captured(3);
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&"))
            .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""));
        words.push_back({nfkc(text), m.captured(1).toDouble(), m.captured(2).toDouble()});
    }
    return words;
}

int pdfPages(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {path});
    process.waitForFinished(30000);
    const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    const QRegularExpressionMatch match = pages.match(QString::fromUtf8(process.readAllStandardOutput()));
    // Gives 0 when pdfinfo prints no Pages line.
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

}  // namespace regdisc::guitest
