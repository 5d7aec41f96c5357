#pragma once

#include "spreadsheets/TableWriter.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// What every export button does alike: asks for an .xlsx or CSV file, writes it under a progress
// dialog that can stop it when the table is long, and says how many rows went into it.
namespace TableExport {

// A table this long or longer (or of a length not known beforehand) is written under a progress
// dialog that can stop the export; a shorter one is written at once.
constexpr int ProgressFrom = 1000;
// The progress dialog moves on after this many rows.
constexpr int ProgressStep = 200;

// Writes the file at path; returns the rows written, or nothing once stopRequested answered true
// (the file at path then as it was). A failure is the writer's AppError.
using Writer = std::function<std::optional<qint64>(const QString &path, const TableWriteProgress &progress,
                                                   const std::function<bool()> &stopRequested)>;

// Asks for the file (offering suggestedName) and writes it; rowCount is the table's length, or
// -1 when it is not known before writing. Returns what the message panel says afterwards;
// nothing when the user cancelled the dialog or a box told why nothing was written.
QString run(QWidget *page, qint64 rowCount, const QString &suggestedName, const Writer &write);

} // namespace TableExport
