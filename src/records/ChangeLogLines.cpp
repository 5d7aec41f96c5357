/*
 * Turns change-log entries into the lines that lists and exported files show, and writes a
 * filtered history to a file. A ChangeLogLines object holds every department's name by id, read
 * once by departmentNames. linesOf splits an entry into one line per changed field and shows
 * department ids as names, while textsOf orders a line's texts to match captions(). write feeds
 * those lines to TableWriter one row at a time, fetching entries a page at a time as the writer
 * asks for rows.
 */
#include "ChangeLogLines.h"

#include "data/Database.h"
#include "data/DbRows.h"
#include "data/PersonFields.h"
#include "history/ChangeLogReader.h"

namespace {

// Entries read per statement while exporting.
constexpr int kExportPage = 1000;

// Shown as the field caption in place of the raw department column name.
QString departmentCaption()
{
    return QStringLiteral("部门");
}

} // namespace

ChangeLogLines::ChangeLogLines(QHash<int, QString> departmentNames) : m_departmentNames(std::move(departmentNames)) { }

// One query over all departments, so resolving each line afterwards needs no further reads.
QHash<int, QString> ChangeLogLines::departmentNames(Database &database)
{
    const DbRows rows = database.queryAll(QStringLiteral("select id, name from Department"));
    QHash<int, QString> names;
    names.reserve(rows.size());
    for (int row = 0; row < rows.size(); ++row)
        names.insert(rows.integer(row, QStringLiteral("id")), rows.text(row, QStringLiteral("name")));
    return names;
}

const QStringList &ChangeLogLines::captions()
{
    static const QStringList texts{QStringLiteral("时间"), QStringLiteral("用户"), QStringLiteral("操作"),
                                   QStringLiteral("对象"), QStringLiteral("字段"), QStringLiteral("原值"),
                                   QStringLiteral("新值")};
    return texts;
}

// A value outside the listed cases gives an empty caption.
QString ChangeLogLines::actionCaption(ChangeAction action)
{
    switch (action) {
    case ChangeAction::PersonAdded:
        return QStringLiteral("新增员工");
    case ChangeAction::PersonChanged:
        return QStringLiteral("修改员工");
    case ChangeAction::PersonDeleted:
        return QStringLiteral("删除员工");
    case ChangeAction::PersonLeft:
        return QStringLiteral("办理离职");
    case ChangeAction::PersonRehired:
        return QStringLiteral("复职");
    case ChangeAction::PersonsImported:
        return QStringLiteral("导入员工");
    case ChangeAction::ImportUndone:
        return QStringLiteral("撤销导入");
    case ChangeAction::PersonRestored:
        return QStringLiteral("恢复员工");
    case ChangeAction::DepartmentAdded:
        return QStringLiteral("新增部门");
    case ChangeAction::DepartmentRenamed:
        return QStringLiteral("部门改名");
    case ChangeAction::DepartmentDeleted:
        return QStringLiteral("删除部门");
    case ChangeAction::UserAdded:
        return QStringLiteral("新增用户");
    case ChangeAction::UserDeleted:
        return QStringLiteral("删除用户");
    case ChangeAction::UserKindChanged:
        return QStringLiteral("更改用户类型");
    case ChangeAction::UserRightsChanged:
        return QStringLiteral("更改部门权限");
    case ChangeAction::PasswordChanged:
        return QStringLiteral("修改密码");
    case ChangeAction::PasswordReset:
        return QStringLiteral("重置密码");
    case ChangeAction::LoginThrottled:
        return QStringLiteral("登录受限");
    case ChangeAction::BackupWritten:
        return QStringLiteral("备份数据库");
    case ChangeAction::DatabaseRestored:
        return QStringLiteral("恢复数据库");
    }
    return {};
}

// One column per caption, in captions() order, each with the same false setting.
QList<TableColumn> ChangeLogLines::columns()
{
    QList<TableColumn> list;
    for (const QString &caption : captions())
        list.append({caption, false});
    return list;
}

// An id that does not parse as a number also gets the deleted-department text, showing the text as
// given.
QString ChangeLogLines::departmentText(const QString &idText) const
{
    if (idText.isEmpty())
        return {};
    bool ok = false;
    const int id = idText.toInt(&ok);
    const auto found = ok ? m_departmentNames.constFind(id) : m_departmentNames.cend();
    // A department deleted since is known only by its number.
    return found != m_departmentNames.cend() ? *found : QStringLiteral("已删除的部门（编号%1）").arg(idText);
}

// Every line repeats the entry's time, user, action caption and object. An entry with no field
// changes gives exactly one line, with its summary in the new-value column. Otherwise there is one
// line per field change, in the entry's order.
QList<ChangeLogLine> ChangeLogLines::linesOf(const ChangeLogEntry &entry) const
{
    ChangeLogLine first;
    first.entryId = entry.id;
    first.action = entry.action;
    first.at = entry.at;
    first.user = entry.userNum;
    first.actionCaption = actionCaption(entry.action);
    first.object = entry.objectName;
    QList<ChangeLogLine> lines;
    if (entry.fields.isEmpty()) {
        first.newText = entry.summary;
        lines.append(first);
        return lines;
    }
    const bool aboutPerson = ChangeActions::concernsPerson(entry.action);
    for (const FieldChange &change : entry.fields) {
        ChangeLogLine line = first;
        // Only for actions on a person: the department column holds ids, which are shown as names
        // under the department caption.
        if (aboutPerson && change.field == PersonFields::departmentColumn()) {
            line.field = departmentCaption();
            line.oldText = departmentText(change.oldText);
            line.newText = departmentText(change.newText);
        } else {
            line.field = change.field;
            line.oldText = change.oldText;
            line.newText = change.newText;
        }
        lines.append(line);
    }
    return lines;
}

QStringList ChangeLogLines::textsOf(const ChangeLogLine &line)
{
    // In the same order as captions(), so each text lands in its column.
    return {line.at, line.user, line.actionCaption, line.object, line.field, line.oldText, line.newText};
}

std::optional<qint64> ChangeLogLines::write(Database &database, const ChangeLogFilter &filter, const QString &path,
                                            const TableWriteProgress &progress,
                                            const std::function<bool()> &stopRequested)
{
    // Thrown past the writer, which drops what it wrote on the way out.
    struct Stopped
    {
    };
    const ChangeLogLines lines(departmentNames(database));
    ChangeLogReader log(database);
    QList<ChangeLogLine> ready;
    qsizetype readyAt = 0;
    qint64 beforeId = 0;
    bool exhausted = false;
    qint64 written = 0;
    // The writer calls this once per row. Checking for a stop first means a stop takes effect
    // between rows.
    const NextTableRow next = [&](TableRow &row) {
        if (stopRequested && stopRequested())
            throw Stopped();
        // A loop rather than an if, so that a page whose entries gave no lines is followed by the
        // next one.
        while (readyAt >= ready.size()) {
            if (exhausted)
                return false;
            const QList<ChangeLogEntry> page = log.entries(filter, beforeId, kExportPage);
            // A short page ends the reading. With 2500 entries, the pages hold 1000, 1000 and 500,
            // and no fourth query is made. With exactly 2000, a third query returns nothing and
            // ends it.
            exhausted = page.size() < kExportPage;
            ready.clear();
            readyAt = 0;
            for (const ChangeLogEntry &entry : page)
                ready.append(lines.linesOf(entry));
            // The last entry's id is passed as beforeId to the next query, so each page continues
            // from where the previous one ended.
            if (!page.isEmpty())
                beforeId = page.last().id;
        }
        row.clear();
        for (const QString &text : textsOf(ready.at(readyAt++)))
            row.append(text.isEmpty() ? TableCell(std::monostate()) : TableCell(text));
        ++written;
        return true;
    };
    try {
        TableWriter::writeFile(path, QStringLiteral("操作日志"), columns(), next, progress);
    } catch (const Stopped &) {
        return std::nullopt;
    }
    return written;
}
