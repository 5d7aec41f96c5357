#pragma once

#include "data/PersonFields.h"
#include "records/PersonSaveCheck.h"

#include <QDate>
#include <QHash>
#include <QMap>
#include <QWidget>

class PersonRecord;
class ResidentIdNumber;
class OptionalDateEdit;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

// The controls of one employee record on the editor page, in the three groups "基本资料",
// "工作资料" and "职业化塑造", each with its label. Which control edits which column, and the
// defaults and choices, come from the Person field table.
//
// Beside the ID number, TLIDCheck says what is wrong with it: once the number is as long as a
// number gets, or holds what no number holds, while it is typed, and whatever it lacks when the
// field is left. A valid number fills the birth date and the sex while they hold their defaults
// and the clerk has not set them; the fields it filled follow the number as it is corrected.
class PersonForm : public QWidget
{
    Q_OBJECT
public:
    explicit PersonForm(QWidget *parent = nullptr);

    // Puts every default back; the department stays.
    void reset();
    // Takes every column from an employee read with the department's name.
    void load(const PersonRecord &record);

    // The control's text as it stands, not trimmed: texts, choices, multi-line boxes.
    QString text(const QString &column) const;
    QDate date(const QString &column) const;
    // "男" when TBYes is selected, otherwise "女".
    QString sexText() const;
    // DTPHireDate, the current employment period's hire date: NULL when left empty, else yyyy-mm-dd.
    QVariant hireDate() const;
    // What the checks before saving compare.
    PersonIdentity identity() const;

    QLineEdit *idNumberEdit() const { return TeID; }

    void setDepartment(int id, const QString &name);
    int departmentId() const { return m_departmentId; }
    QString departmentIdText() const;
    QString departmentName() const;

    QGroupBox *group(PersonFields::Group group) const;
    // The read-only department name and the "..." button that opens the picker.
    QLineEdit *departmentNameEdit() const { return TELB; }
    QToolButton *pickerButton() const { return TeSpeedButton1; }

private:
    enum class Editor
    {
        Line,
        Choice,
        Sex,
        Date,
        LongText,
        Department
    };
    static Editor editorOf(const PersonFields::Field &field);

    QWidget *createEditor(const PersonFields::Field &field, QWidget *owner);
    QWidget *createDepartmentEditor(QWidget *owner);
    QWidget *createSexEditor(const PersonFields::Field &field, QWidget *owner);
    void setValue(const PersonFields::Field &field, const QString &text, const QDate &date);
    // The fields a group shows: those of the field table, and in "工作资料" the hire date after them.
    static QVector<const PersonFields::Field *> fieldsOf(PersonFields::Group group);
    QWidget *control(const QString &column) const;
    void addIdNumberCheck(QGridLayout *grid, int row);
    // Shows what is wrong with the ID number; `complete` when the clerk has left the field.
    void checkIdNumber(bool complete);
    void showIdNumberProblem(const ResidentIdNumber &number);
    void fillFromIdNumber(const ResidentIdNumber &number);

    QMap<PersonFields::Group, QGroupBox *> m_groups;
    QHash<QString, QWidget *> m_controls; // by column
    QRadioButton *TBYes = nullptr;
    QRadioButton *TBNo = nullptr;
    QLineEdit *TELB = nullptr;
    QLineEdit *TELBID = nullptr;
    QToolButton *TeSpeedButton1 = nullptr;
    OptionalDateEdit *DTPHireDate = nullptr;
    QLineEdit *TeID = nullptr;
    QLabel *TLIDCheck = nullptr;
    // Whether the clerk set the birth date or the sex since the form was reset or loaded (or it
    // was loaded with a value other than the default); a valid ID number fills only the others.
    bool m_birthDateSet = false;
    bool m_sexSet = false;
    // Set while the form itself changes values, so that only the clerk's changes count as set.
    bool m_filling = false;
    // The chosen department; TELBID shows it.
    int m_departmentId = 0;
};
