#pragma once

#include <QDialog>

class ChangeLogList;
class ChangeLogPager;
class Database;
class QPushButton;

// "变更记录": one employee's own change history, newest first, one line per changed field.
class THistoryFrm : public QDialog
{
    Q_OBJECT
public:
    THistoryFrm(Database &database, QWidget *parent = nullptr);

    // Fills the list with the employee's entries (the first page; older ones as it is scrolled).
    void loadPerson(qint64 personId, const QString &personName);

    ChangeLogList *list() const { return TLVHistory; }

private:
    ChangeLogList *TLVHistory;
    ChangeLogPager *m_pager;
    QPushButton *TBHistoryClose;
};
