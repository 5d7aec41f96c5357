// Entries read back as they were written: the list reads a page's field texts with a reader of
// its own instead of a JSON document, so every text that can be written must come back whole,
// and a text laid out another way (by another program) must still be read.

#include "TestDatabase.h"
#include "history/ChangeLog.h"
#include "history/ChangeLogReader.h"
#include "data/DMUnt.h"

#include <QtTest>

class TestChangeLogReading : public QObject
{
    Q_OBJECT

private slots:
    void fieldTextsComeBackWhole();
    void anotherLayoutIsStillRead();
};

void TestChangeLogReading::fieldTextsComeBackWhole()
{
    TestDatabase db;
    TDataModuleSMS data;
    data.setDatabase(db.settings());
    data.reconnect();
    const QList<FieldChange> fields{
        {QStringLiteral("家庭成员情况"), QStringLiteral("父亲：张建国\n母亲：李秀英\r\n\t妹妹"), QString()},
        {QStringLiteral("现居住地址"), QStringLiteral("他说\"到了\"\\路口/左转"), QStringLiteral("[\"a\",\"b\"],]")},
        {QStringLiteral("备注"), QStringLiteral("控制符\u0001\u001f\b\f结束"), QStringLiteral("𠮷野家 ©")},
        {QString(), QString(), QString()},
    };
    ChangeEntry written{ChangeAction::PersonChanged, 7, QStringLiteral("张三"), 1, {}, fields, {}};
    ChangeEntry none{ChangeAction::BackupWritten, 0, {}, 0, QStringLiteral("备份"), {}, {}};
    data.AC_SMS.writeTransaction([&] { ChangeLog(data.AC_SMS, TestDatabase::adminNumber()).record({written, none}); });
    const QList<ChangeLogEntry> read = ChangeLogReader(data.AC_SMS).entries({}, 0, 10);
    QCOMPARE(read.size(), 2);
    QCOMPARE(read.at(1).fields, fields);
    QVERIFY(read.at(0).fields.isEmpty());
    QCOMPARE(ChangeLogReader(data.AC_SMS).entry(read.at(1).id).fields, fields);
}

void TestChangeLogReading::anotherLayoutIsStillRead()
{
    TestDatabase db;
    db.exec(QStringLiteral("insert into ChangeLog(at, action, changes) values(?, ?, ?)"),
            {QStringLiteral("2026-01-02 03:04:05"), QStringLiteral("person.change"),
             QStringLiteral("[ [\"职位\", \"专员\", \"主管\"],\n [\"职级\", \"\\u4e09级\", \"四级\"] ]")});
    TDataModuleSMS data;
    data.setDatabase(db.settings());
    data.reconnect();
    const QList<ChangeLogEntry> read = ChangeLogReader(data.AC_SMS).entries({}, 0, 10);
    QCOMPARE(read.size(), 1);
    QCOMPARE(read.first().fields,
             QList<FieldChange>({{QStringLiteral("职位"), QStringLiteral("专员"), QStringLiteral("主管")},
                                 {QStringLiteral("职级"), QStringLiteral("三级"), QStringLiteral("四级")}}));
}

QTEST_GUILESS_MAIN(TestChangeLogReading)
#include "TestChangeLogReading.moc"
