#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// The columns of Person besides id, in the order the editor writes them, and where each one
// appears. Every page that shows, edits, imports or prints an employee reads this table.
namespace PersonFields {

enum class Kind
{
    Integer,
    Text,
    LongText,
    Date
};
enum class Group
{
    Basic,
    Work,
    Career
};

struct Field
{
    QString column; // the column's name in Person
    Kind kind;
    Group group; // the editor's and detail window's group box
    QString label; // the caption beside it on the editor and the detail window
    QString defaultValue; // value after a reset; for BMID it is not reset
    QStringList choices; // the drop-down's items, when it has any
};

const QVector<Field> &all();
// nullptr when Person has no such column
const Field *find(const QString &column);
// Where the column stands in all(); -1 when Person has no such column.
int indexOf(const QString &column);

// The 22 business columns, in field order: the columns of a workbook and of the record sheet.
QStringList businessColumns();

// The value a text takes in the field's column: a date as yyyy-mm-dd, an integer as a number,
// anything else as it stands; empty dates and integers are NULL. Raises InvalidValueError for a
// text that is no date or no number.
QVariant storedValue(const Field &field, const QString &text);

// The group box titles, in page order.
QString groupTitle(Group group);

QString idColumn();
QString departmentColumn(); // BMID
QString nameColumn(); // 姓名, required
QString mobileColumn(); // 联系方式, the validated mobile number
QString idNumberColumn(); // 身份证号码
QString birthDateColumn(); // 出生日期
QString sexColumn(); // 性别

// Two columns of Person that are not fields of the table above: the current employment period's
// hire date (入职日期, which the editor and the import also write) and leaving date (离职日期,
// NULL while the employee is at work). The periods themselves are kept by EmploymentStore.
QString hireDateColumn();
QString leavingDateColumn();
// The hire date as the editor and the import read it: an optional date.
const Field &hireDateField();

} // namespace PersonFields
