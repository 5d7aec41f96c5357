#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

// How stored values read and how dates are written. Dates are stored as yyyy-MM-dd text.
namespace DbValues {

// Day 0 of the date scale: what an empty date reads as.
QDate zeroDate();

QString toText(const QVariant &value);
int toInt(const QVariant &value);
// Raises DbError for a stored text that is no date.
QDate toDate(const QVariant &value);

QString dateText(const QDate &date);
// A typed or imported date text; an invalid QDate when the text is no date.
QDate parseDate(const QString &text);
// Whether the text is a real date already in the stored form (yyyy-mm-dd), as most sheets and
// every export write it, so that it can be stored as it is.
bool isStoredDateText(const QString &text);

} // namespace DbValues
