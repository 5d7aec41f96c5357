/*
 * Checks the first-start window's answers and builds the first SQLite database file from them.
 * check reports the first missing or mismatched answer, in the order of the fields. createDatabase
 * runs check again, trims the answers into a DatabaseSetup, refuses a network path and makes any
 * missing folders before handing the work to DatabaseCreator::createFile. The folders it makes are
 * recorded beforehand, so each failure it handles removes them again, innermost first.
 */
#include "FirstStart.h"

#include "DatabaseCreator.h"
#include "data/AppError.h"
#include "data/DatabaseDisk.h"
#include "data/DatabaseLocation.h"
#include "data/DatabaseSettings.h"
#include "data/DefaultSettings.h"
#include "data/TextHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace FirstStart {

namespace {

// The folders from the path's nearest existing ancestor down to the path itself, outermost first.
QStringList missingFolders(const QString &folder)
{
    // Example: for /a/b/c where only /a exists, the loop collects /a/b/c and then /a/b, and
    // returns [/a/b, /a/b/c].
    QStringList missing;
    QString current = QDir::cleanPath(folder);
    while (!QFileInfo::exists(current)) {
        missing.prepend(current);
        const QString parent = QFileInfo(current).path();
        // A root that does not exist is its own parent; without this break the loop would never
        // end.
        if (parent == current)
            break;
        current = parent;
    }
    return missing;
}

void removeFolders(const QStringList &outermostFirst)
{
    // Walks the list in reverse because rmdir only removes an empty folder, so inner folders must
    // go first. A folder that has since gained other content stays.
    for (auto folder = outermostFirst.crbegin(); folder != outermostFirst.crend(); ++folder)
        QDir().rmdir(*folder);
}

} // namespace

std::optional<Correction> check(const FirstStartAnswers &answers)
{
    if (Text::trimmed(answers.rootDepartmentName).isEmpty())
        return Correction{Field::RootDepartmentName, QStringLiteral("请输入根部门名称")};
    if (Text::trimmed(answers.adminNumber).isEmpty())
        return Correction{Field::AdminNumber, QStringLiteral("请输入管理员编号")};
    if (Text::trimmed(answers.password).isEmpty())
        return Correction{Field::Password, QStringLiteral("请输入管理员密码")};
    // The passwords are compared after trimming, so "abc " and "abc" count as equal.
    if (Text::trimmed(answers.password) != Text::trimmed(answers.passwordAgain))
        return Correction{Field::Password, QStringLiteral("两次输入的密码不一致，请重新输入")};
    return std::nullopt;
}

bool isNeeded(const DatabaseSettings &settings)
{
    return settings.engine == DatabaseSettings::Engine::Sqlite && !QFileInfo::exists(settings.path);
}

void createDatabase(const QString &path, const FirstStartAnswers &answers)
{
    if (const std::optional<Correction> correction = check(answers))
        throw Refusal(correction->message);

    DatabaseSetup setup;
    // adminName is left empty, which checkAnswers allows.
    setup.rootDepartmentName = Text::trimmed(answers.rootDepartmentName);
    setup.adminNumber = Text::trimmed(answers.adminNumber);
    setup.adminPassword = Text::trimmed(answers.password);
    setup.newUserPassword = DefaultSettings::newUserPassword();

    // Judged before any folder is made: the folders would be made on the share too.
    DatabaseDisk::requireLocalDisk(path, DatabaseDisk::Use::Create);
    const QString folder = QFileInfo(path).absolutePath();
    // This must be computed before mkpath, because once the folders exist the list would be empty.
    const QStringList made = missingFolders(folder);
    if (!QDir().mkpath(folder)) {
        removeFolders(made);
        throw AppError(
            QStringLiteral("无法建立数据文件夹“%1”，数据库没有建立。请检查该位置是否允许写入。").arg(folder));
    }
    // A folder that already existed may still refuse writes; only the folders made here are
    // removed.
    if (!DatabaseLocation::isWritableFolder(folder)) {
        removeFolders(made);
        throw AppError(QStringLiteral("数据文件夹“%1”不允许写入，数据库没有建立。").arg(folder));
    }
    try {
        DatabaseCreator::createFile(path, setup);
    } catch (const AppError &error) {
        removeFolders(made);
        throw AppError(
            QStringLiteral("建立数据库“%1”时发生错误，数据库没有建立。\n原因：%2").arg(path, error.message()));
    }
}

} // namespace FirstStart
