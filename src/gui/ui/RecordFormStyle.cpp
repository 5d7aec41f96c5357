/*
 * Builds the shared form label: 宋体 at 9 pt, right-aligned, with teal (0, 128, 128) text set
 * through its palette, and the owner as its Qt parent.
 */
#include "RecordFormStyle.h"

#include <QFont>
#include <QLabel>
#include <QPalette>

namespace RecordFormStyle {

QFont labelFont()
{
    return QFont(QStringLiteral("宋体"), 9);
}

QLabel *fieldLabel(const QString &text, QWidget *owner)
{
    auto *label = new QLabel(text, owner);
    label->setFont(labelFont());
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette teal = label->palette();
    teal.setColor(QPalette::WindowText, QColor(0, 128, 128));
    label->setPalette(teal);
    return label;
}

} // namespace RecordFormStyle
