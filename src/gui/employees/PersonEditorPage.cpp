/*
 * Runs the page for adding or editing an employee: a PersonForm, a hidden id field, a floating
 * department picker and the save, reset and back buttons. prepareAdd or prepareUpdate sets the
 * mode and fills the form before the page shows, and pageShown then resets the form in add mode
 * only. Save runs validate, then confirmConcerns, then insertPerson or updatePerson, and stops at
 * the first refusal. In update mode the identity and record as loaded are kept, so the checks and
 * the store can compare against them.
 */
#include "PersonEditorPage.h"

#include "PersonForm.h"
#include "accounts/Session.h"
#include "data/PersonFields.h"
#include "gui/ui/HandlerGuard.h"
#include "gui/ui/Messages.h"
#include "data/Database.h"
#include "data/DbValues.h"
#include "data/ResidentIdNumber.h"
#include "records/PersonRecord.h"
#include "data/TextHelpers.h"
#include "gui/departments/DepartmentTreeView.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using PersonFields::Field;

namespace {

QString addCaption()
{
    return QStringLiteral("添加联系人");
}

QString updateCaption()
{
    return QStringLiteral("修改联系人");
}

bool isDepartment(const Field &field)
{
    return field.column == PersonFields::departmentColumn();
}

} // namespace

PersonEditorPage::PersonEditorPage(const Session &session, QWidget *parent)
    : TitledPage(QStringLiteral("TeTS_AddMyLX"), QStringLiteral("Label51"), addCaption(), parent),
      m_database(session.database()), m_session(session)
{
    titleLabel()->setFont(QFont(QStringLiteral("宋体"), 9));
    titleLabel()->setStyleSheet(QStringLiteral("QLabel { color: #008080; background: transparent; border: none; }"));

    m_form = new PersonForm(this);
    body()->addWidget(m_form, 1);
    // Holds the edited person's id as text; only prepareUpdate writes it.
    TEMyLXID = new QLineEdit(this);
    TEMyLXID->setObjectName(QStringLiteral("TEMyLXID"));
    TEMyLXID->setReadOnly(true);
    TEMyLXID->hide();

    // The picker floats under the department's name, over whatever lies below it; it is taller
    // than the rest of the group "工作资料", so it belongs to the page rather than to the group.
    QGroupBox *workGroup = m_form->group(PersonFields::Group::Work);
    // The picker's parent is the page, and a click in the work group closes it through
    // eventFilter.
    TTVLB = new DepartmentPicker(QStringLiteral("TTVLB"), this);
    workGroup->installEventFilter(this);

    auto *buttons = new QHBoxLayout;
    TBMyLXCommit = addButton(buttons, "TBMyLXCommit", QStringLiteral("保存(&S)"));
    TBMyLXClear = addButton(buttons, "TBMyLXClear", QStringLiteral("重置"));
    TBBack = addButton(buttons, "TBBack", QStringLiteral("返回"));
    buttons->addStretch();
    body()->addLayout(buttons);

    connect(TBMyLXCommit, &QPushButton::clicked, this, guarded([this] { TBMyLXCommitClick(); }));
    connect(TBMyLXClear, &QPushButton::clicked, this, guarded([this] { ResetPersonEditor(); }));
    connect(TBBack, &QPushButton::clicked, this, &PersonEditorPage::backRequested);
    connect(m_form->pickerButton(), &QToolButton::clicked, this, guarded([this] { TeSpeedButton1Click(); }));
    connect(TTVLB, &DepartmentPicker::departmentPicked, this,
            [this](const DepartmentNode &department) { runGuarded([&] { TTVLBDblClick(department); }); });
}

bool PersonEditorPage::isAddMode() const
{
    return m_mode == Mode::Add;
}

void PersonEditorPage::setMode(Mode mode)
{
    m_mode = mode;
    titleLabel()->setText(mode == Mode::Add ? addCaption() : updateCaption());
}

void PersonEditorPage::prepareAdd(int deptId, const QString &deptName)
{
    m_form->setDepartment(deptId, deptName);
    // In add mode nothing of an earlier edit is kept.
    m_loaded.reset();
    m_loadedRecord.reset();
    setMode(Mode::Add);
}

bool PersonEditorPage::prepareUpdate(int personId)
{
    const std::optional<PersonRecord> person = PersonStore(m_session).load(personId);
    if (!person) {
        // Deleted meanwhile, or its department is gone: there is nothing to change.
        Messages::refuse(PersonStore::goneMessage());
        return false;
    }
    // These are written only after a successful load; a failed load leaves the mode and the
    // earlier state untouched.
    m_personId = personId;
    TEMyLXID->setText(QString::number(personId));
    // Whichever list asked, the long texts come exactly as stored, so that loading and saving
    // an unchanged record leaves it unchanged.
    m_form->load(*person);
    // The identity is taken from the form after load, so it is exactly what the user sees before
    // editing.
    m_loaded = m_form->identity();
    m_loadedRecord = person;
    setMode(Mode::Update);
    return true;
}

void PersonEditorPage::pageShown()
{
    // Only add mode clears the form; in update mode the loaded record stays on show.
    if (isAddMode())
        ResetPersonEditor();
    TTVLB->hide();
}

void PersonEditorPage::ResetPersonEditor()
{
    m_form->reset();
}

bool PersonEditorPage::validate()
{
    // Only the name and the mobile number are checked here.
    const std::optional<QString> refusal
        = personRefusal(m_form->text(PersonFields::nameColumn()), m_form->text(PersonFields::mobileColumn()));
    if (!refusal)
        return true;
    Messages::refuse(*refusal);
    return false;
}

bool PersonEditorPage::confirmConcerns()
{
    // In add mode the check gets id 0 and no loaded identity; in update mode it gets the person's
    // id and the identity as loaded.
    const QList<SaveConcern> concerns
        = PersonSaveCheck(m_database)
              .concerns(m_form->identity(), isAddMode() ? 0 : m_personId, isAddMode() ? std::nullopt : m_loaded);
    const QString keep = QStringLiteral("仍然保存");
    const QString change = QStringLiteral("返回修改");
    const QString aboutNumber = idNumberQuestion(concerns);
    // Index 0 is "仍然保存". Any other answer returns to the form with focus on the ID number.
    if (!aboutNumber.isEmpty() && Messages::choose(aboutNumber, {keep, change}) != 0) {
        m_form->idNumberEdit()->setFocus();
        return false;
    }
    const QString aboutDuplicates = duplicateQuestion(concerns);
    if (aboutDuplicates.isEmpty())
        return true;
    // 0 opens the first duplicate concern's first employee and cancels the save, 1 saves anyway,
    // and any other answer cancels.
    switch (Messages::choose(aboutDuplicates, {QStringLiteral("打开已有记录"), keep, change})) {
    case 0:
        for (const SaveConcern &concern : concerns) {
            if (concern.isDuplicate()) {
                emit detailRequested(concern.employees.first().id);
                break;
            }
        }
        return false;
    case 1:
        return true;
    default:
        return false;
    }
}

void PersonEditorPage::TBMyLXCommitClick()
{
    if (!validate())
        return;
    if (!confirmConcerns())
        return;
    if (isAddMode())
        insertPerson();
    else
        updatePerson();
}

PersonValues PersonEditorPage::formValues() const
{
    PersonValues values;
    // Builds one value per field, in PersonFields::all() order. The department is stored by id,
    // the ID number in normalized form, and dates as text.
    for (const Field &field : PersonFields::all()) {
        if (isDepartment(field))
            values.append(m_form->departmentId());
        else if (field.column == PersonFields::idNumberColumn())
            values.append(ResidentIdNumber::normalized(m_form->text(field.column)));
        else if (field.kind == PersonFields::Kind::Date)
            values.append(DbValues::dateText(m_form->date(field.column)));
        else
            values.append(m_form->text(field.column));
    }
    return values;
}

void PersonEditorPage::insertPerson()
{
    // Adding keeps the page open, whereas updatePerson goes back to the list.
    PersonStore(m_session).insert(formValues(), m_form->hireDate());
    Messages::beep();
    emit message(QStringLiteral("您已经成功地添加了一条记录！"));
    Messages::information(QStringLiteral("添加[") + Text::trimmed(m_form->text(PersonFields::nameColumn()))
                          + QStringLiteral("]已经成功！"));
}

void PersonEditorPage::updatePerson()
{
    // The record as loaded goes with the new values, so the store can compare the two.
    PersonStore(m_session).update(m_personId, formValues(), m_form->hireDate(), m_loadedRecord);
    // The dialog shows the trimmed name, while the status message uses the name untrimmed;
    // backRequested is emitted before the message.
    const QString name = m_form->text(PersonFields::nameColumn());
    Messages::information(QStringLiteral("修改[") + Text::trimmed(name) + QStringLiteral("]已经成功！"));
    emit backRequested();
    emit message(QStringLiteral("您已经成功地修改了") + name + QStringLiteral("的纪录！"));
}

void PersonEditorPage::TeSpeedButton1Click()
{
    TTVLB->popUnder(m_form->departmentNameEdit());
}

void PersonEditorPage::TTVLBDblClick(const DepartmentNode &department)
{
    // A picked department sets both the id that is saved and the name that is shown.
    m_form->setDepartment(department.id, department.name);
}

bool PersonEditorPage::eventFilter(QObject *watched, QEvent *event)
{
    // Any press inside the work group closes the picker; the event is still passed on, not
    // consumed.
    if (watched == m_form->group(PersonFields::Group::Work) && event->type() == QEvent::MouseButtonPress)
        TTVLB->hide();
    return TitledPage::eventFilter(watched, event);
}
