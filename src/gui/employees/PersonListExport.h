#pragma once

#include "gui/ui/TableExport.h"

#include <QString>

class Database;
class PersonListView;
class QWidget;

// What the two employee lists do alike with the export button: the rows the list shows, in
// the order it shows them, written to an .xlsx workbook or a CSV file the user names.
namespace PersonListExport {

// A list this long or longer is written under a progress dialog that can stop the export;
// a shorter one is written at once.
constexpr int ProgressFrom = TableExport::ProgressFrom;
// The progress dialog moves on after this many rows.
constexpr int ProgressStep = TableExport::ProgressStep;

// Asks for the file and writes it. Returns what the message panel says afterwards; nothing when
// the user cancelled the dialog or a box told why nothing was written. A failed write is the
// writer's AppError, for the default error box; the file named is then as it was.
QString exportShown(QWidget *page, const PersonListView &list, Database &database);

} // namespace PersonListExport
