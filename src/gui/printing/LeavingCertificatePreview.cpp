/*
 * Builds the leaving certificate's page preview. The certificate's title, body and signature are
 * collected once and drawn by CertificatePainter. The document name joins the title and the
 * holder's name with a dash.
 */
#include "LeavingCertificatePreview.h"

#include "printing/CertificatePainter.h"
#include "records/LeavingCertificate.h"

namespace LeavingCertificatePreview {

CertificateText textOf(const LeavingCertificate &certificate)
{
    return {LeavingCertificate::title(), certificate.body(), certificate.signature()};
}

PagePreview of(const LeavingCertificate &certificate)
{
    const CertificateText text = textOf(certificate);
    PagePreview preview(LeavingCertificate::title() + QStringLiteral("-") + certificate.name,
                        CertificatePainter::pageLayout(),
                        [text](QPagedPaintDevice &device) { return CertificatePainter::render(device, text); });
    preview.setObjectName(QStringLiteral("certificatePreview"));
    return preview;
}

} // namespace LeavingCertificatePreview
