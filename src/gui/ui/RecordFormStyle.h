#pragma once

#include <QString>

class QFont;
class QLabel;
class QWidget;

// The look the employee editor and the detail window share: fields three to a row, each after a
// right-aligned teal label in 宋体 9 pt, multi-line boxes spanning the row.
namespace RecordFormStyle {

constexpr int kFieldWidth = 150;
constexpr int kLongTextWidth = 628;
constexpr int kLabelWidth = 76;

QFont labelFont();
QLabel *fieldLabel(const QString &text, QWidget *owner);

} // namespace RecordFormStyle
