#pragma once

#include "PagePreview.h"

struct LeavingCertificate;
struct CertificateText;

// The leaving certificate on one A4 page, previewed, printed or saved as PDF like the record sheet.
namespace LeavingCertificatePreview {

CertificateText textOf(const LeavingCertificate &certificate);
PagePreview of(const LeavingCertificate &certificate);

} // namespace LeavingCertificatePreview
