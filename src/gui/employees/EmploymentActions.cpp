/*
 * Carries out leave and rehire on a PersonListView. Each action takes the ticked ids or else the
 * highlighted one, asks the matching dialog and stores through EmploymentStore for the signed-in
 * user. It then refreshes through the caller's callback and confirms. Refusals are thrown as
 * Refusal for the caller's handler to show. The file also builds the status combo, whose item data
 * holds the EmploymentFilter that chosenFilter reads back.
 */
#include "EmploymentActions.h"

#include "LeaveDialogs.h"
#include "PersonListView.h"
#include "accounts/Session.h"
#include "data/AppError.h"
#include "gui/ui/Messages.h"
#include "records/EmploymentStore.h"
#include "records/LeaveTypeStore.h"

#include <QComboBox>
#include <QDate>

namespace EmploymentActions {

namespace {

QList<int> chosen(const PersonListView &list)
{
    // Ticks take precedence: the highlighted row counts only when no row is ticked.
    QList<int> ids = list.checkedIds();
    if (ids.isEmpty()) {
        if (const std::optional<int> highlighted = list.highlightedId())
            ids.append(*highlighted);
    }
    return ids;
}

QString whom(const QList<int> &ids)
{
    // One id gives "所选员工"; three ids give "所选的3名员工".
    return ids.size() == 1 ? QStringLiteral("所选员工") : QStringLiteral("所选的%1名员工").arg(ids.size());
}

// Stores through `store`; stored or refused, the list is read again before the user is told.
template <typename Store>
void storeThenRefresh(Store &&store, const std::function<void()> &refresh)
{
    try {
        // Only Refusal and RecordGoneError refresh before being rethrown; any other exception
        // leaves the list unrefreshed.
        store();
    } catch (const Refusal &) {
        refresh();
        throw;
    } catch (const RecordGoneError &) {
        refresh();
        throw;
    }
    refresh();
}

} // namespace

bool leave(QWidget *parent, const PersonListView &list, const Session &session, const std::function<void()> &refresh)
{
    Database &database = session.database();
    const QList<int> ids = chosen(list);
    if (ids.isEmpty())
        throw Refusal(QStringLiteral("请先选中要办理离职的员工！"));
    LeaveTypeStore types(database);
    std::function<QList<LeaveType>()> manage;
    // For non-administrators manage stays empty, so TLeaveFrm shows no manage button. The lambda
    // holds references to locals, which stay valid because it runs only inside dialog.exec below.
    if (session.user().isAdministrator()) {
        manage = [&types, &session, parent] {
            TLeaveTypesFrm(types, session.user(), parent).exec();
            return types.types();
        };
    }
    TLeaveFrm dialog(whom(ids), types.types(), parent, manage);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    storeThenRefresh(
        [&] { EmploymentStore(session).leave(ids, dialog.leaving(), session.user().number, QDate::currentDate()); },
        refresh);
    Messages::information(QStringLiteral("已为%1办理离职。").arg(whom(ids)));
    return true;
}

bool rehire(QWidget *parent, const PersonListView &list, const Session &session, const std::function<void()> &refresh)
{
    const QList<int> ids = chosen(list);
    // Exactly one id is required; more than one ticked gets its own refusal text.
    if (ids.size() != 1)
        throw Refusal(ids.isEmpty() ? QStringLiteral("请先选中要复职的员工！")
                                    : QStringLiteral("复职一次只能办理一名员工，请只勾选一名员工。"));
    TRehireFrm dialog(whom(ids), parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    storeThenRefresh([&] { EmploymentStore(session).rehire(ids.first(), dialog.rehireDate(), session.user().number); },
                     refresh);
    Messages::information(QStringLiteral("已为所选员工办理复职。"));
    return true;
}

QComboBox *makeStatusChoice(const QString &objectName, QWidget *parent)
{
    auto *choice = new QComboBox(parent);
    choice->setObjectName(objectName);
    choice->addItem(QStringLiteral("在职"), int(EmploymentFilter::Employed));
    choice->addItem(QStringLiteral("离职"), int(EmploymentFilter::Former));
    choice->addItem(QStringLiteral("全部"), int(EmploymentFilter::All));
    choice->setToolTip(QStringLiteral("列出在职、离职或全部员工"));
    return choice;
}

EmploymentFilter chosenFilter(const QComboBox &choice)
{
    // The filter is read from the item data, not from the index, so the order of the items does
    // not matter.
    return EmploymentFilter(choice.currentData().toInt());
}

void fitColumns(PersonListView &list, EmploymentFilter filter)
{
    list.setShowsLeavingDate(filter != EmploymentFilter::Employed);
}

} // namespace EmploymentActions
