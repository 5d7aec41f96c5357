// The record sheet is checked where it ends up: on paper, read back by poppler's tools.
//
// "The point" of a text is the top-left corner of its line box in the sheet's Latin font
// (Arial, or Liberation Sans with the same metrics): its baseline lies one Latin ascent below
// the point, for Chinese and Latin text alike. Poppler reports each word's box from its
// baseline up by the ascent of the face that drew the word's first character (the font's own
// metrics written into the PDF). So a word is expected with
//     xMin = x,   yMin = y + (latin ascent - ascent of that face) * font size,
// and both ascents come from the fonts themselves (QRawFont), not from constants.

#include "accounts/Session.h"
#include "TestDatabase.h"
#include "gui/ui/ChineseFont.h"
#include "gui/ui/FileDialog.h"
#include "data/DMUnt.h"
#include "records/PersonStore.h"
#include "printing/ExtractableChineseFont.h"
#include "gui/printing/PrintUnt.h"
#include "printing/RecordSheetFonts.h"
#include "printing/SfntTables.h"

#include <QAction>
#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QRawFont>
#include <QSignalSpy>
#include <QSqlField>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QXmlStreamReader>

#include <cmath>
#include <optional>

namespace {

// One point is 25.4/72 ≈ 0.3528 mm, so a page 612 pt wide reads back as 612 × 0.3528 ≈ 215.9 mm;
// every poppler coordinate passes through this factor.
constexpr qreal mmPerPoint = 25.4 / 72.0;
// How far a word's left edge or expected top may stray from the design in millimetres; sizes, line
// bounds and re-prints use their own tolerances below.
constexpr qreal positionToleranceMm = 0.5;

// One word as pdftotext -bbox reports it, its box converted to millimetres and measured from the
// page's top-left corner, as poppler gives it.
struct PdfWord
{
    QString text;
    QRectF boxMm;
};

// What poppler reads from the first page of a PDF.
class PdfReading
{
public:
    // Runs pdftotext synchronously for up to 60 s. On a start failure, timeout or nonzero exit
    // only the error is set, and the reading stays empty with zero pages, so callers check error()
    // before trusting anything else.
    explicit PdfReading(const QString &pdfPath)
    {
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdfPath, QStringLiteral("-")});
        if (!pdftotext.waitForFinished(60000) || pdftotext.exitCode() != 0) {
            m_error = QStringLiteral("pdftotext failed: ") + QString::fromLocal8Bit(pdftotext.readAllStandardError());
            return;
        }
        QXmlStreamReader xml(pdftotext.readAllStandardOutput());
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const auto attributes = xml.attributes();
            const auto mm
                = [&](const char *name) { return attributes.value(QLatin1String(name)).toDouble() * mmPerPoint; };
            // Each page element overwrites the size, so with several pages the size is the last
            // one's; page() guards that there is exactly one.
            if (xml.name() == QLatin1String("page")) {
                ++m_pageCount;
                m_pageSizeMm = QSizeF(mm("width"), mm("height"));
            } else if (xml.name() == QLatin1String("word")) {
                const QPointF topLeft(mm("xMin"), mm("yMin"));
                const QPointF bottomRight(mm("xMax"), mm("yMax"));
                // readElementText consumes the word's text and its end element, leaving the reader
                // at the next token.
                m_words.append({xml.readElementText(), QRectF(topLeft, bottomRight)});
            }
        }
        // A parse error keeps the words read before it but still records an error, which
        // initTestCase turns into a failure.
        if (xml.hasError())
            m_error = QStringLiteral("cannot parse pdftotext output: ") + xml.errorString();
    }

    QString error() const { return m_error; }
    int pageCount() const { return m_pageCount; }
    QSizeF pageSizeMm() const { return m_pageSizeMm; }
    const QList<PdfWord> &words() const { return m_words; }

    // Joins the words with no separator in poppler's reading order, so spaces and line breaks of
    // the drawn text never appear; callers search it for substrings or compare it with texts whose
    // spaces were removed.
    QString allText() const
    {
        QString text;
        for (const PdfWord &word : m_words)
            text += word.text;
        return text;
    }

    // The word nearest to the point among those the text starts with.
    std::optional<PdfWord> nearestStartOf(const QString &text, const QPointF &pointMm) const
    {
        // Empty words are skipped because every string starts with the empty one. A word holding
        // only the first part of the text also qualifies; runFrom then completes it. The
        // comparison is strict, so among equally distant words the first in reading order wins.
        std::optional<PdfWord> nearest;
        qreal nearestDistance = 0;
        for (const PdfWord &word : m_words) {
            if (word.text.isEmpty() || !text.startsWith(word.text))
                continue;
            const qreal distance = QLineF(word.boxMm.topLeft(), pointMm).length();
            if (!nearest || distance < nearestDistance) {
                nearest = word;
                nearestDistance = distance;
            }
        }
        return nearest;
    }

    // The text of the words that follow each other on the word's line without a gap wider
    // than a space, as long as they still continue the expected text.
    QString runFrom(const PdfWord &first, const QString &expected) const
    {
        // Greedy: each pass scans all words for one on the same line, starting between 0.1 mm left
        // and 1.5 mm right of the last box's right edge, that keeps the run a prefix of expected.
        // The scan restarts after each addition and stops when a pass adds nothing or the run
        // reaches expected's length, so the result equals expected only if the whole text was
        // found in one line.
        QString run = first.text;
        QRectF last = first.boxMm;
        bool extended = true;
        while (extended && run.size() < expected.size()) {
            extended = false;
            for (const PdfWord &word : m_words) {
                // Matching either the bottom or the top within 0.5 mm lets words drawn by faces
                // with different ascents, whose box tops differ, still join one line.
                const bool sameLine = std::abs(word.boxMm.bottom() - last.bottom()) < 0.5
                    || std::abs(word.boxMm.top() - last.top()) < 0.5;
                const qreal gap = word.boxMm.left() - last.right();
                if (sameLine && gap > -0.1 && gap < 1.5 && expected.startsWith(run + word.text)) {
                    run += word.text;
                    last = word.boxMm;
                    extended = true;
                    break;
                }
            }
        }
        return run;
    }

private:
    QString m_error;
    int m_pageCount = 0;
    QSizeF m_pageSizeMm;
    QList<PdfWord> m_words;
};

// The first two lines pdffonts prints are the column heading and the rule under it; every later
// non-blank line contributes its first space-separated field, the font name. The exit status is
// not checked, so a failed run gives an empty list and the callers' contains checks then fail.
QStringList pdfFontNames(const QString &pdfPath)
{
    QProcess pdffonts;
    pdffonts.start(QStringLiteral("pdffonts"), {pdfPath});
    pdffonts.waitForFinished(60000);
    QStringList names;
    const QStringList lines = QString::fromLocal8Bit(pdffonts.readAllStandardOutput()).split(u'\n');
    for (const QString &line : lines.mid(2)) {
        if (!line.trimmed().isEmpty())
            names.append(line.section(u' ', 0, 0, QString::SectionSkipEmpty));
    }
    return names;
}

// Ascent and descent of one face as fractions of the font size.
struct FaceMetrics
{
    QRawFont raw;
    qreal ascent;
    qreal descent;

    // The font is built at 1000 pixels and the metrics are divided by the pixel size, giving them
    // as fractions of the em regardless of any print size; an ascent of 880 px becomes 0.88.
    static FaceMetrics of(const QString &family)
    {
        QFont font(family);
        font.setPixelSize(1000);
        const QRawFont raw = QRawFont::fromFont(font);
        return {raw, raw.ascent() / raw.pixelSize(), raw.descent() / raw.pixelSize()};
    }
};

// Built once on first use and shared afterwards; that is after QTEST_MAIN has created the
// application, which QFont needs. initTestCase checks that both faces loaded.
const FaceMetrics &latinFace()
{
    static const FaceMetrics face = FaceMetrics::of(RecordSheetFonts::latinFamily());
    return face;
}

const FaceMetrics &chineseFace()
{
    static const FaceMetrics face = FaceMetrics::of(QString::fromLatin1(ChineseFont::simplifiedChineseFamily()));
    return face;
}

// The face that draws a word: the Latin one when it has the first character, else the
// Chinese one, as the sheet's font falls back.
const FaceMetrics &faceDrawing(const QString &word)
{
    // Needs a non-empty word; the words nearestStartOf returns never are.
    return latinFace().raw.supportsCharacter(word.at(0)) ? latinFace() : chineseFace();
}

qreal pointSizeOf(SheetTextStyle style)
{
    // Expectations take the size from the sheet's own font table, so they follow any change to a
    // style there.
    return RecordSheetFonts::font(style).pointSizeF();
}

// Checks that a text was drawn on one line with its point at (x, y) and at the style's size.
void verifyTextAt(const PdfReading &pdf, const QString &text, const QPointF &pointMm, SheetTextStyle style)
{
    // First the nearest word the text starts with, then the rest of the text on the same line,
    // then the left edge and expected top, and last the size derived from the box height.
    const std::optional<PdfWord> first = pdf.nearestStartOf(text, pointMm);
    QVERIFY2(first, qPrintable(QStringLiteral("\"%1\" is not on the page").arg(text)));
    QCOMPARE(pdf.runFrom(*first, text), text);

    const FaceMetrics &face = faceDrawing(first->text);
    const qreal sizePt = pointSizeOf(style);
    // Example: with a Latin ascent of 0.9, a drawing face's ascent of 0.8 and a 10 pt style, the
    // box top is expected 0.1 × 10 × 0.3528 ≈ 0.35 mm below the point; for a Latin word the offset
    // is zero.
    const qreal expectedTop = pointMm.y() + (latinFace().ascent - face.ascent) * sizePt * mmPerPoint;
    const QRectF &box = first->boxMm;
    // The second number is the point's y as measured, the design y shifted by however far the box
    // top is from where it was expected.
    const QString where = QStringLiteral("\"%1\" starts at (%2, %3), poppler box top %4, expected (%5, %6) top %7")
                              .arg(text)
                              .arg(box.left(), 0, 'f', 2)
                              .arg(pointMm.y() + box.top() - expectedTop, 0, 'f', 2)
                              .arg(box.top(), 0, 'f', 2)
                              .arg(pointMm.x(), 0, 'f', 2)
                              .arg(pointMm.y(), 0, 'f', 2)
                              .arg(expectedTop, 0, 'f', 2);
    QVERIFY2(std::abs(box.left() - pointMm.x()) <= positionToleranceMm, qPrintable(where));
    QVERIFY2(std::abs(box.top() - expectedTop) <= positionToleranceMm, qPrintable(where));

    // Poppler's box spans ascent plus descent of the drawing face, so dividing recovers the size:
    // a 4.94 mm box is 14 pt, and with ascent plus descent of 1.4 that gives 10 pt.
    const qreal drawnSizePt = box.height() / mmPerPoint / (face.ascent + face.descent);
    QVERIFY2(
        std::abs(drawnSizePt - sizePt) < 0.25,
        qPrintable(QStringLiteral("\"%1\" drawn at %2 pt, expected %3 pt").arg(text).arg(drawnSizePt).arg(sizePt)));
}

// One long-text area of the design, in millimetres, with the text that fills it.
struct Box
{
    LongText content;
    QRectF areaMm;
};

// The text areas as the sheet's design gives them.
const QList<Box> textBoxes{
    {LongText::Family, QRectF(38.10, 55.03, 142.08, 15.08)},
    {LongText::Work, QRectF(38.10, 86.78, 142.08, 15.08)},
    {LongText::Honor, QRectF(38.10, 105.83, 142.08, 15.08)},
    {LongText::Education, QRectF(38.10, 131.23, 142.08, 15.08)},
    {LongText::Training, QRectF(38.10, 150.28, 142.08, 11.38)},
};

// The 18 short values of the fixture record, keyed by column; values() checks each of them on the
// fixture PDF, and shortValuesOf is expected to produce the same 18 keys.
QHash<QString, QString> fixtureValues()
{
    return {
        {QStringLiteral("姓名"), QStringLiteral("张伟")},
        {QStringLiteral("性别"), QStringLiteral("女")},
        {QStringLiteral("民族"), QStringLiteral("汉族")},
        {QStringLiteral("政治面貌"), QStringLiteral("中共党员")},
        {QStringLiteral("出生日期"), QStringLiteral("1985/3/7")},
        {QStringLiteral("最高学历"), QStringLiteral("本科")},
        {QStringLiteral("户口所在地"), QStringLiteral("北京市海淀区")},
        {QStringLiteral("籍贯"), QStringLiteral("山东济南")},
        {QStringLiteral("身份证号码"), QStringLiteral("11010819850307002X")},
        {QStringLiteral("现居住地址"), QStringLiteral("朝阳区建国路88号")},
        {QStringLiteral("联系方式"), QStringLiteral("13800138000")},
        {QStringLiteral("第二联系方式"), QStringLiteral("010-65001234")},
        {QStringLiteral("班组名称"), QStringLiteral("生产一组")},
        {QStringLiteral("职位"), QStringLiteral("人事专员")},
        {QStringLiteral("职级"), QStringLiteral("三级")},
        {QStringLiteral("级别"), QStringLiteral("高级")},
        {QStringLiteral("证书编号"), QStringLiteral("ZS-2019-0042")},
        {QStringLiteral("发证日期"), QStringLiteral("2019/6/30")},
    };
}

// Far more lines than the box holds; each line starts with a marker that can be found.
QString honorMarker(int line)
{
    return QStringLiteral("荣誉%1：").arg(line, 2, 10, QLatin1Char('0'));
}

SheetLongTexts fixtureLongTexts()
{
    // Twenty honor lines, far more than the honor box holds, so longTextIsCutAtTheBoxBottom can
    // see where printing stops. The aggregate follows SheetLongTexts' member order; the tests read
    // it back through .honor and .education.
    QStringList honors;
    for (int line = 1; line <= 20; ++line)
        honors.append(honorMarker(line) + QStringLiteral("年度先进工作者"));
    return {
        QStringLiteral("父亲：张建国，退休教师\r\n母亲：李秀英，会计"),
        QStringLiteral("2007年至2012年在华北机械厂任技术员\n2012年起在本单位工作"),
        honors.join(u'\n'),
        QStringLiteral("2003年9月至2007年7月 北京理工大学 机械工程及自动化专业 本科 工学学士；"
                       "2010年9月至2013年7月 清华大学 工程管理专业 硕士（在职）"),
        QStringLiteral("2015年 安全生产管理培训"),
    };
}

// The words of a long text found in or near its box, widened below and right by more than a
// line so that text running over the box's edges is seen.
QList<PdfWord> wordsOfBox(const PdfReading &pdf, const QRectF &areaMm, const QString &longText)
{
    // One millimetre to the left and top, 10 mm to the right and 8 mm below: the honor box (38.10,
    // 105.83, 142.08 × 15.08) is searched over x 37.10–190.18 and y 104.83–128.91. A word counts
    // if its centre lies inside.
    const QRectF around = areaMm.adjusted(-1, -1, 10, 8);
    QString plain = longText;
    // Whitespace is removed because poppler's words never contain it; any word that is a substring
    // of the text qualifies.
    plain.remove(QRegularExpression(QStringLiteral("\\s")));
    QList<PdfWord> words;
    for (const PdfWord &word : pdf.words()) {
        if (around.contains(word.boxMm.center()) && plain.contains(word.text))
            words.append(word);
    }
    return words;
}

qreal longTextLineHeightMm()
{
    // The step between long-text lines is the Latin line height, ascent plus descent, at the
    // long-text size.
    return (latinFace().ascent + latinFace().descent) * pointSizeOf(SheetTextStyle::LongText) * mmPerPoint;
}

} // namespace

// Needed for SheetTextStyle to be a QTest data column read by QFETCH.
Q_DECLARE_METATYPE(SheetTextStyle)

class TestRecordSheet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void page();
    void title();
    void labels_data();
    void labels();
    void values_data();
    void values();
    void longTextStartsAtItsBox_data();
    void longTextStartsAtItsBox();
    void longTextIsCutAtTheBoxBottom();
    void longTextWrapsInsideTheBox();
    void chineseReadsBackAsDrawn();
    void printingTwiceGivesTheSamePage();
    void printerPutsTheSheetOnTheSameSpot_data();
    void printerPutsTheSheetOnTheSameSpot();

    void characterMapAgreesWithTheFontEngine_data();
    void characterMapAgreesWithTheFontEngine();
    void derivedChineseFaceKeepsEveryIdeograph();
    void shortValuesOfThePrintQuery_data();
    void shortValuesOfThePrintQuery();

    void previewStartsWithTheSheetsPrinterSettings();
    void previewSavesPdf_data();
    void previewSavesPdf();

private:
    QString writeFixturePdf(const QString &name, const std::function<void(TPrintFrm &)> &fill);

    // All PDFs of the run go into this temporary folder, which is removed when the test object is
    // destroyed.
    QTemporaryDir m_dir;
    QString m_fixturePdf;
    // The fixture PDF's reading, set once in initTestCase and only read by the tests that use it.
    std::optional<PdfReading> m_fixture;
};

QString TestRecordSheet::writeFixturePdf(const QString &name, const std::function<void(TPrintFrm &)> &fill)
{
    TPrintFrm sheet;
    fill(sheet);
    const QString path = m_dir.filePath(name);
    // An empty path tells the caller the sheet could not write the PDF.
    if (!sheet.writePdf(path))
        return {};
    return path;
}

void TestRecordSheet::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The fixture is written and read once here for all tests that read m_fixture; if any check
    // here fails, QtTest runs none of the test functions.
    m_fixturePdf = writeFixturePdf(QStringLiteral("fixture.pdf"), [](TPrintFrm &sheet) {
        sheet.setRecord(fixtureValues());
        sheet.setLongTexts(fixtureLongTexts());
    });
    QVERIFY(!m_fixturePdf.isEmpty());
    m_fixture.emplace(m_fixturePdf);
    QVERIFY2(m_fixture->error().isEmpty(), qPrintable(m_fixture->error()));
    QVERIFY(latinFace().raw.isValid());
    QVERIFY(chineseFace().raw.isValid());
}

void TestRecordSheet::page()
{
    QCOMPARE(m_fixture->pageCount(), 1);
    // The page size must be within 0.1 mm of the design in both directions.
    QVERIFY(std::abs(m_fixture->pageSizeMm().width() - 215.9) < 0.1);
    QVERIFY(std::abs(m_fixture->pageSizeMm().height() - 279.4) < 0.1);
}

void TestRecordSheet::title()
{
    verifyTextAt(*m_fixture, QStringLiteral("员工档案资料"), {69.32, 11.91}, SheetTextStyle::Title);
}

void TestRecordSheet::labels_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<SheetTextStyle>("style");
    const auto section = SheetTextStyle::SectionTitle;
    const auto field = SheetTextStyle::Field;
    // Each row is named by its label, so a failure names the label that moved.
    const auto row = [](const QString &text, QPointF point, SheetTextStyle style) {
        QTest::newRow(qPrintable(text)) << text << point << style;
    };
    row(QStringLiteral("基本资料"), {64.82, 24.08}, section);
    row(QStringLiteral("姓名"), {16.93, 30.96}, field);
    row(QStringLiteral("性别"), {65.88, 30.96}, field);
    row(QStringLiteral("民族"), {118.80, 30.96}, field);
    row(QStringLiteral("政治面貌"), {15.35, 37.31}, field);
    row(QStringLiteral("出生日期"), {65.35, 37.31}, field);
    row(QStringLiteral("最高学历"), {118.53, 36.25}, field);
    row(QStringLiteral("户口所在地"), {15.61, 42.86}, field);
    row(QStringLiteral("籍贯"), {68.53, 42.86}, field);
    row(QStringLiteral("身份证号码"), {116.95, 42.60}, field);
    row(QStringLiteral("现居住地址"), {15.61, 48.42}, field);
    row(QStringLiteral("联系方式"), {66.41, 48.42}, field);
    row(QStringLiteral("第二联系方式"), {115.89, 48.42}, field);
    row(QStringLiteral("家庭成员情况"), {15.61, 59.53}, field);
    row(QStringLiteral("工作资料"), {64.82, 73.29}, section);
    row(QStringLiteral("班组名称"), {15.61, 79.38}, field);
    row(QStringLiteral("职位"), {66.41, 79.38}, field);
    row(QStringLiteral("职级/职段"), {115.89, 79.38}, field);
    row(QStringLiteral("工作履历"), {15.61, 90.49}, field);
    row(QStringLiteral("个人荣誉"), {15.61, 111.65}, field);
    row(QStringLiteral("职业化塑造"), {64.82, 123.56}, section);
    row(QStringLiteral("学历信息"), {17.20, 133.61}, field);
    row(QStringLiteral("培训信息"), {17.20, 152.66}, field);
    row(QStringLiteral("岗位能力级别"), {15.08, 171.71}, field);
    row(QStringLiteral("级别"), {42.60, 165.36}, field);
    row(QStringLiteral("证书编号"), {42.60, 172.77}, field);
    row(QStringLiteral("发证日期"), {42.60, 180.18}, field);
}

void TestRecordSheet::labels()
{
    QFETCH(QString, text);
    QFETCH(QPointF, point);
    QFETCH(SheetTextStyle, style);
    verifyTextAt(*m_fixture, text, point, style);
}

void TestRecordSheet::values_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QPointF>("point");
    const auto row = [](const QString &column, QPointF point) { QTest::newRow(qPrintable(column)) << column << point; };
    row(QStringLiteral("姓名"), {38.10, 30.96});
    row(QStringLiteral("性别"), {91.02, 30.96});
    row(QStringLiteral("民族"), {138.11, 30.96});
    row(QStringLiteral("政治面貌"), {38.10, 36.78});
    row(QStringLiteral("出生日期"), {86.78, 36.51});
    row(QStringLiteral("最高学历"), {138.11, 36.51});
    row(QStringLiteral("户口所在地"), {38.10, 42.07});
    row(QStringLiteral("籍贯"), {86.78, 42.33});
    row(QStringLiteral("身份证号码"), {138.11, 42.33});
    row(QStringLiteral("现居住地址"), {38.10, 48.15});
    row(QStringLiteral("联系方式"), {86.78, 48.15});
    row(QStringLiteral("第二联系方式"), {138.11, 48.15});
    row(QStringLiteral("班组名称"), {38.10, 79.11});
    row(QStringLiteral("职位"), {86.78, 79.11});
    row(QStringLiteral("职级"), {138.11, 79.11});
    row(QStringLiteral("级别"), {82.55, 164.57});
    row(QStringLiteral("证书编号"), {82.55, 173.04});
    row(QStringLiteral("发证日期"), {82.55, 180.45});
}

void TestRecordSheet::values()
{
    QFETCH(QString, column);
    QFETCH(QPointF, point);
    // The expected text is the fixture's own value for the column, drawn in the field style at the
    // point.
    verifyTextAt(*m_fixture, fixtureValues().value(column), point, SheetTextStyle::Field);
}

void TestRecordSheet::longTextStartsAtItsBox_data()
{
    QTest::addColumn<int>("box");
    for (int box = 0; box < textBoxes.size(); ++box)
        QTest::newRow(qPrintable(longTextColumn(textBoxes[box].content))) << box;
}

void TestRecordSheet::longTextStartsAtItsBox()
{
    QFETCH(int, box);
    // A separate sheet is built only to read the long text back as the sheet holds it. Only its
    // first whitespace-separated piece is checked, since runFrom follows one line: for the family
    // text that is "父亲：张建国，退休教师", ending at the line break.
    TPrintFrm sheet;
    sheet.setLongTexts(fixtureLongTexts());
    const QString text = sheet.content().longText(textBoxes[box].content);
    const QString firstWord = text.section(QRegularExpression(QStringLiteral("\\s")), 0, 0);
    verifyTextAt(*m_fixture, firstWord, textBoxes[box].areaMm.topLeft(), SheetTextStyle::LongText);
}

void TestRecordSheet::longTextIsCutAtTheBoxBottom()
{
    const QRectF area = textBoxes[int(LongText::Honor)].areaMm;
    // Lines that fit entirely: if a line were 5 mm high, 15.08 mm holds 3, so markers 01–03 must
    // be on the page and 04–20 absent. Fewer than 20 is required, otherwise nothing would test the
    // cut.
    const int fittingLines = int(area.height() / longTextLineHeightMm());
    QVERIFY(fittingLines >= 1 && fittingLines < 20);

    const QString allText = m_fixture->allText();
    for (int line = 1; line <= 20; ++line) {
        const QString marker = honorMarker(line);
        if (line > fittingLines) {
            QVERIFY2(!allText.contains(marker),
                     qPrintable(marker + QStringLiteral(" is past the box bottom but printed")));
            continue;
        }
        // Lines follow each other at the Latin line height, the first at the box's top.
        const QPointF lineStart = area.topLeft() + QPointF(0, (line - 1) * longTextLineHeightMm());
        verifyTextAt(*m_fixture, marker + QStringLiteral("年度先进工作者"), lineStart, SheetTextStyle::LongText);
    }
    // Every honor word near the box may reach at most 0.2 mm below its bottom.
    for (const PdfWord &word : wordsOfBox(*m_fixture, area, fixtureLongTexts().honor))
        QVERIFY2(word.boxMm.bottom() <= area.bottom() + 0.2,
                 qPrintable(word.text + QStringLiteral(" reaches below the box")));
}

void TestRecordSheet::longTextWrapsInsideTheBox()
{
    const QRectF area = textBoxes[int(LongText::Education)].areaMm;
    const QList<PdfWord> words = wordsOfBox(*m_fixture, area, fixtureLongTexts().education);
    QSet<int> lineTops;
    QString text;
    for (const PdfWord &word : words) {
        QVERIFY2(word.boxMm.right() <= area.right() + 0.1,
                 qPrintable(word.text + QStringLiteral(" runs past the box")));
        QVERIFY2(word.boxMm.bottom() <= area.bottom() + 0.2,
                 qPrintable(word.text + QStringLiteral(" reaches below the box")));
        // Tops are keyed in tenths of a millimetre, so words on one line share a key; two or more
        // keys mean the paragraph took at least two lines.
        lineTops.insert(qRound(word.boxMm.top() * 10));
        text += word.text;
    }
    QVERIFY2(lineTops.size() >= 2, "the paragraph was not wrapped");
    QString expected = fixtureLongTexts().education;
    // Spaces are removed because the joined words carry none; the comparison also needs the words
    // in reading order and all of them inside the search area.
    expected.remove(u' ');
    QCOMPARE(text, expected);
}

void TestRecordSheet::chineseReadsBackAsDrawn()
{
    // The characters whose glyphs the CJK faces share with a Kangxi radical.
    for (const QString &text : {QStringLiteral("女"), QStringLiteral("生产一组"), QStringLiteral("人事专员")})
        QVERIFY2(m_fixture->allText().contains(text), qPrintable(text));
    // A glyph shared with a radical can be read back as the radical instead of the ideograph, so
    // any code point in the radical or stroke blocks tested here fails.
    for (QChar c : m_fixture->allText()) {
        const bool radicalOrStroke
            = (c.unicode() >= 0x2E80 && c.unicode() <= 0x2FDF) || (c.unicode() >= 0x31C0 && c.unicode() <= 0x31EF);
        QVERIFY2(!radicalOrStroke, qPrintable(QStringLiteral("U+%1 read back").arg(c.unicode(), 4, 16)));
    }
    // Chinese is drawn in the Simplified Chinese faces only, never a Japanese or other variant.
    const QStringList fonts = pdfFontNames(m_fixturePdf);
    QVERIFY2(fonts.contains(QStringLiteral("NotoSansCJKsc-Regular")), qPrintable(fonts.join(u' ')));
    QVERIFY2(fonts.contains(QStringLiteral("NotoSansCJKsc-Bold")), qPrintable(fonts.join(u' ')));
    // Any font whose name holds "CJK" without "CJKsc", ignoring case, counts as another variant
    // and fails.
    for (const QString &font : fonts) {
        const bool otherCjkVariant = font.contains(QStringLiteral("CJK"), Qt::CaseInsensitive)
            && !font.contains(QStringLiteral("CJKsc"), Qt::CaseInsensitive);
        QVERIFY2(!otherCjkVariant, qPrintable(font));
    }
}

void TestRecordSheet::printingTwiceGivesTheSamePage()
{
    // The same sheet first prints a different record, then the fixture record twice. Both later
    // prints must match the freshly written fixture word for word to 0.01 mm, so nothing from the
    // earlier record or from a previous print may remain in the sheet's state.
    TPrintFrm sheet;
    const SheetLongTexts earlier{QStringLiteral("上一位员工的家庭"), QStringLiteral("上一位员工的履历"),
                                 QStringLiteral("上一位员工的荣誉"), QStringLiteral("上一位员工的学历"),
                                 QStringLiteral("上一位员工的培训")};
    sheet.setRecord(
        {{QStringLiteral("姓名"), QStringLiteral("李四")}, {QStringLiteral("民族"), QStringLiteral("回族")}});
    sheet.setLongTexts(earlier);
    const QString firstPrint = m_dir.filePath(QStringLiteral("first.pdf"));
    QVERIFY(sheet.writePdf(firstPrint));

    sheet.setRecord(fixtureValues());
    sheet.setLongTexts(fixtureLongTexts());
    const QString secondPrint = m_dir.filePath(QStringLiteral("second.pdf"));
    QVERIFY(sheet.writePdf(secondPrint));
    const QString thirdPrint = m_dir.filePath(QStringLiteral("third.pdf"));
    QVERIFY(sheet.writePdf(thirdPrint));

    const PdfReading second(secondPrint);
    const PdfReading third(thirdPrint);
    QVERIFY(!second.allText().contains(QStringLiteral("上一位员工")));
    QVERIFY(!second.allText().contains(QStringLiteral("李四")));
    for (const PdfReading *reading : {&second, &third}) {
        QCOMPARE(reading->words().size(), m_fixture->words().size());
        for (int i = 0; i < reading->words().size(); ++i) {
            const PdfWord &word = reading->words()[i];
            const PdfWord &fresh = m_fixture->words()[i];
            QCOMPARE(word.text, fresh.text);
            QVERIFY(QLineF(word.boxMm.topLeft(), fresh.boxMm.topLeft()).length() < 0.01);
        }
    }
}

void TestRecordSheet::printerPutsTheSheetOnTheSameSpot_data()
{
    // Rows vary the printer's full-page mode and margins; the sheet must land on the same paper
    // spot in each.
    QTest::addColumn<bool>("fullPage");
    QTest::addColumn<qreal>("marginMm");
    QTest::newRow("sheet margins") << false << 10.0;
    QTest::newRow("full page") << true << 10.0;
    QTest::newRow("wide margins") << false << 25.0;
}

// The printer path (the preview prints through a QPrinter) lays the sheet out on paper
// coordinates whatever margins or full-page mode the printer has.
void TestRecordSheet::printerPutsTheSheetOnTheSameSpot()
{
    QFETCH(bool, fullPage);
    QFETCH(qreal, marginMm);
    QPrinter printer(QPrinter::HighResolution);
    // The sheet's printer settings come first; margins and full-page mode are then overridden, so
    // each row differs from them only there. Every row writes the same file, overwriting the
    // previous one.
    TPrintFrm::preparePrinter(printer);
    printer.setPageMargins(QMarginsF(marginMm, marginMm, marginMm, marginMm), QPageLayout::Millimeter);
    printer.setFullPage(fullPage);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString path = m_dir.filePath(QStringLiteral("printer.pdf"));
    printer.setOutputFileName(path);

    TPrintFrm sheet;
    sheet.setRecord(fixtureValues());
    sheet.setLongTexts(fixtureLongTexts());
    QVERIFY(sheet.render(printer));

    const PdfReading printed(path);
    QCOMPARE(printed.words().size(), m_fixture->words().size());
    for (int i = 0; i < printed.words().size(); ++i) {
        const PdfWord &word = printed.words()[i];
        QCOMPARE(word.text, m_fixture->words()[i].text);
        const qreal offset = QLineF(word.boxMm.topLeft(), m_fixture->words()[i].boxMm.topLeft()).length();
        // 0.05 mm allows only the rounding of a high-resolution printer, not a shift by any
        // margin.
        QVERIFY2(offset < 0.05, qPrintable(QStringLiteral("%1 moved %2 mm").arg(word.text).arg(offset)));
    }
}

void TestRecordSheet::characterMapAgreesWithTheFontEngine_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::newRow("Latin face (format 4)") << false;
    QTest::newRow("Chinese face (format 12)") << true;
}

// FreeType's own look-up is the reference for the map read from the font's table.
void TestRecordSheet::characterMapAgreesWithTheFontEngine()
{
    QFETCH(bool, chinese);
    const QRawFont &face = chinese ? chineseFace().raw : latinFace().raw;
    const Sfnt::CharacterMap map = Sfnt::readUnicodeCmap(face.fontTable("cmap"));
    QVERIFY(!map.isEmpty());
    // Every sample character is one UTF-16 unit, so the engine returns exactly one glyph index for
    // it. map.value gives 0 for a missing key, so a character the map lacks passes only where the
    // engine also returns glyph 0.
    const QString sample = QStringLiteral("Aa0/-€ÄΩжあ女一人姓名：，⼥㐀鿿\uFFFD");
    for (QChar c : sample) {
        const QList<quint32> engine = face.glyphIndexesForString(QString(c));
        QCOMPARE(engine.size(), 1);
        QVERIFY2(map.value(c.unicode()) == engine.first(),
                 qPrintable(QStringLiteral("U+%1: %2 vs %3")
                                .arg(c.unicode(), 4, 16)
                                .arg(map.value(c.unicode()))
                                .arg(engine.first())));
    }
}

void TestRecordSheet::derivedChineseFaceKeepsEveryIdeograph()
{
    QFont copyFont(ExtractableChineseFont::family());
    copyFont.setPixelSize(1000);
    const QRawFont copy = QRawFont::fromFont(copyFont);
    // The derived face must load under its own family, distinct from the source face's, so the two
    // are never confused by family look-up.
    QCOMPARE(copy.familyName(), ExtractableChineseFont::family());
    QVERIFY(copy.familyName() != chineseFace().raw.familyName());

    const Sfnt::CharacterMap original = Sfnt::readUnicodeCmap(chineseFace().raw.fontTable("cmap"));
    const Sfnt::CharacterMap copied = Sfnt::readUnicodeCmap(copy.fontTable("cmap"));
    QVERIFY(original.size() > 20000);
    int ideographs = 0;
    int lookAlikesLeftOut = 0;
    // Every Han letter must keep its glyph in the copy; other code points of the source that the
    // copy lacks are counted as removed.
    for (auto it = original.cbegin(); it != original.cend(); ++it) {
        const bool ideograph
            = QChar::script(it.key()) == QChar::Script_Han && QChar::category(it.key()) == QChar::Letter_Other;
        if (ideograph) {
            ++ideographs;
            QCOMPARE(copied.value(it.key()), it.value());
        } else if (!copied.contains(it.key())) {
            ++lookAlikesLeftOut;
        }
    }
    QVERIFY(ideographs > 20000);
    // 女 shares its glyph with the Kangxi radical U+2F25 in the source face, not in the copy.
    QCOMPARE(original.value(0x2F25), original.value(U'女'));
    QVERIFY(!copied.contains(0x2F25));
    QVERIFY(copy.supportsCharacter(QChar(u'女')));
    QVERIFY(!copy.supportsCharacter(0x2F25u));
    // Only look-alikes go: Latin, kana, punctuation stay.
    QVERIFY(lookAlikesLeftOut >= 214 && lookAlikesLeftOut < 1000);
    for (char32_t kept : {U'A', U'あ', U'，', U'：'})
        QCOMPARE(copied.value(kept), original.value(kept));
    // Writing the source map and reading it back must give the identical map.
    QCOMPARE(Sfnt::readUnicodeCmap(Sfnt::writeUnicodeCmap(original)), original);
}

void TestRecordSheet::shortValuesOfThePrintQuery_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("printed");
    QTest::newRow("text") << QStringLiteral("籍贯") << QVariant(QStringLiteral("山东济南"))
                          << QStringLiteral("山东济南");
    QTest::newRow("department alias") << QStringLiteral("班组名称") << QVariant(QStringLiteral("生产一组"))
                                      << QStringLiteral("生产一组");
    QTest::newRow("number") << QStringLiteral("联系方式") << QVariant(13800138000LL) << QStringLiteral("13800138000");
    // A null stored value prints as an empty string.
    QTest::newRow("null text") << QStringLiteral("民族") << QVariant() << QString();
    QTest::newRow("stored date") << QStringLiteral("出生日期") << QVariant(QStringLiteral("1985-03-07"))
                                 << QStringLiteral("1985-03-07");
    QTest::newRow("stored date, short digits")
        << QStringLiteral("出生日期") << QVariant(QStringLiteral("1985-3-7")) << QStringLiteral("1985-03-07");
    QTest::newRow("null date") << QStringLiteral("发证日期") << QVariant() << QString();
    // A database file may hold any text in a date column (an older program wrote one); a
    // server's date column holds dates only.
    if (!TestDatabase::onServer()) {
        QTest::newRow("empty date") << QStringLiteral("出生日期") << QVariant(QStringLiteral("")) << QString();
        QTest::newRow("not a date") << QStringLiteral("出生日期") << QVariant(QStringLiteral("不详"))
                                    << QStringLiteral("不详");
    }
}

void TestRecordSheet::shortValuesOfThePrintQuery()
{
    QFETCH(QString, column);
    QFETCH(QVariant, stored);
    QFETCH(QString, printed);
    // The department column is not stored on the person: a department is created with the value as
    // its name and the person refers to it through BMID. Every other column is stored on the
    // person directly.
    const bool isDepartment = column == QStringLiteral("班组名称");
    TestDatabase db;
    const int dept = db.addDepartment(1, isDepartment ? stored.toString() : QStringLiteral("研发部"));
    QVariantMap person{{QStringLiteral("BMID"), dept}};
    if (!isDepartment)
        person.insert(column, stored);
    const int id = db.addPerson(person);

    TDataModuleSMS data;
    data.setDatabase(db.settings());
    data.reconnect();
    // The record is loaded through the store and session the sheet itself uses, from the test
    // database.
    const std::optional<PersonRecord> sheetRecord = PersonStore(Session(data.AC_SMS)).loadForSheet(id);
    QVERIFY(sheetRecord);

    const QHash<QString, QString> values = TPrintFrm::shortValuesOf(&*sheetRecord);
    // shortValuesOf always gives all 18 columns and never an id; columns the record leaves unset
    // come out empty.
    QCOMPARE(values.size(), 18);
    QCOMPARE(values.value(column), printed);
    QVERIFY(!values.contains(QStringLiteral("id")));
    const QString anotherColumn = column == QStringLiteral("姓名") ? QStringLiteral("性别") : QStringLiteral("姓名");
    QCOMPARE(values.value(anotherColumn), QString());

    // A record that is gone prints an empty sheet.
    QVERIFY(!PersonStore(Session(data.AC_SMS)).loadForSheet(id + 1));
    // A null record gives the same 18 columns, all empty.
    const QHash<QString, QString> empty = TPrintFrm::shortValuesOf(nullptr);
    QCOMPARE(empty.size(), 18);
    for (const QString &value : empty)
        QVERIFY(value.isEmpty());
}

void TestRecordSheet::previewStartsWithTheSheetsPrinterSettings()
{
    QPrinter printer(QPrinter::HighResolution);
    TPrintFrm::preparePrinter(printer);
    const QPageLayout layout = printer.pageLayout();
    QCOMPARE(layout.pageSize().id(), QPageSize::Letter);
    QCOMPARE(layout.orientation(), QPageLayout::Portrait);
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    // All four margins must be 10 mm within 0.1 mm.
    QVERIFY(std::abs(margins.left() - 10) < 0.1 && std::abs(margins.top() - 10) < 0.1);
    QVERIFY(std::abs(margins.right() - 10) < 0.1 && std::abs(margins.bottom() - 10) < 0.1);
    QCOMPARE(printer.copyCount(), 1);
}

void TestRecordSheet::previewSavesPdf_data()
{
    // An empty file name means the dialog is cancelled; a path in a folder that does not exist
    // cannot be written and must raise pdfSaveFailed exactly once.
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("written");
    QTest::addColumn<bool>("failureReported");
    QTest::newRow("saved") << QStringLiteral("saved.pdf") << true << false;
    QTest::newRow("cancelled") << QString() << false << false;
    QTest::newRow("unwritable") << QStringLiteral("no-such-folder/saved.pdf") << false << true;
}

void TestRecordSheet::previewSavesPdf()
{
    QFETCH(QString, fileName);
    QFETCH(bool, written);
    QFETCH(bool, failureReported);
    const QString path = fileName.isEmpty() ? QString() : m_dir.filePath(fileName);
    // A file left by an earlier run would make the exists check pass on its own.
    if (!path.isEmpty())
        QFile::remove(path);

    TPrintFrm sheet;
    sheet.setRecord(fixtureValues());
    sheet.setLongTexts(fixtureLongTexts());
    // The file dialog is answered in advance with this path; nextFileNamePending being false
    // afterwards shows that the save dialog was asked and took it.
    FileDialog::setNextFileName(path);
    QSignalSpy failures(&sheet, &TPrintFrm::pdfSaveFailed);

    int previewPages = 0;
    bool modal = false;
    // showPreview blocks in the preview's modal loop, so this zero-delay timer fires inside it. It
    // finds the dialog as the active modal widget, records that it is modal and its page count,
    // triggers the save action only if it sits on the preview's tool bar, and then closes the
    // preview. If no preview is found, modal stays false and the test fails.
    QTimer::singleShot(0, this, [&] {
        auto *preview = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
        if (!preview)
            return;
        modal = preview->isModal();
        if (auto *pages = preview->findChild<QPrintPreviewWidget *>())
            previewPages = pages->pageCount();
        auto *toolBar = preview->findChild<QToolBar *>();
        auto *save = preview->findChild<QAction *>(QStringLiteral("savePdfAction"));
        if (toolBar && save && toolBar->actions().contains(save))
            save->trigger();
        preview->reject();
    });
    sheet.showPreview(nullptr);

    QVERIFY(modal);
    QCOMPARE(previewPages, 1);
    QVERIFY(!FileDialog::nextFileNamePending());
    QCOMPARE(QFile::exists(path), written);
    QCOMPARE(failures.size(), failureReported ? 1 : 0);
    if (written) {
        const PdfReading saved(path);
        // The saved PDF must read back with exactly the text of the fixture written directly.
        QCOMPARE(saved.allText(), m_fixture->allText());
    }
}

QTEST_MAIN(TestRecordSheet)
#include "TestRecordSheet.moc"
