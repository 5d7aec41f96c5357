#pragma once

#include "records/Employment.h"

#include <functional>

class Session;
class QComboBox;
class PersonListView;
class QWidget;

// "办理离职" and "复职" as the two employee lists offer them, for the ticked employees or, when
// none is ticked, the highlighted one. After a refusal as after success `refresh` shows the list
// as stored now, since a refusal may mean that another seat changed the employee meanwhile.
namespace EmploymentActions {

// true when the leaving was stored.
// Stored for the user signed in; administrators may also maintain the leaving types.
bool leave(QWidget *parent, const PersonListView &list, const Session &session, const std::function<void()> &refresh);
bool rehire(QWidget *parent, const PersonListView &list, const Session &session, const std::function<void()> &refresh);

// The choice 在职 / 离职 / 全部 above a list, 在职 at first.
QComboBox *makeStatusChoice(const QString &objectName, QWidget *parent);
EmploymentFilter chosenFilter(const QComboBox &choice);
// Gives the list the leaving date column where the choice may list former staff, and takes it
// away where only the staff at work show, so that 在职 looks as the lists always did.
void fitColumns(PersonListView &list, EmploymentFilter filter);

} // namespace EmploymentActions
