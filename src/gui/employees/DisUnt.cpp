/*
 * Shows one person's record in a fixed-size, read-only dialog. The constructor builds a group box
 * per field group, placing each PersonFields field from a geometry table, then adds an employment
 * group and four buttons. showPerson loads the record by column into those controls and runs the
 * dialog modally. The print, certificate and history handlers use m_personId and go through
 * guarded. The print handler needs a sheet from setRecordSheet, and the print and certificate
 * handlers throw when the record or sheet is missing.
 */
#include "DisUnt.h"

#include "accounts/Session.h"
#include "gui/ui/RecordFormStyle.h"

#include "gui/printing/PrintUnt.h"
#include "gui/ui/HandlerGuard.h"
#include "gui/ui/Messages.h"
#include "data/Database.h"
#include "data/DbValues.h"
#include "data/PersonFields.h"
#include "PersonFieldControls.h"
#include "gui/history/HistoryUnt.h"
#include "gui/printing/LeavingCertificatePreview.h"
#include "records/EmploymentStore.h"
#include "records/LeavingCertificate.h"
#include "records/PersonStore.h"

#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <array>

namespace {

using PersonFields::Field;
using PersonFields::Group;
using PersonFields::Kind;

// Used for both the record's dates and the employment periods.
const QString dateFormat = QStringLiteral("yyyy-MM-dd");
// The caption sits on the frame line, so that positions count from the top of the box as on
// the editor page rather than from below a caption band.
const QString groupBoxStyle = QStringLiteral(
    "QGroupBox { border: 1px solid #a8b8c8; border-radius: 3px; margin-top: 7px; }"
    "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 10px; padding: 0 3px; }");

// Equals groupLeft 8 plus groupWidth 735 plus an 8 px right margin.
constexpr int windowWidth = 751;
// The employment group "任职记录" stands below the three groups of the record.
constexpr int employmentTop = 689;
constexpr int employmentHeight = 150;
// That is 733 + 150 + 8 = 891. The employment box ends at 689 + 150 = 839, leaving room for the
// button row below it.
constexpr int windowHeight = 733 + employmentHeight + 8;
constexpr int groupLeft = 8;
constexpr int groupWidth = 735;
constexpr int groupGap = 8;
constexpr int lineFieldHeight = 21;
constexpr int labelGap = 4;
constexpr int buttonWidth = 80;
constexpr int buttonHeight = 27;

// Position inside the group box plus the box height. The width is always kLongTextWidth.
struct TextBoxPlace
{
    int x;
    int y;
    int height;
};

// Where a group puts its fields, as on the editor page: single-line fields three to a row,
// filling the rows from the top; multi-line boxes in the order the fields come.
struct GroupGeometry
{
    Group group;
    int top;
    int height;
    std::array<int, 3> fieldX;
    // Indexed by line-field count divided by three, so it needs one entry per started row of
    // three. textBoxes needs one entry per LongText field in the group.
    QList<int> rowY;
    QList<TextBoxPlace> textBoxes;
};

const QList<GroupGeometry> &groupGeometries()
{
    // The boxes span 8 to 256, 264 to 478 and 486 to 681, each 8 px apart. The employment box
    // starts at 681 + 8 = 689.
    static const QList<GroupGeometry> geometries{
        {Group::Basic, 8, 248, {81, 302, 557}, {15, 45, 72, 100}, {{80, 131, 86}}},
        {Group::Work, 264, 214, {80, 302, 558}, {17}, {{80, 47, 66}, {80, 119, 65}}},
        {Group::Career, 486, 195, {82, 314, 558}, {139}, {{80, 15, 54}, {80, 77, 55}}},
    };
    return geometries;
}

bool isMultiLine(const Field &field)
{
    // Only LongText fields get a multi-line box. Every other kind is shown as a single line.
    return field.kind == Kind::LongText;
}

// A missing record shows empty texts and the zero date, as NULL values read.
QString shownText(const Field &field, const PersonRecord *person)
{
    // The department column is read through departmentName(), not through the column's own text.
    if (field.column == PersonFields::departmentColumn())
        return person ? person->departmentName() : QString();
    // A missing record formats the zero date, so date fields never show empty.
    if (field.kind == Kind::Date)
        return (person ? person->date(field.column) : DbValues::zeroDate()).toString(dateFormat);
    return person ? person->text(field.column) : QString();
}

} // namespace

TDisFrm::TDisFrm(const Session &session, QWidget *parent)
    : QDialog(parent), m_database(session.database()), m_session(session)
{
    setObjectName(QStringLiteral("DisFrm"));
    setWindowTitle(QStringLiteral("员工详细信息"));
    // Only the title bar, system menu and close button are requested, and the size is fixed.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(windowWidth, windowHeight);

    buildGroups();
    buildEmploymentGroup();

    TePID = new QLineEdit(this);
    TePID->setObjectName(QStringLiteral("TePID"));
    TePID->setReadOnly(true);
    // Hidden, and holds the shown person's id as text.
    TePID->hide();

    const int buttonY = windowHeight - groupGap - 4 - buttonHeight;
    // closeX is 8 + 735 - 80 = 663. Each button further left steps 92 px, giving print at 571,
    // certificate at 479 and history at 387. buttonY is 891 - 8 - 4 - 27 = 852.
    const int closeX = groupLeft + groupWidth - buttonWidth;
    tefxButton1 = new QPushButton(QStringLiteral("打印(&P)"), this);
    tefxButton1->setObjectName(QStringLiteral("tefxButton1"));
    tefxButton1->setGeometry(closeX - 12 - buttonWidth, buttonY, buttonWidth, buttonHeight);
    // With auto-default off, pressing Enter in the dialog presses none of the buttons.
    tefxButton1->setAutoDefault(false);
    TBMyLXCommit = new QPushButton(QStringLiteral("关闭(&X)"), this);
    TBMyLXCommit->setObjectName(QStringLiteral("TBMyLXCommit"));
    TBMyLXCommit->setGeometry(closeX, buttonY, buttonWidth, buttonHeight);
    TBMyLXCommit->setAutoDefault(false);

    TBLeaveCert = new QPushButton(QStringLiteral("离职证明"), this);
    TBLeaveCert->setObjectName(QStringLiteral("TBLeaveCert"));
    TBLeaveCert->setGeometry(closeX - 2 * (12 + buttonWidth), buttonY, buttonWidth, buttonHeight);
    TBLeaveCert->setAutoDefault(false);
    TBLeaveCert->setToolTip(QStringLiteral("为已离职的员工开具离职证明"));

    TBHistory = new QPushButton(QStringLiteral("变更记录"), this);
    TBHistory->setObjectName(QStringLiteral("TBHistory"));
    TBHistory->setGeometry(closeX - 3 * (12 + buttonWidth), buttonY, buttonWidth, buttonHeight);
    TBHistory->setAutoDefault(false);
    TBHistory->setToolTip(QStringLiteral("该员工的新增、修改、离职、复职等记录"));

    connect(TBHistory, &QPushButton::clicked, this, guarded([this] { TBHistoryClick(); }));
    connect(tefxButton1, &QPushButton::clicked, this, guarded([this] { tefxButton1Click(); }));
    connect(TBLeaveCert, &QPushButton::clicked, this, guarded([this] { TBLeaveCertClick(); }));
    connect(TBMyLXCommit, &QPushButton::clicked, this, guarded([this] { TBMyLXCommitClick(); }));
}

void TDisFrm::buildGroups()
{
    for (const GroupGeometry &geometry : groupGeometries()) {
        auto *box = new QGroupBox(PersonFields::groupTitle(geometry.group), this);
        box->setGeometry(groupLeft, geometry.top, groupWidth, geometry.height);
        box->setStyleSheet(groupBoxStyle);
        // Reset per group, because positions count within each box.
        int lineFields = 0;
        int textBoxes = 0;
        // Fields are placed in the order PersonFields::all() gives them, filtered to this group.
        for (const Field &field : PersonFields::all()) {
            if (field.group != geometry.group)
                continue;
            if (isMultiLine(field)) {
                // Takes the next multi-line place. The group needs as many places as it has
                // LongText fields.
                const TextBoxPlace &at = geometry.textBoxes.at(textBoxes++);
                auto *text = new QPlainTextEdit(box);
                text->setReadOnly(true);
                text->setFont(RecordFormStyle::labelFont());
                text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
                placeField(text, field, QRect(at.x, at.y, RecordFormStyle::kLongTextWidth, at.height));
                // Kept by column so loadPerson can fill the box without knowing its group.
                m_textFields.insert(field.column, text);
            } else {
                auto *edit = new QLineEdit(box);
                edit->setReadOnly(true);
                placeField(edit, field,
                           QRect(geometry.fieldX.at(lineFields % 3), geometry.rowY.at(lineFields / 3),
                                 RecordFormStyle::kFieldWidth, lineFieldHeight));
                ++lineFields;
                m_lineFields.insert(field.column, edit);
            }
        }
    }
}

void TDisFrm::buildEmploymentGroup()
{
    auto *box = new QGroupBox(QStringLiteral("任职记录"), this);
    box->setGeometry(groupLeft, employmentTop, groupWidth, employmentHeight);
    box->setStyleSheet(groupBoxStyle);
    // Builds a read-only line at y 15 with its label placed to the left, as placeField does.
    const auto lineField = [&](const QString &objectName, const QString &caption, int x) {
        auto *edit = new QLineEdit(box);
        edit->setReadOnly(true);
        edit->setObjectName(objectName);
        edit->setGeometry(x, 15, RecordFormStyle::kFieldWidth, lineFieldHeight);
        QLabel *label = RecordFormStyle::fieldLabel(caption, box);
        label->setGeometry(x - labelGap - RecordFormStyle::kLabelWidth, 15, RecordFormStyle::kLabelWidth,
                           lineFieldHeight);
        label->setBuddy(edit);
        return edit;
    };
    TEHireDate = lineField(QStringLiteral("TEHireDate"), QStringLiteral("入职日期"), 81);
    TESeniority = lineField(QStringLiteral("TESeniority"), QStringLiteral("本单位工龄"), 302);
    TLVPeriods = new QTreeWidget(box);
    TLVPeriods->setObjectName(QStringLiteral("TLVPeriods"));
    TLVPeriods->setRootIsDecorated(false);
    TLVPeriods->setHeaderLabels({QStringLiteral("入职日期"), QStringLiteral("离职日期"), QStringLiteral("离职类型"),
                                 QStringLiteral("离职原因")});
    TLVPeriods->setColumnWidth(0, 90);
    TLVPeriods->setColumnWidth(1, 90);
    TLVPeriods->setColumnWidth(2, 100);
    // The list spans the box width less 10 px on each side and ends at y 142, inside the 150 px
    // box.
    TLVPeriods->setGeometry(10, 43, groupWidth - 20, employmentHeight - 51);
}

void TDisFrm::loadEmployment(int personId)
{
    // Emptied first, so loading another person does not add to the old rows.
    TLVPeriods->clear();
    const QList<EmploymentPeriod> periods = EmploymentStore(m_session).periods(personId);
    const auto shown = [](const QDate &date) { return date.isValid() ? date.toString(dateFormat) : QString(); };
    for (const EmploymentPeriod &period : periods) {
        auto *item = new QTreeWidgetItem(TLVPeriods);
        // A period without a hire date shows a fixed placeholder. An open period shows a status
        // text where the leave date would be.
        item->setText(0, period.hireDate.isValid() ? shown(period.hireDate) : QStringLiteral("未填"));
        item->setText(1, period.isOpen() ? QStringLiteral("在职") : shown(period.leaveDate));
        item->setText(2, period.leaveType);
        item->setText(3, period.leaveReason);
        item->setToolTip(3, period.leaveReason);
    }
    // Hire date and seniority come from the last period in the list. With no periods, both fields
    // are left empty.
    TEHireDate->setText(periods.isEmpty() ? QString() : shown(periods.last().hireDate));
    TESeniority->setText(periods.isEmpty() ? QString() : Employment::serviceText(periods, QDate::currentDate()));
    // The certificate is offered only when there is a period and the last one has ended.
    TBLeaveCert->setEnabled(!periods.isEmpty() && !periods.last().isOpen());
}

void TDisFrm::placeField(QWidget *control, const Field &field, const QRect &place)
{
    // The control's object name comes from PersonFieldControls, and its label's name is that name
    // plus Label.
    control->setObjectName(PersonFieldControls::of(field).detail);
    control->setGeometry(place);

    QLabel *label = RecordFormStyle::fieldLabel(field.label, control->parentWidget());
    label->setObjectName(PersonFieldControls::of(field).detail + QStringLiteral("Label"));
    // The label is aligned with the top of the control and uses single-line height, even beside a
    // multi-line box.
    label->setGeometry(place.left() - labelGap - RecordFormStyle::kLabelWidth, place.top(),
                       RecordFormStyle::kLabelWidth, lineFieldHeight);
    label->setBuddy(control);
}

void TDisFrm::setRecordSheet(TPrintFrm *sheet)
{
    // Drops the old sheet's connections to this dialog, so only the current sheet reports PDF
    // failures. Passing nullptr detaches without attaching anything.
    if (m_sheet)
        disconnect(m_sheet, nullptr, this, nullptr);
    m_sheet = sheet;
    if (m_sheet)
        connect(m_sheet, &TPrintFrm::pdfSaveFailed, this, &TDisFrm::showPdfSaveFailure);
}

void TDisFrm::showPerson(int personId)
{
    // The data is loaded before exec(), so the dialog opens filled. exec() blocks until the dialog
    // closes.
    loadPerson(personId);
    exec();
}

void TDisFrm::clearLongTexts()
{
    for (QPlainTextEdit *text : std::as_const(m_textFields))
        text->clear();
}

void TDisFrm::loadPerson(int personId)
{
    clearLongTexts();
    const std::optional<PersonRecord> person = PersonStore(m_session).load(personId);
    for (const Field &field : PersonFields::all()) {
        // A person who is not found fills every field with empty text or the zero date.
        const QString text = shownText(field, person ? &*person : nullptr);
        // QMap::value gives nullptr for a column with no control, so such a field is skipped.
        if (QPlainTextEdit *box = m_textFields.value(field.column)) {
            box->setPlainText(text);
        } else if (QLineEdit *edit = m_lineFields.value(field.column)) {
            edit->setText(text);
            // Moves the cursor back so the start of a long value is what shows.
            edit->setCursorPosition(0);
        }
    }
    loadEmployment(personId);
    // Set after loading. The button handlers act on this id.
    m_personId = personId;
    TePID->setText(QString::number(personId));
}

void TDisFrm::TBLeaveCertClick()
{
    const std::optional<LeavingCertificate> certificate
        = LeavingCertificate::of(m_session, m_personId, QDate::currentDate());
    // No certificate means the person could not be read for today, so the click ends with
    // RecordGoneError.
    if (!certificate)
        throw RecordGoneError(QStringLiteral("该员工已不存在（可能刚被他人删除），无法开具离职证明。"));
    PagePreview preview = LeavingCertificatePreview::of(*certificate);
    preview.setRunner(m_certificateRunner);
    // Save failures from the preview show the same message as failures from the record sheet.
    preview.onPdfSaveFailed([this](const QString &path) { showPdfSaveFailure(path); });
    preview.show(this);
}

void TDisFrm::TBHistoryClick()
{
    // Created on first use, parented to this dialog, and reused after that.
    if (!m_history)
        m_history = new THistoryFrm(m_database, this);
    // The name is read from the name column's line edit, so that column has to be built as a
    // single-line field.
    m_history->loadPerson(m_personId, m_lineFields.value(PersonFields::nameColumn())->text());
    // When a runner is set, it replaces the modal exec().
    if (m_historyRunner)
        m_historyRunner(*m_history);
    else
        m_history->exec();
}

void TDisFrm::tefxButton1Click()
{
    if (!m_sheet)
        throw AppError(QStringLiteral("未找到打印窗口"));
    // Read again from the store, so the sheet reflects the database rather than the texts on
    // screen.
    const std::optional<PersonRecord> person = PersonStore(m_session).loadForSheet(m_personId);
    const PersonRecord *record = person ? &*person : nullptr;
    // A missing record gives empty long texts and passes null to shortValuesOf.
    const auto longText = [&](LongText which) { return record ? record->text(longTextColumn(which)) : QString(); };
    m_sheet->setLongTexts({longText(LongText::Family), longText(LongText::Work), longText(LongText::Honor),
                           longText(LongText::Education), longText(LongText::Training)});
    m_sheet->setRecord(TPrintFrm::shortValuesOf(record));
    m_sheet->showPreview(this);
}

void TDisFrm::TBMyLXCommitClick()
{
    // Closing ends the exec() started by showPerson.
    close();
}

void TDisFrm::showPdfSaveFailure(const QString &path)
{
    Messages::error(QStringLiteral("无法保存PDF文件：") + path);
}
