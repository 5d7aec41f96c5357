/*
 * Builds the employee editor's controls from the Person field table and moves values between them
 * and a record. The constructor lays out each group's fields and picks a control kind per field
 * with editorOf(). Every control except the hire date's goes into m_controls by column, so
 * setValue(), text() and date() can find it again. reset() and load() fill the controls while
 * m_filling is set, so the change signals connected in the constructor do not count the form's own
 * writes as the clerk's. Those flags decide whether a valid ID number may overwrite the birth date
 * and the sex.
 */
#include "PersonForm.h"

#include "gui/ui/OptionalDateEdit.h"
#include "gui/ui/RecordFormStyle.h"

#include "data/AppError.h"
#include "data/DbValues.h"
#include "data/ResidentIdNumber.h"
#include "records/PersonRecord.h"
#include "PersonFieldControls.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cassert>

using PersonFields::Field;
using PersonFields::Group;
using PersonFields::Kind;

namespace {

constexpr int kDepartmentNameWidth = 121;
constexpr int kLongTextHeight = 58;
constexpr int kFieldsPerRow = 3;

} // namespace

// The order of the checks matters. The department and sex columns are caught by column before
// choices or kind are looked at. A field with choices gets a combo box whatever its kind.
PersonForm::Editor PersonForm::editorOf(const Field &field)
{
    if (field.column == PersonFields::departmentColumn())
        return Editor::Department;
    // The one column edited by a pair of radio buttons rather than by a control of its own kind.
    if (field.column == PersonFields::sexColumn())
        return Editor::Sex;
    if (!field.choices.isEmpty())
        return Editor::Choice;
    switch (field.kind) {
    case Kind::Date:
        return Editor::Date;
    case Kind::LongText:
        return Editor::LongText;
    case Kind::Integer:
    case Kind::Text:
        break;
    }
    return Editor::Line;
}

PersonForm::PersonForm(QWidget *parent) : QWidget(parent)
{
    auto *groups = new QVBoxLayout(this);
    groups->setContentsMargins(0, 0, 0, 0);
    // Each grid has two columns per slot, a label and then its control. Column 2 * kFieldsPerRow
    // comes after the last slot and also holds the ID check label.
    for (Group group : {Group::Basic, Group::Work, Group::Career}) {
        auto *box = new QGroupBox(PersonFields::groupTitle(group), this);
        m_groups.insert(group, box);
        auto *grid = new QGridLayout(box);
        grid->setHorizontalSpacing(6);
        grid->setVerticalSpacing(6);
        // Column 6 takes the spare width, so the fields stay packed to the left and only the right
        // margin grows.
        grid->setColumnStretch(2 * kFieldsPerRow, 1);
        // The same label width in every group keeps the fields of the three groups aligned.
        for (int slot = 0; slot < kFieldsPerRow; ++slot)
            grid->setColumnMinimumWidth(2 * slot, RecordFormStyle::kLabelWidth);
        // Single-line fields fill rows three at a time; a multi-line box takes a row of its own.
        int row = 0;
        int slot = 0;
        for (const Field *listed : fieldsOf(group)) {
            const Field &field = *listed;
            QWidget *editor = createEditor(field, box);
            // A multi-line box first closes a partly filled row. With slot 2 used on row 1, it
            // goes to row 2 and spans columns 1 to 5, and the next field starts row 3 at slot 0.
            if (editorOf(field) == Editor::LongText) {
                if (slot > 0)
                    ++row;
                grid->addWidget(RecordFormStyle::fieldLabel(field.label, box), row, 0, Qt::AlignTop);
                grid->addWidget(editor, row, 1, 1, 2 * kFieldsPerRow - 1, Qt::AlignLeft);
                ++row;
                slot = 0;
                continue;
            }
            grid->addWidget(RecordFormStyle::fieldLabel(field.label, box), row, 2 * slot);
            grid->addWidget(editor, row, 2 * slot + 1, Qt::AlignLeft);
            if (field.column == PersonFields::idNumberColumn())
                addIdNumberCheck(grid, row);
            if (++slot == kFieldsPerRow) {
                ++row;
                slot = 0;
            }
        }
        // The row below the last used one stretches. If the last row is partly filled (slot > 0),
        // that row is row + 1. Otherwise row already points at the empty next row.
        grid->setRowStretch(slot > 0 ? row + 1 : row, 1);
        // Only the Career group takes extra vertical space on the page.
        groups->addWidget(box, group == Group::Career ? 1 : 0);
    }

    // While typing, a number is judged once it is as long as a number gets or holds what no number
    // holds; an 18-digit number typed digit by digit passes through 15 digits that are no number.
    connect(TeID, &QLineEdit::textEdited, this, [this] { checkIdNumber(false); });
    // On leaving the field, the number is judged whatever its length.
    connect(TeID, &QLineEdit::editingFinished, this, [this] { checkIdNumber(true); });
    // The cast holds while the birth date field is a Date kind without choices, for which
    // createEditor made a QDateEdit.
    auto *birthDate = static_cast<QDateEdit *>(control(PersonFields::birthDateColumn()));
    // Once set, the flag stays set until reset() or load(). A change made while the form fills
    // itself leaves the flag as it was.
    connect(birthDate, &QDateEdit::dateChanged, this, [this] { m_birthDateSet = m_birthDateSet || !m_filling; });
    // A click on the sex already shown is a choice too, though it toggles nothing.
    for (QRadioButton *sex : {TBYes, TBNo}) {
        connect(sex, &QRadioButton::toggled, this, [this] { m_sexSet = m_sexSet || !m_filling; });
        // clicked fires only for the user's click, so it sets the flag without looking at
        // m_filling.
        connect(sex, &QRadioButton::clicked, this, [this] { m_sexSet = true; });
    }
}

QVector<const Field *> PersonForm::fieldsOf(Group group)
{
    QVector<const Field *> fields;
    for (const Field &field : PersonFields::all()) {
        if (field.group == group)
            fields.append(&field);
    }
    // The hire date is appended after the table's own fields of whichever group it names.
    if (group == PersonFields::hireDateField().group)
        fields.append(&PersonFields::hireDateField());
    return fields;
}

QWidget *PersonForm::createEditor(const Field &field, QWidget *owner)
{
    // Matched by address, not by column. The hire date gets an OptionalDateEdit, which can be
    // empty. It is never entered in m_controls, so text() and date() cannot reach it, and
    // hireDate() reads it instead.
    if (&field == &PersonFields::hireDateField()) {
        DTPHireDate = new OptionalDateEdit(owner);
        DTPHireDate->setObjectName(PersonFieldControls::of(field).editor);
        DTPHireDate->setFixedWidth(RecordFormStyle::kFieldWidth);
        return DTPHireDate;
    }
    QWidget *editor = nullptr;
    switch (editorOf(field)) {
    // The department and sex editors are holders of several widgets. The holder is registered by
    // column, but values are read through TELBID and the radio buttons, never through the holder.
    case Editor::Department: {
        QWidget *holder = createDepartmentEditor(owner);
        m_controls.insert(field.column, holder);
        return holder;
    }
    case Editor::Sex:
        return createSexEditor(field, owner);
    case Editor::Choice: {
        auto *combo = new QComboBox(owner);
        combo->setEditable(true);
        // Typed text is kept in the edit line only and never added to the list of choices.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setMaxVisibleItems(8);
        combo->addItems(field.choices);
        combo->setFixedWidth(RecordFormStyle::kFieldWidth);
        editor = combo;
        break;
    }
    case Editor::Date: {
        auto *picker = new QDateEdit(owner);
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        picker->setMinimumDate(QDate(100, 1, 1));
        picker->setFixedWidth(RecordFormStyle::kFieldWidth);
        editor = picker;
        break;
    }
    case Editor::LongText: {
        auto *box = new QPlainTextEdit(owner);
        box->setFont(RecordFormStyle::labelFont());
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        box->setFixedSize(RecordFormStyle::kLongTextWidth, kLongTextHeight);
        editor = box;
        break;
    }
    case Editor::Line: {
        auto *edit = new QLineEdit(owner);
        edit->setFixedWidth(RecordFormStyle::kFieldWidth);
        // Only the ID number's line edit is kept in TeID, for the checks connected in the
        // constructor.
        if (field.column == PersonFields::idNumberColumn())
            TeID = edit;
        editor = edit;
        break;
    }
    }
    // Every other kind is named after its editor entry in PersonFieldControls and registered by
    // column.
    editor->setObjectName(PersonFieldControls::of(field).editor);
    m_controls.insert(field.column, editor);
    return editor;
}

QWidget *PersonForm::createDepartmentEditor(QWidget *owner)
{
    auto *holder = new QWidget(owner);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    // The name box shows a prompt until setDepartment() writes a name. TELBID, which stays hidden,
    // holds the id that text() returns for this column.
    TELB = new QLineEdit(QStringLiteral("请选择类别"), holder);
    TELB->setObjectName(QStringLiteral("TELB"));
    TELB->setReadOnly(true);
    TELB->setFixedWidth(kDepartmentNameWidth);
    TeSpeedButton1 = new QToolButton(holder);
    TeSpeedButton1->setObjectName(QStringLiteral("TeSpeedButton1"));
    TeSpeedButton1->setText(QStringLiteral("..."));
    TeSpeedButton1->setFixedSize(22, 22);
    TELBID = new QLineEdit(holder);
    TELBID->setObjectName(QStringLiteral("TELBID"));
    TELBID->setReadOnly(true);
    TELBID->hide();
    row->addWidget(TELB);
    row->addWidget(TeSpeedButton1);
    row->addStretch();
    holder->setFixedWidth(RecordFormStyle::kFieldWidth);
    return holder;
}

QWidget *PersonForm::createSexEditor(const Field &field, QWidget *owner)
{
    auto *holder = new QWidget(owner);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    TBYes = new QRadioButton(QStringLiteral("男"), holder);
    // TBYes takes the field's editor name from the control table, and TBNo has a fixed name of its
    // own.
    TBYes->setObjectName(PersonFieldControls::of(field).editor);
    TBNo = new QRadioButton(QStringLiteral("女"), holder);
    TBNo->setObjectName(QStringLiteral("TBNo"));
    row->addWidget(TBYes);
    row->addWidget(TBNo);
    row->addStretch();
    holder->setFixedWidth(RecordFormStyle::kFieldWidth);
    m_controls.insert(field.column, holder);
    return holder;
}

QWidget *PersonForm::control(const QString &column) const
{
    // QHash::value gives null for a column without a control, which the assert stops in debug
    // builds only.
    QWidget *widget = m_controls.value(column);
    // The form makes a control for every field it is asked about.
    assert(widget);
    return widget;
}

QGroupBox *PersonForm::group(Group group) const
{
    return m_groups.value(group);
}

void PersonForm::setValue(const Field &field, const QString &text, const QDate &date)
{
    QWidget *widget = control(field.column);
    switch (editorOf(field)) {
    // The department is changed only through setDepartment(), which is how reset() leaves it as it
    // was.
    case Editor::Department:
        break;
    case Editor::Sex:
        // Anything but "女" shows as the default "男".
        (text == QStringLiteral("女") ? TBNo : TBYes)->setChecked(true);
        break;
    case Editor::Choice: {
        auto *combo = static_cast<QComboBox *>(widget);
        // A text that is not among the choices is still shown, as the edit text, so a stored value
        // outside the list survives a load.
        const int index = combo->findText(text);
        if (index >= 0)
            combo->setCurrentIndex(index);
        else
            combo->setEditText(text);
        break;
    }
    case Editor::Date:
        static_cast<QDateEdit *>(widget)->setDate(date);
        break;
    case Editor::LongText:
        static_cast<QPlainTextEdit *>(widget)->setPlainText(text);
        break;
    case Editor::Line:
        static_cast<QLineEdit *>(widget)->setText(text);
        break;
    }
}

void PersonForm::reset()
{
    m_filling = true;
    for (const Field &field : PersonFields::all()) {
        // Date defaults are held as text and parsed here; other kinds take the default text as it
        // stands.
        const QDate date = field.kind == Kind::Date ? DbValues::parseDate(field.defaultValue) : QDate();
        setValue(field, field.defaultValue, date);
    }
    // The hire date has no default and is emptied.
    DTPHireDate->setValue(QDate());
    m_filling = false;
    // Cleared after the fill, so the next valid ID number may fill the birth date and sex again.
    m_birthDateSet = false;
    m_sexSet = false;
    // The same value that checkIdNumber passes when nothing is judged yet; here it clears the
    // label.
    showIdNumberProblem(ResidentIdNumber());
}

void PersonForm::load(const PersonRecord &record)
{
    m_filling = true;
    for (const Field &field : PersonFields::all()) {
        // The department comes with its name from the record, so the name box shows it without the
        // picker.
        if (editorOf(field) == Editor::Department)
            setDepartment(DbValues::toInt(record.value(field.column)), record.departmentName());
        else if (field.kind == Kind::Date)
            setValue(field, QString(), record.date(field.column));
        else
            setValue(field, record.text(field.column), QDate());
    }
    // A null value and an empty text both count as no hire date, so the picker shows empty instead
    // of parsing nothing.
    const QVariant hired = record.value(PersonFields::hireDateColumn());
    DTPHireDate->setValue(hired.isNull() || hired.toString().isEmpty() ? QDate()
                                                                       : record.date(PersonFields::hireDateColumn()));
    m_filling = false;
    // A stored value that is not the default was set by someone; an ID number corrected later
    // fills only what still holds the default or nothing.
    const QDate born = date(PersonFields::birthDateColumn());
    // The birth date counts as set unless it holds the field's default or the fixed value
    // 1899-12-30.
    m_birthDateSet = born != DbValues::parseDate(PersonFields::find(PersonFields::birthDateColumn())->defaultValue)
        && born != QDate(1899, 12, 30);
    m_sexSet = sexText() != PersonFields::find(PersonFields::sexColumn())->defaultValue;
    // Only the label is updated. fillFromIdNumber is not called, so a loaded record's birth date
    // and sex stay as stored.
    showIdNumberProblem(ResidentIdNumber::check(TeID->text()));
}

QVariant PersonForm::hireDate() const
{
    const QDate hired = DTPHireDate->value();
    // An invalid date from the picker becomes a null QVariant, which is written as NULL.
    return hired.isValid() ? QVariant(DbValues::dateText(hired)) : QVariant();
}

void PersonForm::addIdNumberCheck(QGridLayout *grid, int row)
{
    // In the margin right of the fields, from the ID number's row down: showing or hiding it
    // moves no field.
    TLIDCheck = new QLabel(grid->parentWidget());
    TLIDCheck->setObjectName(QStringLiteral("TLIDCheck"));
    TLIDCheck->setStyleSheet(QStringLiteral("QLabel { color: #c00000; }"));
    TLIDCheck->setWordWrap(true);
    TLIDCheck->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The ignored size policy keeps a long message from widening or heightening the grid.
    TLIDCheck->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    TLIDCheck->hide();
    // A row span of -1 reaches down to the grid's last row, in the stretch column after the
    // fields.
    grid->addWidget(TLIDCheck, row, 2 * kFieldsPerRow, -1, 1);
}

PersonIdentity PersonForm::identity() const
{
    return {text(PersonFields::nameColumn()), TeID->text(), text(PersonFields::mobileColumn()),
            date(PersonFields::birthDateColumn()), sexText()};
}

void PersonForm::checkIdNumber(bool complete)
{
    const ResidentIdNumber number = ResidentIdNumber::check(TeID->text());
    using Fault = ResidentIdNumber::Fault;
    // A number with no fault is not judged while it is shorter than 18 characters, so the label
    // stays hidden. A Characters or FullWidthDigits fault is shown at once. The full check shows
    // at 18 characters or when the field is left.
    const bool judged = complete || number.fault() == Fault::Characters || number.fault() == Fault::FullWidthDigits
        || number.number().size() >= 18;
    showIdNumberProblem(judged ? number : ResidentIdNumber());
    // Leaving the field without typing in it fills nothing: a record only opened stays as stored.
    if (number.isValid() && TeID->isModified())
        fillFromIdNumber(number);
}

void PersonForm::showIdNumberProblem(const ResidentIdNumber &number)
{
    // The margin holds a few words; the whole sentence is the tooltip, and the question on saving.
    TLIDCheck->setText(number.briefProblem());
    TLIDCheck->setToolTip(number.problem());
    TLIDCheck->setVisible(!number.problem().isEmpty());
}

void PersonForm::fillFromIdNumber(const ResidentIdNumber &number)
{
    // m_filling keeps these writes from marking the fields as set, so a corrected number can fill
    // them again.
    m_filling = true;
    if (!m_birthDateSet)
        static_cast<QDateEdit *>(control(PersonFields::birthDateColumn()))->setDate(number.birthDate());
    if (!m_sexSet)
        (number.sex() == QStringLiteral("女") ? TBNo : TBYes)->setChecked(true);
    m_filling = false;
}

QString PersonForm::text(const QString &column) const
{
    const Field *field = PersonFields::find(column);
    QWidget *widget = control(column);
    // A column missing from the field table is read as a line edit.
    switch (field ? editorOf(*field) : Editor::Line) {
    case Editor::Department:
        return departmentIdText();
    case Editor::Sex:
        return sexText();
    case Editor::Choice:
        return static_cast<QComboBox *>(widget)->currentText();
    case Editor::Date:
        // Dates are returned as text through DbValues::dateText, the same form that is stored.
        return DbValues::dateText(date(column));
    case Editor::LongText:
        return static_cast<QPlainTextEdit *>(widget)->toPlainText();
    case Editor::Line:
        break;
    }
    return static_cast<QLineEdit *>(widget)->text();
}

QDate PersonForm::date(const QString &column) const
{
    // qobject_cast gives null for any control that is no QDateEdit, which the assert stops in
    // debug builds.
    auto *picker = qobject_cast<QDateEdit *>(control(column));
    // Only date fields are read as dates.
    assert(picker);
    return picker->date();
}

QString PersonForm::sexText() const
{
    // Only TBYes is tested, so with neither button checked the text is 女.
    return TBYes->isChecked() ? QStringLiteral("男") : QStringLiteral("女");
}

void PersonForm::setDepartment(int id, const QString &name)
{
    // m_departmentId and TELBID are kept in step, and this is the only place either one is
    // written.
    m_departmentId = id;
    TELB->setText(name);
    TELBID->setText(QString::number(id));
}

QString PersonForm::departmentIdText() const
{
    return TELBID->text();
}

QString PersonForm::departmentName() const
{
    return TELB->text();
}
