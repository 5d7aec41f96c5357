#pragma once

#include "RecordSheetContent.h"
#include "RecordSheetLayout.h"

#include <QLineF>
#include <QPointF>
#include <QRectF>

class QFont;
class QPagedPaintDevice;
class QPaintDevice;
class QPainter;

// Maps the sheet's millimetres, counted from the paper's top-left corner, to a device's
// pixels. A paged device's painter starts at the corner of the printable area, so that
// corner's offset on the paper is taken off: the sheet lands on the same spot of the paper
// whatever margins or full-page mode the printer was given.
class PaperToDevice
{
public:
    static PaperToDevice forDevice(const QPaintDevice &device);

    QPointF point(const QPointF &mm) const;
    QRectF rect(const QRectF &mm) const;
    QLineF line(const QLineF &mm) const;
    qreal length(qreal mm) const;

private:
    PaperToDevice(qreal dotsPerMmX, qreal dotsPerMmY, QPointF paintAreaOrigin);

    qreal m_dotsPerMmX;
    qreal m_dotsPerMmY;
    QPointF m_paintAreaOrigin; // device pixels from the paper's corner
};

// Draws a record sheet layout filled with one record.
class RecordSheetPainter
{
public:
    explicit RecordSheetPainter(const RecordSheetLayout &layout);

    // Draws on the painter's device in the order title, boxes, labels, values, rules, long
    // texts, so that no white box covers a text.
    void paint(QPainter &painter, const RecordSheetContent &content) const;

    // Opens a painter on the device and draws the page; false when the device cannot be
    // painted on (e.g. a PDF file that cannot be written).
    bool render(QPagedPaintDevice &device, const RecordSheetContent &content) const;

private:
    void drawText(QPainter &painter, const PaperToDevice &paper, const QString &text, const QPointF &topLeftMm,
                  const QFont &font) const;
    void drawTextBox(QPainter &painter, const PaperToDevice &paper, const QString &text, const QRectF &areaMm) const;

    const RecordSheetLayout &m_layout;
};
