/*
 * Builds the Chinese texts that the tool windows show for failures. outputObstacle() checks the
 * target's folder and file before anything is written. outputFailure() runs after a failed write:
 * it reuses those checks, then looks for a nearly full disk, then keeps a Chinese error as it is
 * or replaces a foreign one with a general sentence. toolError() and unexpectedFailure() apply the
 * same idea to other failures, and reportUnexpected() shows the latter in a message box.
 */
#include "views/tool_messages.h"

#include "platform/codepage.h"
#include "tools/batch.h"
#include "views/qt_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QStringDecoder>
#include <QStringList>

namespace regdisc {

namespace {

// Less room than this left on the disk after a failed write: the disk is full.
constexpr std::int64_t kNearlyFull = 16 << 20;

// The path is made absolute and uses the platform's separators, so the clerk sees a full path in
// the usual form.
QString shown(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

}  // namespace

// A single code point from U+3000 up to, but not including, U+FFF0 is enough. For example, "abc中"
// counts and "abc" does not.
bool isChinese(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x3000 && c.unicode() < 0xFFF0)
            return true;
    return false;
}

std::int64_t freeSpaceOf(const QString &folder)
{
    const QStorageInfo storage(folder);
    // An invalid storage gives -1, which outputFailure() treats as unknown.
    return storage.isValid() ? storage.bytesAvailable() : -1;
}

QString outputObstacle(const QString &file)
{
    const QFileInfo target(file);
    const QFileInfo folder(target.absolutePath());
    // The folder is checked first because the remaining checks mean nothing without it.
    if (!folder.exists())
        return QStringLiteral("資料夾不存在：") + shown(folder.absoluteFilePath());
    if (!folder.isDir())
        return QStringLiteral("「") + shown(folder.absoluteFilePath()) + QStringLiteral("」不是資料夾。");
    if (target.isDir())
        return QStringLiteral("「") + shown(file) + QStringLiteral("」是資料夾，不是檔案。");
    if (!folder.isWritable())
        return QStringLiteral("沒有權限在資料夾 ") + shown(folder.absoluteFilePath()) +
               QStringLiteral(" 建立檔案。");
    if (target.exists() && !target.isWritable())
        return QStringLiteral("沒有權限覆寫檔案：") + shown(file);
    return {};
}

QString outputFailure(const QString &file, const QString &error, const FreeSpace &freeSpace)
{
    const QString obstacle = outputObstacle(file);
    if (!obstacle.isEmpty())
        return QStringLiteral("無法寫入 ") + shown(file) + QStringLiteral("：") + obstacle;
    const QString folder = QFileInfo(file).absolutePath();
    // Without a free-space function, or with an unknown result (-1), the disk-full sentence is
    // skipped.
    const std::int64_t free = freeSpace ? freeSpace(folder) : -1;
    // Below 16 << 20 bytes counts as full. Example: 5,242,880 bytes free is shown as 5,120 KB.
    if (free >= 0 && free < kNearlyFull)
        return QStringLiteral("磁碟空間不足，無法寫完 ") + shown(file) + QStringLiteral("（") +
               QDir::toNativeSeparators(folder) + QStringLiteral(" 所在的磁碟只剩 ") +
               groupedNumber(free / 1024) + QStringLiteral(" KB）。");
    if (isChinese(error))
        return error;
    return QStringLiteral("無法寫入 ") + shown(file) + QStringLiteral("：寫入時發生錯誤，檔案沒有寫完。");
}

QString toolError(const QString &error, const QString &what)
{
    if (isChinese(error))
        return error;
    return what + QStringLiteral("時發生錯誤，工作沒有完成。");
}

QString unexpectedFailure(const QString &reason)
{
    QString text = QStringLiteral("發生未預期的錯誤，這個動作沒有做完，畫面維持原狀。");
    const QString said = reason.trimmed();
    if (!said.isEmpty())
        text += QStringLiteral("\n（") + said + QStringLiteral("）");
    return text;
}

void reportUnexpected(MessageSink &messages, const std::exception &error)
{
    // The message itself must not fail the window a second time.
    try {
        messages.show({MessageKind::Plain, tx(unexpectedFailure(QString::fromUtf8(error.what())))});
    } catch (const std::exception &) {
    }
}

}  // namespace regdisc
