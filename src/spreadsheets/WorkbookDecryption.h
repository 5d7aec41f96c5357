#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Excel encrypts a workbook with a password of its own when the workbook is only protected
// against changes (a password to modify it, a protected structure or sheet), and opens such a
// workbook without asking for one. A workbook with a password to open it is encrypted with the
// user's password, which this program does not ask for.
namespace WorkbookDecryption {

// The workbook stream itself when it is not encrypted; otherwise a copy in `storage` whose
// records are decrypted (the FILEPASS record stays in it). Fails for a workbook with a password
// of the user's, and for an encryption Excel does not write.
QByteArrayView plainStream(QByteArrayView stream, QByteArray &storage);

} // namespace WorkbookDecryption
