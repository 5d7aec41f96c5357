/*
 * Writes the ids the list shows, in its order, through PersonExporter, using TableExport for the
 * file dialog and progress. An empty list is refused with a box before any dialog opens.
 */
#include "PersonListExport.h"

#include "PersonListView.h"
#include "gui/ui/Messages.h"
#include "gui/ui/TableExport.h"
#include "records/PersonExporter.h"

namespace PersonListExport {

QString exportShown(QWidget *page, const PersonListView &list, Database &database)
{
    const QList<int> ids = list.shownIds();
    if (ids.isEmpty()) {
        Messages::refuse(QStringLiteral("没有可以导出的记录！"));
        return {};
    }
    return TableExport::run(
        page, ids.size(), QStringLiteral("员工名单.xlsx"),
        [&](const QString &path, const TableWriteProgress &progress, const std::function<bool()> &stopRequested) {
            return PersonExporter(database).write(path, ids, progress, stopRequested);
        });
}

} // namespace PersonListExport
