#pragma once

// Drives the import page as a clerk does, for the tests of the import page and of rosters.

#include "PageHelpers.h"

#include "gui/ui/FileDialog.h"
#include "data/DMUnt.h"
#include "data/PersonFields.h"
#include "gui/import/ColumnMapDialog.h"
#include "gui/import/ImportCheckDialog.h"
#include "gui/import/ImportPage.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

inline QString col(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// A stored value as the tests compare it, NULL apart from the empty text.
inline QString shown(const QVariant &value)
{
    return value.isNull() ? QStringLiteral("NULL") : QLatin1Char('\'') + value.toString() + QLatin1Char('\'');
}

// Drives the import page the way a user does.
class ImportDriver
{
public:
    // The check's dialog is answered by its own buttons: "取消" unless a test says otherwise; the
    // columns' dialog by "确定" unless a test says otherwise.
    explicit ImportDriver(AppFixture &f) : m_f(f)
    {
        page()->setColumnMapRunner([this](TColumnMapFrm &dialog) {
            m_columnMaps.append(linesOf(dialog.findChild<QTreeWidget *>(QStringLiteral("TLVColumnMap"))));
            if (onColumnMap)
                onColumnMap(dialog);
            auto *button = dialog.findChild<QPushButton *>(m_columnMapAnswer);
            if (button)
                QTest::mouseClick(button, Qt::LeftButton);
            return dialog.result();
        });
        page()->setCheckRunner([this](TImportCheckFrm &dialog) {
            m_checks.append(linesOf(dialog.findChild<QTreeWidget *>(QStringLiteral("TLVImportCheck"))));
            if (onCheck)
                onCheck(dialog);
            auto *button = dialog.findChild<QPushButton *>(m_answer);
            if (button)
                QTest::mouseClick(button, Qt::LeftButton);
            return dialog.result();
        });
    }

    // The button the next dialogs of the columns are answered with: "TBColumnMapOk" or "TBColumnMapCancel".
    void answerColumnMapsWith(const QString &button) { m_columnMapAnswer = button; }
    // Each dialog of the columns shown so far, as its lines ("列|表中的列名|示例|导入为").
    const QList<QStringList> &columnMapsShown() const { return m_columnMaps; }
    // Runs while a dialog of the columns is shown, before it is answered.
    std::function<void(TColumnMapFrm &)> onColumnMap;

    // The button the next check dialogs are answered with: "TBSkipRows", "TBImportAll" or "TBCancelCheck".
    void answerChecksWith(const QString &button) { m_answer = button; }
    // Each dialog shown so far, as its list's rows ("行|列|问题|已有员工").
    const QList<QStringList> &checksShown() const { return m_checks; }
    // Runs while a dialog is shown, before it is answered.
    std::function<void(TImportCheckFrm &)> onCheck;

    TestDatabase &db() { return m_f.database(); }
    TDataModuleSMS &data() { return m_f.app().dataModule(); }
    ImportPage *page() const { return m_f.mainFrm().importPage(); }
    template <typename T>
    T *control(const char *name) const
    {
        return page()->findChild<T *>(QString::fromLatin1(name));
    }
    QLineEdit *edit(const char *name) const { return control<QLineEdit>(name); }
    QTreeView *picker() const { return control<QTreeView>("TTVImport"); }
    QTableView *grid() const { return control<QTableView>("suiDBGrid4"); }
    QGroupBox *box(const QString &title) const
    {
        for (QGroupBox *candidate : page()->findChildren<QGroupBox *>()) {
            if (candidate->title() == title)
                return candidate;
        }
        return nullptr;
    }

    void open() { PageHelpers::clickButton(m_f, "TeBtn_IMMy"); }
    void chooseWorkbook(const QString &path)
    {
        FileDialog::setNextFileName(path);
        PageHelpers::clickButton(m_f, "TeSpeedButton4");
    }
    void chooseDepartment(const QString &name)
    {
        PageHelpers::clickButton(m_f, "TSBTree");
        PageHelpers::doubleClickItem(picker(), PageHelpers::nodeNamed(picker(), name));
    }
    void import() { PageHelpers::clickButton(m_f, "tbImport"); }
    void undo() { PageHelpers::clickButton(m_f, "TBCancelImport"); }
    void importFile(const QString &path, const QString &department)
    {
        chooseWorkbook(path);
        chooseDepartment(department);
        import();
    }

    QString status() { return PageHelpers::messagePanel(m_f); }

    QStringList gridColumns() const
    {
        QStringList names;
        for (int c = 0; c < grid()->model()->columnCount(); ++c) {
            if (!grid()->isColumnHidden(c))
                names.append(grid()->model()->headerData(c, Qt::Horizontal).toString());
        }
        return names;
    }
    QList<int> gridWidths() const
    {
        QList<int> widths;
        for (int c = 0; c < grid()->model()->columnCount(); ++c) {
            if (!grid()->isColumnHidden(c))
                widths.append(grid()->columnWidth(c));
        }
        return widths;
    }
    QStringList gridColumn(const QString &name) const
    {
        const QAbstractItemModel *model = grid()->model();
        QStringList texts;
        for (int c = 0; c < model->columnCount(); ++c) {
            if (model->headerData(c, Qt::Horizontal).toString() != name)
                continue;
            for (int r = 0; r < model->rowCount(); ++r)
                texts.append(model->index(r, c).data().toString());
        }
        return texts;
    }

    QList<int> personIds(const QString &where = QStringLiteral("1 = 1"), const QVariantList &values = {})
    {
        QSqlQuery query(db().db());
        query.prepare(QStringLiteral("select id from Person where ") + where + QStringLiteral(" order by id"));
        for (const QVariant &value : values)
            query.addBindValue(value);
        QList<int> ids;
        if (!query.exec())
            return ids;
        while (query.next())
            ids.append(query.value(0).toInt());
        return ids;
    }
    QList<int> idsAbove(int id) { return personIds(QStringLiteral("id > ?"), {id}); }

    QStringList storedRow(int id)
    {
        QStringList lines;
        for (const PersonFields::Field &field : PersonFields::all())
            lines.append(
                field.column + QLatin1Char('=')
                + shown(db().scalar(QStringLiteral("select %1 from Person where id = ?").arg(field.column), {id})));
        return lines;
    }
    QList<QStringList> storedRows(const QList<int> &ids)
    {
        QList<QStringList> rows;
        for (int id : ids)
            rows.append(storedRow(id));
        return rows;
    }

    // The lines of a list as "cell|cell|…"; a drop-down in a cell gives its current text.
    static QStringList linesOf(const QTreeWidget *list)
    {
        QStringList lines;
        for (int row = 0; list && row < list->topLevelItemCount(); ++row) {
            QTreeWidgetItem *item = list->topLevelItem(row);
            QStringList cells;
            for (int column = 0; column < list->columnCount(); ++column) {
                auto *box = qobject_cast<QComboBox *>(list->itemWidget(item, column));
                cells.append(box ? box->currentText() : item->text(column));
            }
            lines.append(cells.join(QLatin1Char('|')));
        }
        return lines;
    }

private:
    AppFixture &m_f;
    QString m_answer = QStringLiteral("TBCancelCheck");
    QString m_columnMapAnswer = QStringLiteral("TBColumnMapOk");
    QList<QStringList> m_checks;
    QList<QStringList> m_columnMaps;
};

struct Company
{
    int research = 0;
    int veteran = 0; // an employee stored before any import
};

inline Company seed(TestDatabase &db)
{
    Company c;
    c.research = db.addDepartment(1, QStringLiteral("研发部"));
    db.grant(TestDatabase::adminNumber(), c.research);
    c.veteran = db.addPerson({{col("姓名"), col("老员工")}, {QStringLiteral("BMID"), c.research}});
    return c;
}
