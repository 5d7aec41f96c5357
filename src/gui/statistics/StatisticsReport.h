#pragma once

#include "statistics/Breakdown.h"

#include <QPageLayout>
#include <QString>
#include <QStringList>

#include <optional>

class QImage;
class QPagedPaintDevice;

// The statistics page on paper and in pictures: every table beside its chart, on A4 pages for
// printing and PDF; each chart alone as a PNG picture.
namespace StatisticsReport {

// "研发部（含下级部门），截至 2026-06-15，共 120 人".
QString scopeLine(const StatisticsResult &result, const QString &departmentName);

QPageLayout pageLayout();
// Draws the whole report; false when the device cannot be painted on (a PDF that cannot be written).
bool render(QPagedPaintDevice &device, const StatisticsResult &result, const QString &departmentName);

// The chart of one breakdown, or of the months when `kind` is empty, drawn at the size given.
QImage chartImage(const StatisticsResult &result, std::optional<Breakdown> kind, const QSize &size);
// Writes every chart as "<prefix>-<title>.png" into the folder; returns the files written. Raises
// AppError naming the first picture that could not be written.
QStringList writeChartImages(const QString &folder, const QString &prefix, const StatisticsResult &result);

} // namespace StatisticsReport
