/*
 * Holds the ticked-row actions both employee lists share: deleting after a confirmation and
 * picking the row to edit, each telling the user through Messages when nothing is ticked.
 */
#include "PersonRowActions.h"

#include "PersonListView.h"
#include "records/PersonStore.h"
#include "gui/ui/Messages.h"

namespace PersonRowActions {

bool deleteTicked(const PersonListView &list, const Session &session)
{
    const QList<int> ids = list.checkedIds();
    if (ids.isEmpty()) {
        Messages::refuse(QStringLiteral("请先选中记录,再进行删除!"));
        return false;
    }
    if (!Messages::confirm(QStringLiteral("您确认删除所选中的记录吗？")))
        return false;
    PersonStore(session).remove(ids);
    return true;
}

std::optional<int> tickedForUpdate(const PersonListView &list)
{
    // Only the topmost ticked row is edited; further ticks are ignored.
    const std::optional<int> id = list.firstCheckedId();
    if (!id) {
        Messages::refuse(QStringLiteral("请先选中一条记录,再进行修改!"));
    }
    return id;
}

QString deletedText()
{
    return QStringLiteral("所选记录已经全部删除！");
}

} // namespace PersonRowActions
