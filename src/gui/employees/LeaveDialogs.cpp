/*
 * Three dialogs for employment changes. TLeaveFrm collects a leaving date, type and reason and
 * returns them together as one Leaving. TRehireFrm collects a rehire date. TLeaveTypesFrm lists
 * the types from a LeaveTypeStore and sends each add, rename or remove straight to the store, then
 * rebuilds its list. TLeaveFrm can open the types window through manageTypes and refills its combo
 * from the list that call returns. The two date dialogs start at today and share the okCancel
 * buttons, whose accept and reject end the modal exec.
 */
#include "LeaveDialogs.h"

#include "accounts/SignedInUser.h"
#include "gui/ui/HandlerGuard.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QDateEdit *todayPicker(const QString &objectName, QWidget *parent)
{
    auto *picker = new QDateEdit(QDate::currentDate(), parent);
    picker->setObjectName(objectName);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // Dates earlier than 1900-01-01 cannot be picked.
    picker->setMinimumDate(QDate(1900, 1, 1));
    return picker;
}

// "确定"/"取消" in the program's words, whatever the platform's own texts are.
QDialogButtonBox *okCancel(QDialog *dialog)
{
    auto *buttons = new QDialogButtonBox(dialog);
    QPushButton *ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("TBOk"));
    // Because OK is the default button, Enter accepts the dialog.
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("TBCancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace

TLeaveFrm::TLeaveFrm(const QString &whom, const QList<LeaveType> &types, QWidget *parent,
                     std::function<QList<LeaveType>()> manageTypes)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TLeaveFrm"));
    setWindowTitle(QStringLiteral("办理离职"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("为%1办理离职：").arg(whom), this));

    auto *form = new QFormLayout;
    DTPLeaveDate = todayPicker(QStringLiteral("DTPLeaveDate"), this);
    form->addRow(QStringLiteral("离职日期："), DTPLeaveDate);

    auto *typeRow = new QHBoxLayout;
    TCBLeaveType = new QComboBox(this);
    TCBLeaveType->setObjectName(QStringLiteral("TCBLeaveType"));
    TCBLeaveType->setMinimumWidth(160);
    typeRow->addWidget(TCBLeaveType, 1);
    if (manageTypes) {
        auto *manage = new QPushButton(QStringLiteral("维护类型…"), this);
        manage->setObjectName(QStringLiteral("TBLeaveTypes"));
        // With autoDefault off, this button never becomes the one Enter presses, so Enter still
        // means OK.
        manage->setAutoDefault(false);
        typeRow->addWidget(manage);
        // manageTypes is copied into the lambda, so the callback outlives the constructor's
        // parameter.
        connect(manage, &QPushButton::clicked, this, guarded([this, manageTypes] { showTypes(manageTypes()); }));
    }
    form->addRow(QStringLiteral("离职类型："), typeRow);

    TELeaveReason = new QPlainTextEdit(this);
    TELeaveReason->setObjectName(QStringLiteral("TELeaveReason"));
    TELeaveReason->setFixedHeight(90);
    form->addRow(QStringLiteral("离职原因："), TELeaveReason);
    m_reasonCount = new QLabel(this);
    form->addRow(QString(), m_reasonCount);
    layout->addLayout(form);
    layout->addWidget(okCancel(this));

    // The counter only shows and colours the length; typing is not limited, and whatever is typed
    // reaches leaving() in full.
    const auto countReason = [this] {
        const int used = int(TELeaveReason->toPlainText().size());
        m_reasonCount->setText(QStringLiteral("%1/%2字").arg(used).arg(Employment::kMaxReasonLength));
        m_reasonCount->setStyleSheet(used > Employment::kMaxReasonLength ? QStringLiteral("color: #c00000;")
                                                                         : QString());
    };
    connect(TELeaveReason, &QPlainTextEdit::textChanged, this, countReason);
    // Called once at the start so the label shows 0 of the maximum before any typing.
    countReason();
    showTypes(types);
}

void TLeaveFrm::showTypes(const QList<LeaveType> &types)
{
    // The chosen type id is saved before the combo is cleared. After the refill it is selected
    // again if that id still exists; otherwise the combo falls on the first type added.
    const QVariant chosen = TCBLeaveType->currentData();
    TCBLeaveType->clear();
    for (const LeaveType &type : types)
        TCBLeaveType->addItem(type.name, type.id);
    const int again = TCBLeaveType->findData(chosen);
    if (again >= 0)
        TCBLeaveType->setCurrentIndex(again);
}

Leaving TLeaveFrm::leaving() const
{
    // With no types listed, currentData is invalid and the type id comes out as 0.
    return {DTPLeaveDate->date(), TCBLeaveType->currentData().toInt(), TELeaveReason->toPlainText()};
}

TRehireFrm::TRehireFrm(const QString &whom, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TRehireFrm"));
    setWindowTitle(QStringLiteral("复职"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("%1再次入职，以前的任职记录保留不变。").arg(whom), this));
    auto *form = new QFormLayout;
    DTPRehireDate = todayPicker(QStringLiteral("DTPRehireDate"), this);
    form->addRow(QStringLiteral("入职日期："), DTPRehireDate);
    layout->addLayout(form);
    layout->addWidget(okCancel(this));
}

QDate TRehireFrm::rehireDate() const
{
    return DTPRehireDate->date();
}

TLeaveTypesFrm::TLeaveTypesFrm(LeaveTypeStore &store, const SignedInUser &user, QWidget *parent)
    : QDialog(parent), m_store(store), m_user(user)
{
    setObjectName(QStringLiteral("TLeaveTypesFrm"));
    setWindowTitle(QStringLiteral("离职类型"));
    auto *layout = new QHBoxLayout(this);
    m_types = new QListWidget(this);
    m_types->setObjectName(QStringLiteral("TLVLeaveTypes"));
    layout->addWidget(m_types, 1);
    auto *buttons = new QVBoxLayout;
    // Each button calls its member handler through guarded, and autoDefault is off so Enter does
    // not trigger add, rename or remove.
    const auto button = [&](const char *name, const QString &text, void (TLeaveTypesFrm::*handler)()) {
        auto *made = new QPushButton(text, this);
        made->setObjectName(QLatin1String(name));
        made->setAutoDefault(false);
        buttons->addWidget(made);
        connect(made, &QPushButton::clicked, this, guarded([this, handler] { (this->*handler)(); }));
    };
    button("TBAddLeaveType", QStringLiteral("添加"), &TLeaveTypesFrm::addType);
    button("TBRenameLeaveType", QStringLiteral("重命名"), &TLeaveTypesFrm::renameType);
    button("TBRemoveLeaveType", QStringLiteral("删除"), &TLeaveTypesFrm::removeType);
    buttons->addStretch();
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("TBCloseLeaveTypes"));
    // Each change has already been stored, so closing only ends the dialog.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    reload();
}

void TLeaveTypesFrm::reload()
{
    m_types->clear();
    for (const LeaveType &type : m_store.types()) {
        auto *item = new QListWidgetItem(type.name, m_types);
        // The id is kept in UserRole for selectedId; the shown name is only for display.
        item->setData(Qt::UserRole, type.id);
    }
}

int TLeaveTypesFrm::selectedId() const
{
    const QListWidgetItem *item = m_types->currentItem();
    // Rename and remove both start here, so with nothing selected they stop before any prompt or
    // store call.
    if (!item)
        throw Refusal(QStringLiteral("请先选中一个离职类型。"));
    return item->data(Qt::UserRole).toInt();
}

void TLeaveTypesFrm::addType()
{
    bool ok = false;
    const QString name = QInputDialog::getText(this, QStringLiteral("添加离职类型"), QStringLiteral("名称："),
                                               QLineEdit::Normal, QString(), &ok);
    // Cancel stores nothing; OK with an empty name passes the empty name on to the store.
    if (!ok)
        return;
    // The administrator flag goes with every call so the store can refuse anyone else.
    m_store.add(name, m_user.isAdministrator());
    reload();
}

void TLeaveTypesFrm::renameType()
{
    const int id = selectedId();
    bool ok = false;
    const QString name = QInputDialog::getText(this, QStringLiteral("重命名离职类型"), QStringLiteral("新名称："),
                                               QLineEdit::Normal, m_types->currentItem()->text(), &ok);
    if (!ok)
        return;
    m_store.rename(id, name, m_user.isAdministrator());
    reload();
}

void TLeaveTypesFrm::removeType()
{
    // reload runs only after the store returns; if the store throws, the list keeps showing what
    // it showed before.
    m_store.remove(selectedId(), m_user.isAdministrator());
    reload();
}
