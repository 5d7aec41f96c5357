#pragma once

#include <QPageLayout>
#include <QString>
#include <QStringList>

class QPagedPaintDevice;
class QPainter;

// The words of a one-page certificate: a title, the body's paragraphs and the signature lines.
struct CertificateText
{
    QString title;
    QStringList body;
    QStringList signature; // right-aligned under the body: who issues it, the seal, the date
};

// Lays a certificate out on one A4 page, in the Chinese face whose PDF text reads back as drawn.
namespace CertificatePainter {

QPageLayout pageLayout();
void paint(QPainter &painter, const CertificateText &text);
// false when the device cannot be painted on.
bool render(QPagedPaintDevice &device, const CertificateText &text);

} // namespace CertificatePainter
