/*
 * Generates repeatable benchmark data: Chinese names, mobile numbers, ID numbers and dates, a
 * database file filled with departments and employees, and later a spread of careers over that
 * file. Every draw comes from the one m_random seeded in the constructor, so the same seed and the
 * same order of calls give the same data, and any added or reordered call changes everything drawn
 * after it. createDatabase and spreadCareers each open their own named connection through
 * openForFilling, do all their writes in one transaction, commit, and then remove that connection.
 * spreadCareers expects a file that createDatabase has already filled.
 */
#include "DataGenerator.h"

#include "data/AppError.h"
#include "setup/DatabaseCreator.h"
#include "data/DefaultSettings.h"
#include "data/PersonFields.h"
#include "data/ResidentIdNumber.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {

// Makes one string per QChar, so each character of the lists below becomes its own entry; this
// holds because every one of them is a single UTF-16 unit.
QStringList split(const char *utf8)
{
    QStringList items;
    for (QChar c : QString::fromUtf8(utf8))
        items.append(QString(c));
    return items;
}

const QStringList &familyNames()
{
    // Built once, on the first call; the three two-character family names are appended by hand
    // because split() would break them into single characters.
    static const QStringList names = [] {
        QStringList list = split(
            "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕丁任沈姚卢姜"
            "崔钟谭陆汪范金石廖贾夏韦付方白邹孟熊秦邱江尹薛闫段雷侯龙史陶黎贺顾毛郝龚邵万钱严覃武戴莫孔向汤");
        list << QStringLiteral("欧阳") << QStringLiteral("司马") << QStringLiteral("诸葛");
        return list;
    }();
    return names;
}

const QStringList &givenNameCharacters()
{
    // Because split() works per character, words such as 子轩 become two separate entries, so a
    // two-character given name is two independent picks.
    static const QStringList characters
        = split("伟芳娜秀英敏静丽强磊军洋勇艳杰娟涛明超秀兰霞平刚桂英华玉萍红娥玲芬燕彬斌宇浩凯鹏辉建国建华志强志明"
                "晓梅雪琳欣怡子轩梓涵一诺浩然宇轩思远嘉怡佳琪雨涵俊杰文博天佑晨曦慧敏海燕春梅秋菊冬梅亮东南北");
    return characters;
}

const QStringList &provinces()
{
    static const QStringList list = {QStringLiteral("北京"),     QStringLiteral("上海"),     QStringLiteral("江苏南京"),
                                     QStringLiteral("浙江杭州"), QStringLiteral("广东广州"), QStringLiteral("四川成都"),
                                     QStringLiteral("湖北武汉"), QStringLiteral("山东济南"), QStringLiteral("河南郑州"),
                                     QStringLiteral("陕西西安")};
    return list;
}

const QStringList &streets()
{
    static const QStringList list = {QStringLiteral("人民路"), QStringLiteral("解放路"), QStringLiteral("中山路"),
                                     QStringLiteral("建设路"), QStringLiteral("和平路"), QStringLiteral("新华路")};
    return list;
}

const QStringList &departmentNames()
{
    static const QStringList list
        = {QStringLiteral("研发部"), QStringLiteral("市场部"), QStringLiteral("财务部"), QStringLiteral("人事部"),
           QStringLiteral("生产部"), QStringLiteral("质检部"), QStringLiteral("销售部"), QStringLiteral("客服部"),
           QStringLiteral("采购部"), QStringLiteral("行政部")};
    return list;
}

// Callers pass the result of prepare() or exec(); a false result becomes a DbError carrying the
// driver's message, which aborts the fill before commit.
void check(QSqlQuery &query, bool ok)
{
    if (!ok)
        throw DbError(query.lastError().text());
}

// A connection of the generator's own with a transaction open. A million employees fill indexes
// far larger than SQLite's default cache of 2 MB; with them in memory the generation takes a
// fraction of the time (this connection only).
QSqlDatabase openForFilling(const QString &path, const QString &connectionName)
{
    // A named connection leaves the application's default connection alone; whoever calls this
    // must call removeDatabase with the same name once every handle has gone.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(path);
    if (!db.open())
        throw DbError(db.lastError().text());
    QSqlQuery query(db);
    // A negative cache_size is measured in KiB, so this asks SQLite for 524288 KiB, or 512 MiB, of
    // page cache.
    check(query, query.exec(QStringLiteral("PRAGMA cache_size = -524288")));
    // The transaction begins here; each caller commits it at the end of its own work.
    db.transaction();
    return db;
}

} // namespace

// Seeding the generator fixes the whole sequence of draws, and through it every value produced
// below.
DataGenerator::DataGenerator(quint32 seed) : m_random(seed) { }

QString DataGenerator::personName()
{
    QString name = pick(familyNames());
    // 35 draws out of 100 give a one-character given name and the rest give two; for example, a
    // draw of 20 gives a name such as 王伟.
    const int givenLength = m_random.bounded(100) < 35 ? 1 : 2;
    for (int i = 0; i < givenLength; ++i)
        name += pick(givenNameCharacters());
    return name;
}

QString DataGenerator::mobileNumber()
{
    static const QStringList prefixes
        = {QStringLiteral("130"), QStringLiteral("131"), QStringLiteral("132"), QStringLiteral("133"),
           QStringLiteral("135"), QStringLiteral("136"), QStringLiteral("137"), QStringLiteral("138"),
           QStringLiteral("139"), QStringLiteral("150"), QStringLiteral("151"), QStringLiteral("152"),
           QStringLiteral("158"), QStringLiteral("159"), QStringLiteral("186"), QStringLiteral("187"),
           QStringLiteral("188"), QStringLiteral("189")};
    // The 8-digit tail is zero-padded, so a draw of 42 becomes "00000042" and the number is always
    // 11 digits long.
    return pick(prefixes) + QStringLiteral("%1").arg(m_random.bounded(100000000), 8, 10, QLatin1Char('0'));
}

QString DataGenerator::idNumber()
{
    // The first 17 characters are region 110101, the birth date without dashes and a 3-digit
    // sequence; for 1985-07-14 and a draw of 7 this gives "11010119850714007", and the check
    // character makes 18.
    const QString first17 = QStringLiteral("110101%1%2")
                                .arg(dateBetween(1960, 1999).remove(QLatin1Char('-')))
                                .arg(m_random.bounded(1000), 3, 10, QLatin1Char('0'));
    return first17 + ResidentIdNumber::checkCharacter(first17);
}

QString DataGenerator::dateBetween(int firstYear, int lastYear)
{
    const QDate first(firstYear, 1, 1);
    // span counts the days from Jan 1 of the first year to Dec 31 of the last; the +1 lets the
    // last day be drawn, so 2000 to 2000 gives a span of 365 and 366 possible days.
    const qint64 span = first.daysTo(QDate(lastYear, 12, 31));
    return first.addDays(qint64(m_random.bounded(quint32(span + 1)))).toString(QStringLiteral("yyyy-MM-dd"));
}

// The name is drawn once, before the loop, so that the long-text fields can repeat it.
QVector<QVariant> DataGenerator::person(int deptId)
{
    using PersonFields::Kind;
    const QString name = personName();
    QVector<QVariant> values;
    // Values are appended in PersonFields::all() order, which is the same order createDatabase
    // uses to build the insert's column list.
    for (const PersonFields::Field &field : PersonFields::all()) {
        const QString &column = field.column;
        // Named columns are checked first and only then the field kind, so 出生日期 falls to the Date
        // branch with 1960–2000 while every other date gets 2000–2020. A long text is left empty
        // one time in four. A field with no rule gets a null QString, which binds as NULL.
        if (column == PersonFields::departmentColumn())
            values.append(deptId);
        else if (column == QStringLiteral("姓名"))
            values.append(name);
        else if (column == QStringLiteral("性别"))
            values.append(m_random.bounded(2) ? QStringLiteral("男") : QStringLiteral("女"));
        else if (column == QStringLiteral("联系方式"))
            values.append(mobileNumber());
        else if (column == QStringLiteral("籍贯") || column == QStringLiteral("户口所在地"))
            values.append(pick(provinces()));
        else if (column == QStringLiteral("现居住地址"))
            values.append(pick(provinces()) + pick(streets()) + QString::number(m_random.bounded(1, 300))
                          + QStringLiteral("号"));
        else if (column == QStringLiteral("身份证号码"))
            values.append(idNumber());
        else if (field.kind == Kind::Date)
            values.append(column == QStringLiteral("出生日期") ? dateBetween(1960, 2000) : dateBetween(2000, 2020));
        else if (!field.choices.isEmpty())
            values.append(pick(field.choices));
        else if (field.kind == Kind::LongText)
            values.append(m_random.bounded(4) == 0 ? QString()
                                                   : name + QStringLiteral("的") + field.column
                                  + QStringLiteral("：\n2005年至今在本公司工作。"));
        else if (!field.defaultValue.isEmpty())
            values.append(field.defaultValue);
        else
            values.append(QVariant(QMetaType(QMetaType::QString)));
    }
    return values;
}

QVector<int> DataGenerator::createDatabase(const QString &path, const Shape &shape)
{
    DatabaseSetup setup;
    setup.rootDepartmentName = QStringLiteral("总公司");
    setup.adminNumber = shape.userNumber;
    setup.adminName = QStringLiteral("管理员");
    setup.adminPassword = shape.userPassword;
    setup.newUserPassword = DefaultSettings::newUserPassword();
    // The file and its schema are created from setup before the filling connection below opens it.
    DatabaseCreator::createFile(path, setup);

    const QString connectionName = QStringLiteral("bench-generator");
    QVector<int> departments;
    {
        QSqlDatabase db = openForFilling(path, connectionName);
        QSqlQuery query(db);
        check(query, query.prepare(QStringLiteral("insert into Department(pid, name) values(?, ?)")));
        for (int i = 0; i < shape.departments; ++i) {
            // A third of the departments sit below an earlier one.
            const int parent = departments.isEmpty() || m_random.bounded(3) != 0 ? 1 : pick(departments);
            query.addBindValue(parent);
            query.addBindValue(pick(departmentNames()) + QString::number(i + 1));
            check(query, query.exec());
            // The generated ids are kept so that employees and the admin's grants can refer to
            // them.
            departments.append(query.lastInsertId().toInt());
        }
        check(query, query.prepare(QStringLiteral("insert into UserDept(userNum, deptID) values(?, ?)")));
        // Each department is granted to the admin user given in shape.userNumber.
        for (int id : departments) {
            query.addBindValue(shape.userNumber);
            query.addBindValue(id);
            check(query, query.exec());
        }

        QStringList columns;
        QStringList marks;
        for (const PersonFields::Field &field : PersonFields::all()) {
            // Each column name is quoted as an SQL identifier because the Person columns have
            // Chinese names.
            columns.append(QLatin1Char('"') + field.column + QLatin1Char('"'));
            marks.append(QStringLiteral("?"));
        }
        // There is one placeholder per field, which matches the count and order of the values from
        // person().
        check(query,
              query.prepare(QStringLiteral("insert into Person(%1) values(%2)")
                                .arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))));
        for (int i = 0; i < shape.employees; ++i) {
            // With shape.departments = 0, every employee falls back to department 1.
            const int dept = departments.isEmpty() ? 1 : pick(departments);
            // addBindValue binds by position; the bindings accumulate until exec() runs the
            // statement.
            for (const QVariant &value : person(dept))
                query.addBindValue(value);
            check(query, query.exec());
        }
        // One employee in five has left, mixed in among the staff, as in an archive kept for years;
        // everyone has the employment period the program would have made.
        check(query, query.exec(QStringLiteral("update Person set 入职日期 = '2015-03-01'")));
        // id % 5 = 0 matches ids 5, 10, 15 and so on, so one employee in five has a leave date.
        check(query, query.exec(QStringLiteral("update Person set 离职日期 = '2025-12-31' where id % 5 = 0")));
        // This adds one period per person. Its leaveTypeId is 1 when a leave date is set and NULL
        // otherwise.
        check(query,
              query.exec(QStringLiteral("insert into EmploymentPeriod(personId, hireDate, leaveDate, "
                                        "leaveTypeId) select id, 入职日期, 离职日期, case when 离职日期 is "
                                        "null then null else 1 end from Person order by id")));
        // If the commit fails, DbError is thrown and the connection is left to close as the block
        // unwinds.
        if (!db.commit())
            throw DbError(db.lastError().text());
    }
    // This runs outside the block so that db and query are destroyed before their connection is
    // removed.
    QSqlDatabase::removeDatabase(connectionName);
    return departments;
}

void DataGenerator::spreadCareers(const QString &path)
{
    // Repeats in positions weight the picks: 工程师 fills 4 of the 40 entries, so it goes to one
    // employee in ten of those given a position.
    auto words = [](const char *utf8) { return QString::fromUtf8(utf8).split(QLatin1Char(' ')); };
    static const QStringList positions
        = words("工程师 工程师 工程师 工程师 技术员 技术员 技术员 操作工 操作工 操作工 操作工 "
                "销售代表 销售代表 会计 出纳 文员 文员 主管 经理 副经理 质检员 采购员 "
                "仓管员 司机 保安 厨师 客服专员 人事专员 培训师 设计师 测试工程师 "
                "产品经理 项目经理 总监 实习生 电工 焊工 钳工 维修工 档案员");
    static const QStringList ethnicities = words("回族 满族 壮族 蒙古族 苗族 土家族 维吾尔族 朝鲜族");
    const QString connectionName = QStringLiteral("bench-careers");
    {
        QSqlDatabase db = openForFilling(path, connectionName);
        QSqlQuery query(db);
        QList<int> ids;
        // All ids are read first, so that the updates below do not run while this result set is
        // still being walked.
        check(query, query.exec(QStringLiteral("select id from Person order by id")));
        while (query.next())
            ids.append(query.value(0).toInt());
        // Every existing period is dropped and rebuilt below to match the new hire and leave
        // dates.
        check(query, query.exec(QStringLiteral("delete from EmploymentPeriod")));
        QSqlQuery person(db);
        check(person,
              person.prepare(
                  QStringLiteral("update Person set 职位 = ?, 民族 = ?, 入职日期 = ?, 离职日期 = ? where id = ?")));
        QSqlQuery period(db);
        check(period,
              period.prepare(QStringLiteral(
                  "insert into EmploymentPeriod(personId, hireDate, leaveDate, leaveTypeId) values(?, ?, ?, ?)")));
        const QDate lastDay(2026, 12, 31);
        for (int id : ids) {
            // One roll drives several fields. Rolls 0–2 leave the position empty; below 88 the
            // ethnicity is 汉族, 88–96 picks a minority and 97–99 leaves it empty; 50 alone leaves
            // the hire date empty. A roll of 90, for example, gives a position and a minority.
            const int roll = int(m_random.bounded(100));
            const QVariant position = roll < 3 ? QVariant() : QVariant(pick(positions));
            const QVariant ethnicity = roll >= 97 ? QVariant()
                : roll < 88                       ? QVariant(QStringLiteral("汉族"))
                                                  : QVariant(pick(ethnicities));
            QVariant hired = roll == 50 ? QVariant() : QVariant(dateBetween(1996, 2026));
            QVariant left;
            // One hired employee in six gets a leave date, drawn from the hire date to 2026-12-31
            // inclusive.
            if (hired.isValid() && m_random.bounded(6) == 0) {
                const QDate from = QDate::fromString(hired.toString(), Qt::ISODate);
                left = from.addDays(qint64(m_random.bounded(quint32(from.daysTo(lastDay) + 1)))).toString(Qt::ISODate);
            }
            // One in forty left once and came back: two periods, the first long closed.
            if (hired.isValid() && !left.isValid() && m_random.bounded(40) == 0) {
                // Only employees who are still on staff can be rehired. A hire date of 2010-04-01
                // gives an earlier closed period from 2004-04-01 to 2007-04-01.
                const QDate rehired = QDate::fromString(hired.toString(), Qt::ISODate);
                period.addBindValue(id);
                period.addBindValue(rehired.addYears(-6).toString(Qt::ISODate));
                period.addBindValue(rehired.addYears(-3).toString(Qt::ISODate));
                period.addBindValue(1);
                check(period, period.exec());
            }
            // The binding order must match the placeholders: position, ethnicity, hire date, leave
            // date, and then the id in the where clause.
            for (const QVariant &value : {position, ethnicity, hired, left, QVariant(id)})
                person.addBindValue(value);
            check(person, person.exec());
            period.addBindValue(id);
            period.addBindValue(hired);
            period.addBindValue(left);
            // This period is open unless there is a leave date, and only a closed period gets
            // leave type 1.
            period.addBindValue(left.isValid() ? QVariant(1) : QVariant());
            check(period, period.exec());
        }
        if (!db.commit())
            throw DbError(db.lastError().text());
    }
    // The connection is removed once its handles inside the block have been destroyed.
    QSqlDatabase::removeDatabase(connectionName);
}
