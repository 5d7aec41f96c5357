/*
 * Runs a fixed-size modal dialog that adds a department below the one selected in the trees' bm
 * tree. Each show that the program itself triggers copies the selection into m_parentId, the
 * hidden TeID and the grey parent edit, and empties the name edit. Save refuses an empty name;
 * otherwise it stores the department with the parent id, the name and the session user's number,
 * reloads the trees and accepts. Close rejects, leaving the data untouched.
 */
#include "AddPersonUnt.h"

#include "accounts/Session.h"
#include "data/Database.h"
#include "records/DepartmentStore.h"
#include "DeptTrees.h"
#include "gui/ui/HandlerGuard.h"
#include "gui/ui/Messages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QVBoxLayout>

TAddPersonFrm::TAddPersonFrm(const Session &session, DeptTrees &trees, QWidget *parent)
    : QDialog(parent), m_session(session), m_trees(trees)
{
    setObjectName(QStringLiteral("AddPersonFrm"));
    setWindowTitle(QStringLiteral("添加班组类别"));
    setFixedSize(334, 225);

    // The new name's edit is made first so that it heads the tab order.
    TEADdLB = new QLineEdit(this);
    TEADdLB->setObjectName(QStringLiteral("TEADdLB"));
    TEADdLBParent = new QLineEdit(this);
    TEADdLBParent->setObjectName(QStringLiteral("TEADdLBParent"));
    TEADdLBParent->setReadOnly(true);
    // Being disabled, the parent edit takes no focus, so Tab cycles only through the name edit and
    // the two buttons.
    TEADdLBParent->setEnabled(false);
    // Grey, yet the parent's name must stay readable on it.
    QPalette grey = TEADdLBParent->palette();
    grey.setColor(QPalette::Disabled, QPalette::Base, QColor(Qt::lightGray));
    grey.setColor(QPalette::Disabled, QPalette::Text, QColor(Qt::black));
    TEADdLBParent->setPalette(grey);
    TeID = new QLineEdit(this);
    TeID->setObjectName(QStringLiteral("TeID"));
    TeID->setReadOnly(true);
    // TeID is never put into a layout; it only holds the parent id as text.
    TeID->hide();

    Label1 = new QLabel(QStringLiteral("上级类别名称:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("新班组类别名称:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));

    TeButton2 = new QPushButton(QStringLiteral("保存(&S)"), this);
    TeButton2->setObjectName(QStringLiteral("TeButton2"));
    // As the default button, Save is pressed by Enter typed in the name edit.
    TeButton2->setDefault(true);
    TeButton1 = new QPushButton(QStringLiteral("关闭"), this);
    TeButton1->setObjectName(QStringLiteral("TeButton1"));
    setTabOrder(TEADdLB, TeButton2);
    setTabOrder(TeButton2, TeButton1);

    MyStatusBar = new QStatusBar(this);
    MyStatusBar->setObjectName(QStringLiteral("MyStatusBar"));
    MyStatusBar->setSizeGripEnabled(false);
    auto *panel = new QLabel(MyStatusBar);
    panel->setFixedWidth(500);
    MyStatusBar->addWidget(panel);

    auto *fields = new QGridLayout;
    fields->setContentsMargins(24, 24, 24, 0);
    fields->setVerticalSpacing(16);
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(TEADdLBParent, 0, 1);
    fields->addWidget(Label2, 1, 0);
    fields->addWidget(TEADdLB, 1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(TeButton2);
    buttons->addSpacing(24);
    buttons->addWidget(TeButton1);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(fields);
    layout->addStretch();
    layout->addLayout(buttons);
    layout->addStretch();
    layout->addWidget(MyStatusBar);

    connect(TeButton2, &QPushButton::clicked, this, guarded([this] { TeButton2Click(); }));
    connect(TeButton1, &QPushButton::clicked, this, guarded([this] { TeButton1Click(); }));
}

void TAddPersonFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Shows the window system sends, such as restoring after minimizing, are skipped, so only the
    // show started by exec() refills the fields and a typed name survives a restore.
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void TAddPersonFrm::FormShow()
{
    const std::optional<DepartmentNode> parent = m_trees.bmTree()->selectedDepartment();
    // With nothing selected the parent id is 0 and both edits show empty text.
    m_parentId = parent ? parent->id : 0;
    TeID->setText(parent ? QString::number(parent->id) : QString());
    TEADdLBParent->setText(parent ? parent->name : QString());
    TEADdLB->clear();
    TEADdLB->setFocus();
}

void TAddPersonFrm::TeButton2Click()
{
    // Blanks are a name: only an edit with no characters at all is refused.
    if (TEADdLB->text().isEmpty()) {
        Messages::refuse(QStringLiteral("请输入要添加的类别的名称!"));
        TEADdLB->setFocus();
        return;
    }
    // If this throws, the reload and accept() below are skipped and the dialog stays open with the
    // typed name.
    DepartmentStore(m_session).addDepartment(m_parentId, TEADdLB->text(), m_session.user().number);
    // The trees are reloaded before the dialog closes, so the new department is already in them
    // when exec() returns.
    m_trees.ReloadDeptTrees();
    accept();
}

void TAddPersonFrm::TeButton1Click()
{
    // reject() ends exec() without any change to the stored departments.
    reject();
}
