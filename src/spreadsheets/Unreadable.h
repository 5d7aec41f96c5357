#pragma once

#include "data/AppError.h"

#include <QString>

// How every reader refuses a file: one sentence that names the file, what it was read as and
// why it cannot be read, such as "“名单.xlsx”不是可读取的 Excel 工作簿（.xlsx）：文件是空的。".
// The readers' inner parts throw AppError with the reason alone; the reader's entry point adds
// the rest through naming().
namespace Unreadable {

enum class Format
{
    Xls,
    Xlsx,
    Csv,
    AnyTable
};

// `what` is the file's name in quotes (see quotedName()) or a word such as “数据”.
QString message(const QString &what, Format format, const QString &reason);
QString quotedName(const QString &path);

// What the user can do about a workbook that Excel or WPS opens but this program does not: save
// it again in the newer format, which every part of the program reads. Follows a reason as its
// own sentence.
QString saveAsXlsxAdvice();

[[noreturn]] void fail(const QString &path, Format format, const QString &reason);

// Runs read(); an AppError it throws comes out as the full refusal for the file at path.
template <typename Read>
auto naming(const QString &path, Format format, Read read) -> decltype(read())
{
    try {
        return read();
    } catch (const AppError &reason) {
        fail(path, format, reason.message());
    }
}

} // namespace Unreadable
