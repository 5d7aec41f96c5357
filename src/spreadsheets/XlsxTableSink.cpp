/*
 * Writes tables into an .xlsx workbook through libxlsxwriter, which is loaded at first use. The
 * constructor opens the workbook at the ReplacingFile's temporary path and makes formats that
 * every worksheet shares. beginTable adds a worksheet and a row counter, writeHeader fills sheet
 * row 0, and writeRow puts data row n on sheet row n + 1. finish closes the workbook, then reads
 * the saved package back to check each worksheet's row count, since the library can miss a failed
 * write.
 */
#include "XlsxTableSink.h"

#include "CellPosition.h"
#include "GsfSupport.h"
#include "OnDemandLibrary.h"
#include "ReplacingFile.h"

#include <QFile>
#include <QRegularExpression>

#include <xlsxwriter.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr int TextFormatIndex = 49; // Excel's built-in "@"

// libxlsxwriter's functions. The library is opened the first time a workbook is written, not
// when the program starts.
struct XlsxWriterFunctions
{
    // Each member has the type of the library function of the same name, so every call through it
    // is checked against the library's header.
    decltype(&::workbook_new_opt) workbook_new_opt;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet;
    decltype(&::workbook_add_format) workbook_add_format;
    decltype(&::workbook_close) workbook_close;
    decltype(&::lxw_workbook_free) lxw_workbook_free;
    decltype(&::format_set_bold) format_set_bold;
    decltype(&::format_set_num_format) format_set_num_format;
    decltype(&::format_set_num_format_index) format_set_num_format_index;
    decltype(&::worksheet_set_column) worksheet_set_column;
    decltype(&::worksheet_write_string) worksheet_write_string;
    decltype(&::worksheet_write_datetime) worksheet_write_datetime;
    decltype(&::worksheet_write_number) worksheet_write_number;
    decltype(&::lxw_strerror) lxw_strerror;
};

XlsxWriterFunctions loadXlsxWriter()
{
    OnDemandLibrary lxw(QStringLiteral(EMPLOYEE_XLSXWRITER_LIBRARY), QStringLiteral("写出 Excel 工作簿"));
    using F = XlsxWriterFunctions;
    // Braced initialisation fills the members in declaration order, so this list must keep the
    // struct's order.
    return {
        lxw.function<decltype(F::workbook_new_opt)>("workbook_new_opt"),
        lxw.function<decltype(F::workbook_add_worksheet)>("workbook_add_worksheet"),
        lxw.function<decltype(F::workbook_add_format)>("workbook_add_format"),
        lxw.function<decltype(F::workbook_close)>("workbook_close"),
        lxw.function<decltype(F::lxw_workbook_free)>("lxw_workbook_free"),
        lxw.function<decltype(F::format_set_bold)>("format_set_bold"),
        lxw.function<decltype(F::format_set_num_format)>("format_set_num_format"),
        lxw.function<decltype(F::format_set_num_format_index)>("format_set_num_format_index"),
        lxw.function<decltype(F::worksheet_set_column)>("worksheet_set_column"),
        lxw.function<decltype(F::worksheet_write_string)>("worksheet_write_string"),
        lxw.function<decltype(F::worksheet_write_datetime)>("worksheet_write_datetime"),
        lxw.function<decltype(F::worksheet_write_number)>("worksheet_write_number"),
        lxw.function<decltype(F::lxw_strerror)>("lxw_strerror"),
    };
}

const XlsxWriterFunctions &xlsxWriter()
{
    // A function-local static, so the library is loaded on the first call only; if loading throws,
    // the next call tries again.
    static const XlsxWriterFunctions functions = loadXlsxWriter();
    return functions;
}

double columnWidth(const TableColumn &column)
{
    // Width in Excel's character units: 2.2 per character of the name plus 2, but at least 10, or
    // 12 for dates. A 6-character name gives 15.2.
    return qMax(column.isDate ? 12.0 : 10.0, column.name.size() * 2.2 + 2);
}

// How many rows the written worksheet part holds, or -1 when it is cut short. libxlsxwriter keeps
// the rows in a temporary file while it writes and does not notice when writing that file fails
// (a full disk): the package then holds a worksheet cut off part way, and says nothing.
qint64 rowsInWrittenSheet(const QString &path, int sheet)
{
    Gsf::Ptr<GsfInput> file = Gsf::openFile(path);
    const Gsf::Functions &gsf = Gsf::library();
    Gsf::ErrorHolder error;
    Gsf::Ptr<GsfInfile> archive(gsf.infile_zip_new(file.get(), &error.error));
    if (!archive)
        return -1;
    // Worksheet i is the part xl/worksheets/sheet(i+1).xml, which matches the order in which
    // beginTable added them.
    const QByteArray part = QStringLiteral("sheet%1.xml").arg(sheet + 1).toLatin1();
    Gsf::Ptr<GsfInput> sheetPart(
        gsf.infile_child_by_vname(archive.get(), "xl", "worksheets", part.constData(), nullptr));
    if (!sheetPart)
        return -1;
    static const QByteArray rowEnd("</row>");
    static const QByteArray sheetEnd("</worksheet>");
    QByteArray window; // the end of the previous piece and the current piece
    qint64 rows = 0;
    while (gsf.input_remaining(sheetPart.get()) > 0) {
        const auto size = size_t(qMin<gsf_off_t>(gsf.input_remaining(sheetPart.get()), 1 << 20));
        const guint8 *piece = gsf.input_read(sheetPart.get(), size, nullptr);
        if (!piece)
            return -1;
        // fromRawData does not copy, but the concatenation does, so the window keeps its bytes
        // after gsf reads the next piece. The last 12 bytes are carried over, the length of
        // "</worksheet>", which also catches a "</row>" split between two pieces.
        window = window.right(sheetEnd.size())
            + QByteArray::fromRawData(reinterpret_cast<const char *>(piece), qsizetype(size));
        // The carried 12 bytes were already searched, so a match starting at offset 6 or earlier
        // lies wholly inside them and was counted last time. The search starts at 7, the first
        // place where a "</row>" reaches into the new piece.
        for (qsizetype at = window.indexOf(rowEnd, qMax<qsizetype>(0, sheetEnd.size() - rowEnd.size() + 1)); at >= 0;
             at = window.indexOf(rowEnd, at + rowEnd.size()))
            ++rows;
    }
    // A complete part ends with "</worksheet>" once trailing whitespace is trimmed; an empty part
    // leaves the window empty and reads as cut short.
    return window.trimmed().endsWith(sheetEnd) ? rows : -1;
}

// A cell's text as the workbook must hold it. Office reads "_xHHHH_" in a text as the escape of
// one character, so a text that holds such a sequence itself keeps it by escaping its "_" as
// "_x005F_"; libxlsxwriter escapes control characters this way, but not the sequence itself.
QByteArray storedText(const QString &text)
{
    if (!text.contains(QLatin1String("_x")))
        return text.toUtf8();
    // Every "_" that starts such a sequence, also one inside another ("_x005F_x0041_").
    static const QRegularExpression startsEscapeLike(QStringLiteral("_(?=x[0-9A-Fa-f]{4}_)"));
    QString escaped = text;
    // The lookahead consumes only the "_", so "a_x0041_b" becomes "a_x005F_x0041_b", which Office
    // reads back as "a_x0041_b".
    escaped.replace(startsEscapeLike, QStringLiteral("_x005F_"));
    return escaped.toUtf8();
}

} // namespace

XlsxTableSink::XlsxTableSink(ReplacingFile &file, const QString &sheetName) : XlsxTableSink(file)
{
    beginTable(sheetName);
}

XlsxTableSink::XlsxTableSink(ReplacingFile &file) : m_file(file)
{
    const XlsxWriterFunctions &lxw = xlsxWriter();
    lxw_workbook_options options = {};
    // Only this option is set; every other field stays zeroed.
    options.constant_memory = LXW_TRUE;
    m_workbook = lxw.workbook_new_opt(QFile::encodeName(file.temporaryPath()).constData(), &options);
    if (!m_workbook)
        m_file.fail(QStringLiteral("无法创建 Excel 工作簿"));
    // These formats belong to the workbook and serve every worksheet it gets.
    m_headerFormat = lxw.workbook_add_format(m_workbook);
    lxw.format_set_bold(m_headerFormat);
    m_dateFormat = lxw.workbook_add_format(m_workbook);
    lxw.format_set_num_format(m_dateFormat, "yyyy-mm-dd");
    m_textFormat = lxw.workbook_add_format(m_workbook);
    lxw.format_set_num_format_index(m_textFormat, TextFormatIndex);
}

// finish sets m_workbook to null once workbook_close has run, so the workbook is freed here only
// when finish never closed it.
XlsxTableSink::~XlsxTableSink()
{
    // A table that failed half way is dropped unwritten; its file goes with the ReplacingFile.
    if (m_workbook)
        xlsxWriter().lxw_workbook_free(m_workbook);
}

QString XlsxTableSink::validSheetName(const QString &name)
{
    QString valid = name;
    // "Q1/Q2 [old]" becomes "Q1_Q2 _old_".
    for (QChar forbidden : QStringLiteral("[]:*?/\\"))
        valid.replace(forbidden, QLatin1Char('_'));
    valid = valid.left(31).trimmed();
    // A quote is refused only at either end, and then every quote in the name is replaced:
    // "'Plan'" becomes "_Plan_".
    if (valid.startsWith(QLatin1Char('\'')) || valid.endsWith(QLatin1Char('\'')))
        valid.replace(QLatin1Char('\''), QLatin1Char('_'));
    return valid.isEmpty() ? QStringLiteral("Sheet1") : valid;
}

void XlsxTableSink::beginTable(const QString &name)
{
    m_worksheet = xlsxWriter().workbook_add_worksheet(m_workbook, validSheetName(name).toUtf8().constData());
    if (!m_worksheet)
        m_file.fail(QStringLiteral("无法创建工作表“%1”").arg(name));
    // One counter per worksheet, in the order added; finish compares entry i with the part of
    // worksheet i.
    m_rowsWritten.append(0);
}

void XlsxTableSink::check(int error, qint64 sheetRow, int column) const
{
    if (error == LXW_NO_ERROR)
        return;
    // Rows are shown counting from 1, so sheet row 1 (the first data row) reads as row 2. A column
    // outside m_columns gives an empty name.
    const QString where = QStringLiteral("第 %1 行“%2”列").arg(sheetRow + 1).arg(m_columns.value(column).name);
    switch (error) {
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
        m_file.fail(QStringLiteral("%1的文字超过了 Excel 单元格最多 32767 个字符的限制").arg(where));
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
        m_file.fail(QStringLiteral("行数超过了 Excel 工作表最多 %1 行的限制").arg(CellPosition::RowLimit));
    default:
        m_file.fail(QStringLiteral("%1写入失败（%2）")
                        .arg(where, QString::fromUtf8(xlsxWriter().lxw_strerror(lxw_error(error)))));
    }
}

void XlsxTableSink::writeHeader(const QList<TableColumn> &columns)
{
    const XlsxWriterFunctions &lxw = xlsxWriter();
    m_columns = columns;
    for (int c = 0; c < columns.size(); ++c) {
        const TableColumn &column = columns.at(c);
        // Each column gets its width and a default format: the date format for date columns, text
        // for all others.
        check(lxw.worksheet_set_column(m_worksheet, lxw_col_t(c), lxw_col_t(c), columnWidth(column),
                                       column.isDate ? m_dateFormat : m_textFormat),
              0, c);
        check(lxw.worksheet_write_string(m_worksheet, 0, lxw_col_t(c), storedText(column.name).constData(),
                                         m_headerFormat),
              0, c);
    }
}

void XlsxTableSink::writeRow(qint64 row, const TableRow &cells)
{
    // Sheet row 0 holds the header, so data row 0 goes to sheet row 1.
    const qint64 sheetRow = row + 1;
    // A row past the limit is refused through check before any of its cells is written.
    if (sheetRow >= qint64(CellPosition::RowLimit))
        check(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE, sheetRow, 0);
    const XlsxWriterFunctions &lxw = xlsxWriter();
    bool rowHasCells = false;
    for (int c = 0; c < cells.size(); ++c) {
        const TableCell &cell = cells.at(c);
        int error = LXW_NO_ERROR;
        const QString *text = std::get_if<QString>(&cell);
        const bool hasText = text && !text->isEmpty();
        const QDate *date = std::get_if<QDate>(&cell);
        const bool isDate = date && date->isValid();
        const double *number = std::get_if<double>(&cell);
        // A variant holds one kind at a time, so at most one pointer is set. A number is always
        // written, while empty text or an invalid date writes nothing.
        if (number) {
            error = lxw.worksheet_write_number(m_worksheet, lxw_row_t(sheetRow), lxw_col_t(c), *number, nullptr);
        } else if (hasText) {
            error = lxw.worksheet_write_string(m_worksheet, lxw_row_t(sheetRow), lxw_col_t(c),
                                               storedText(*text).constData(), nullptr);
        } else if (isDate) {
            // Excel's calendar starts in 1900, and its first 60 days (up to its 29 February 1900,
            // a day that never was) read back as plain numbers, in this program's readers as in
            // xlrd: a date before 1 March 1900 can only be kept as text.
            if (*date < QDate(1900, 3, 1) || date->year() > 9999) {
                error = lxw.worksheet_write_string(m_worksheet, lxw_row_t(sheetRow), lxw_col_t(c),
                                                   date->toString(QStringLiteral("yyyy-MM-dd")).toUtf8().constData(),
                                                   nullptr);
            } else {
                lxw_datetime value = {date->year(), date->month(), date->day(), 0, 0, 0};
                error = lxw.worksheet_write_datetime(m_worksheet, lxw_row_t(sheetRow), lxw_col_t(c), &value,
                                                     m_dateFormat);
            }
        }
        check(error, sheetRow, c);
        // Only a cell actually written marks the row, because finish expects the sheet to hold one
        // row for each counted row plus the header.
        if (error == LXW_NO_ERROR && (hasText || isDate || number))
            rowHasCells = true;
    }
    if (rowHasCells)
        ++m_rowsWritten.last();
}

void XlsxTableSink::finish()
{
    // errno is cleared so that any value it has afterwards was set during workbook_close, and it
    // is copied at once before later calls can change it.
    errno = 0;
    const lxw_error error = xlsxWriter().workbook_close(m_workbook);
    // workbook_close also frees the workbook, so the pointer is dropped to keep the destructor
    // from freeing it again.
    m_workbook = nullptr;
    const int cause = errno;
    if (error == LXW_NO_ERROR) {
        for (int sheet = 0; sheet < m_rowsWritten.size(); ++sheet) {
            // The header adds one row to the counter: a sheet of 3 data rows must read back as 4
            // rows from the closed file.
            if (rowsInWrittenSheet(m_file.temporaryPath(), sheet) != m_rowsWritten.at(sheet) + 1)
                m_file.fail(QStringLiteral("工作表没有完整写入（磁盘空间可能不足）"));
        }
        return;
    }
    // Out of space, over quota or a file too large: these are reported through the errno itself.
    if (cause == ENOSPC || cause == EDQUOT || cause == EFBIG)
        m_file.failWithErrno(cause);
    m_file.fail(QStringLiteral("生成 Excel 工作簿失败（%1）").arg(QString::fromUtf8(xlsxWriter().lxw_strerror(error))));
}
