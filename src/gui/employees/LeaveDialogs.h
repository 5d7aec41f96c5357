#pragma once

#include "records/Employment.h"
#include "records/LeaveTypeStore.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
struct SignedInUser;

// "办理离职": the leaving date (today unless changed), the type and the reason.
class TLeaveFrm : public QDialog
{
    Q_OBJECT
public:
    // manageTypes, when given, is offered as "维护类型…" (administrators) and returns the types
    // as they are afterwards.
    TLeaveFrm(const QString &whom, const QList<LeaveType> &types, QWidget *parent = nullptr,
              std::function<QList<LeaveType>()> manageTypes = {});

    Leaving leaving() const;

private:
    void showTypes(const QList<LeaveType> &types);

    QDateEdit *DTPLeaveDate;
    QComboBox *TCBLeaveType;
    QPlainTextEdit *TELeaveReason;
    QLabel *m_reasonCount;
};

// "复职": the date the former employee starts again.
class TRehireFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TRehireFrm(const QString &whom, QWidget *parent = nullptr);

    QDate rehireDate() const;

private:
    QDateEdit *DTPRehireDate;
};

// "离职类型": administrators add, rename and remove the types; each change is stored at once.
class TLeaveTypesFrm : public QDialog
{
    Q_OBJECT
public:
    // The store refuses the changes of anyone but an administrator.
    TLeaveTypesFrm(LeaveTypeStore &store, const SignedInUser &user, QWidget *parent = nullptr);

private:
    void reload();
    void addType();
    void renameType();
    void removeType();
    int selectedId() const;

    LeaveTypeStore &m_store;
    const SignedInUser &m_user;
    QListWidget *m_types;
};
