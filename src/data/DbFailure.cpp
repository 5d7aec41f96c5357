/*
 * Turns an engine's error into the sentence the user is shown. message picks a fixed sentence for
 * each DbFailure kind. For OwnRule it asks ownRuleText, which keeps the first line of the engine's
 * text, strips a severity prefix, and returns the rest only when it holds a CJK ideograph. Every
 * other case, including an OwnRule text that fails that test, falls to a general sentence with the
 * engine's text in parentheses.
 */
#include "DbFailure.h"

#include <QRegularExpression>
#include <QSqlError>

namespace {

// True as soon as one character lies in U+4E00–U+9FFF, so a mostly English text with one ideograph
// counts; empty text gives false.
bool writtenInChinese(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            return true;
    }
    return false;
}

} // namespace

namespace DbFailures {

QString ownRuleText(const QSqlError &error)
{
    // A server puts its severity before the text ("ERROR:  ", two blanks) and the context of a
    // function's raise on lines after it; a file's trigger gives the text alone.
    QString text = error.databaseText().section(QLatin1Char('\n'), 0, 0).trimmed();
    // A word of up to 16 characters, an ASCII or full-width colon, then exactly two blanks:
    // "ERROR:  x" becomes "x", while "a: b" keeps its prefix.
    static const QRegularExpression severity(QStringLiteral("^[^:：\\s]{1,16}[:：]\\s\\s"));
    text.remove(severity);
    text = text.trimmed();
    return writtenInChinese(text) ? text : QString();
}

QString message(DbFailure kind, const QSqlError &error)
{
    switch (kind) {
    case DbFailure::Locked:
        return QStringLiteral("数据库正被其他程序或其他用户锁定，等待后仍未解除，本次操作没有完成。请稍后再试。");
    case DbFailure::Full:
        return QStringLiteral("存放数据库的磁盘已满，本次操作没有完成。请腾出磁盘空间后再试。");
    case DbFailure::ReadOnly:
        return QStringLiteral(
            "数据库现在只能读取、不能写入（数据库文件是只读的，或者数据库服务器处于只读状态），本次操作没有完成。");
    case DbFailure::Gone:
        return QStringLiteral("无法读写数据库文件：它可能已被删除或移走，它所在的文件夹可能不允许写入，"
                              "或者磁盘出了故障。本次操作没有完成。");
    case DbFailure::Damaged:
        return QStringLiteral("数据库文件已损坏，本次操作没有完成。请用备份恢复数据。");
    case DbFailure::ConnectionLost:
        return QStringLiteral("无法连接数据库服务器，本次操作没有完成。请检查网络，或稍后再试。");
    case DbFailure::NoRight:
        return QStringLiteral("您没有执行这项操作的权限，本次操作没有完成。");
    case DbFailure::OwnRule:
        // An empty text here breaks out to the general sentence below.
        if (const QString own = ownRuleText(error); !own.isEmpty())
            return own;
        break;
    case DbFailure::Other:
        break;
    }
    // simplified() folds the engine's line breaks and runs of blanks into single spaces, so its
    // text stays one line inside the parentheses.
    return QStringLiteral("数据库没有执行这项操作，本次操作没有完成。（%1）").arg(error.text().simplified());
}

} // namespace DbFailures
