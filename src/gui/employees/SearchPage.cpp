/*
 * Builds the employee search page: a radio group choosing mobile or name search, an input beside
 * an employment status choice, the shared PersonListView and a row of buttons. Every handler runs
 * through guarded or runGuarded. A search stores its kind and text in m_lastKind and m_lastTyped,
 * so a status change, a leave or a rehire can run it again through searchAgain; before the first
 * search m_lastKind is -1 and nothing runs. Delete, update, leave and rehire act on the ticked
 * rows, export on the rows shown.
 */
#include "SearchPage.h"

#include "EmploymentActions.h"
#include "PersonListExport.h"
#include "PersonListView.h"
#include "PersonRowActions.h"
#include "records/PersonStore.h"
#include "gui/ui/HandlerGuard.h"
#include "gui/ui/Messages.h"
#include "accounts/Session.h"
#include "data/Database.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

using SearchKind = PersonStore::SearchKind;

// The three texts that change with the search kind: the radio caption, the input group's title and
// the message shown when the input is empty.
struct KindTexts
{
    QString item;
    QString inputCaption;
    QString emptyInput;
};

KindTexts textsOf(SearchKind kind)
{
    // Every kind other than Mobile gets the name texts.
    if (kind == SearchKind::Mobile)
        return {QStringLiteral("按手机查询（支持模糊查询）"), QStringLiteral("请输入要查询的手机号码"),
                QStringLiteral("请输入您要查询的手机号码")};
    return {QStringLiteral("按姓名查询（支持模糊查询）"), QStringLiteral("请输入要查询的人员姓名"),
            QStringLiteral("请输入您要查询的姓名")};
}

} // namespace

SearchPage::SearchPage(const Session &session, QWidget *parent)
    : TitledPage(QStringLiteral("TETS_QueryMobile"), QStringLiteral("Label63"), QStringLiteral("查询员工信息"), parent),
      m_session(session)
{
    TRGQuery = new QGroupBox(QStringLiteral("请选择查询的种类"), this);
    TRGQuery->setObjectName(QStringLiteral("TRGQuery"));
    auto *kinds = new QGridLayout(TRGQuery);
    m_queryKinds = new QButtonGroup(TRGQuery);
    // Each radio button's group id and grid column are the kind's integer value, so checkedId
    // converts straight back to SearchKind.
    for (SearchKind kind : {SearchKind::Mobile, SearchKind::Name}) {
        const int item = int(kind);
        auto *button = new QRadioButton(textsOf(kind).item, TRGQuery);
        button->setObjectName(QStringLiteral("TRGQueryItem%1").arg(item));
        m_queryKinds->addButton(button, item);
        kinds->addWidget(button, 0, item);
    }
    body()->addWidget(TRGQuery);

    // The title starts with the mobile texts because the mobile button is checked below.
    TGBQuery = new QGroupBox(textsOf(SearchKind::Mobile).inputCaption, this);
    TGBQuery->setObjectName(QStringLiteral("TGBQuery"));
    auto *input = new QHBoxLayout(TGBQuery);
    TSEQuery = new QLineEdit(TGBQuery);
    TSEQuery->setObjectName(QStringLiteral("TSEQuery"));
    input->addWidget(TSEQuery);
    TCBStatusMobile = EmploymentActions::makeStatusChoice(QStringLiteral("TCBStatusMobile"), TGBQuery);
    input->addWidget(TCBStatusMobile);
    body()->addWidget(TGBQuery);

    TLVMobile = new PersonListView(QStringLiteral("TLVMobile"), this);
    body()->addWidget(TLVMobile, 1);

    auto *buttons = new QHBoxLayout;
    TBQueryMobile = addButton(buttons, "TBQueryMobile", QStringLiteral("查询"));
    TBDeleteMobile = addButton(buttons, "TBDeleteMobile", QStringLiteral("删除"));
    TBUpdateMobile = addButton(buttons, "TBUpdateMobile", QStringLiteral("修改"));
    TBExportMobile = addButton(buttons, "TBExportMobile", QStringLiteral("导出"));
    TBLeaveMobile = addButton(buttons, "TBLeaveMobile", QStringLiteral("办理离职"));
    TBRehireMobile = addButton(buttons, "TBRehireMobile", QStringLiteral("复职"));
    TBBackMobile = addButton(buttons, "TBBackMobile", QStringLiteral("返回"));
    buttons->addStretch();
    body()->addLayout(buttons);
    // The page's default button: Enter in the input runs the search.
    TBQueryMobile->setDefault(true);

    // Checked before the connect below, so this first check does not run TRGQueryClick.
    m_queryKinds->button(int(SearchKind::Mobile))->setChecked(true);
    // idToggled also fires for the button turned off; only the one turned on retitles the input.
    connect(m_queryKinds, &QButtonGroup::idToggled, this, [this](int item, bool checked) {
        if (checked)
            runGuarded([&] { TRGQueryClick(item); });
    });
    connect(TBQueryMobile, &QPushButton::clicked, this, guarded([this] { TBQueryMobileClick(); }));
    // Enter goes through the button's click, so the search runs under the same guard as a mouse
    // click.
    connect(TSEQuery, &QLineEdit::returnPressed, TBQueryMobile, &QPushButton::click);
    connect(TBDeleteMobile, &QPushButton::clicked, this, guarded([this] { TBDeleteMobileClick(); }));
    connect(TBUpdateMobile, &QPushButton::clicked, this, guarded([this] { TBUpdateMobileClick(); }));
    connect(TBExportMobile, &QPushButton::clicked, this, guarded([this] { TBExportMobileClick(); }));
    connect(TBLeaveMobile, &QPushButton::clicked, this, guarded([this] { TBLeaveMobileClick(); }));
    connect(TBRehireMobile, &QPushButton::clicked, this, guarded([this] { TBRehireMobileClick(); }));
    connect(TCBStatusMobile, &QComboBox::currentIndexChanged, this, guarded([this] { TCBStatusMobileChange(); }));
    connect(TBBackMobile, &QPushButton::clicked, this, &SearchPage::backRequested);
    connect(TLVMobile, &PersonListView::rowActivated, this, &SearchPage::detailRequested);
}

void SearchPage::allowEditing(bool allowed)
{
    TBDeleteMobile->setEnabled(allowed);
    TBUpdateMobile->setEnabled(allowed);
}

void SearchPage::TRGQueryClick(int item)
{
    TGBQuery->setTitle(textsOf(SearchKind(item)).inputCaption);
}

void SearchPage::TBQueryMobileClick()
{
    // checkedId is the kind's integer, since the buttons were added with it.
    const auto kind = SearchKind(m_queryKinds->checkedId());
    const QString typed = TSEQuery->text();
    // An empty input is refused with the kind's own message; no search runs and the list stays as
    // it was.
    if (typed.isEmpty()) {
        Messages::refuse(textsOf(kind).emptyInput);
        return;
    }
    const int count = runSearch(int(kind), typed);
    Messages::beep();
    emit message(QStringLiteral("共检索到%1条符合条件的记录！").arg(count));
}

int SearchPage::runSearch(int kind, const QString &typed, bool anotherView)
{
    // The status choice is read on every run, so searchAgain applies the current choice to the old
    // text.
    const EmploymentFilter filter = EmploymentActions::chosenFilter(*TCBStatusMobile);
    DbCursor found = PersonStore(m_session).search(m_session.user().number, SearchKind(kind), typed, filter);
    // Stored only after the search returns; if it throws, the previous last search is kept.
    m_lastKind = kind;
    m_lastTyped = typed;
    // Columns are fitted before filling, so whether the leaving date column shows matches the
    // filter the rows were read with.
    EmploymentActions::fitColumns(*TLVMobile, filter);
    // refill keeps ticks and highlight by id; fill starts every row unticked.
    return anotherView ? TLVMobile->refill(found) : TLVMobile->fill(found);
}

void SearchPage::searchAgain(bool anotherView)
{
    // -1 means no search has run yet.
    if (m_lastKind >= 0)
        runSearch(m_lastKind, m_lastTyped, anotherView);
}

void SearchPage::TCBStatusMobileChange()
{
    // Before the first search the empty result already takes the columns of the choice.
    EmploymentActions::fitColumns(*TLVMobile, EmploymentActions::chosenFilter(*TCBStatusMobile));
    // The same employees under a new status keep their ticks and highlight.
    searchAgain(true);
}

void SearchPage::TBLeaveMobileClick()
{
    // The callback runs the last search with plain fill, which starts every row unticked.
    if (EmploymentActions::leave(this, *TLVMobile, m_session, [this] { searchAgain(); }))
        emit message(QStringLiteral("所选员工已经办理离职！"));
}

void SearchPage::TBRehireMobileClick()
{
    if (EmploymentActions::rehire(this, *TLVMobile, m_session, [this] { searchAgain(); }))
        emit message(QStringLiteral("所选员工已经复职！"));
}

void SearchPage::TBDeleteMobileClick()
{
    // The result stays as it is: deleted rows remain listed until the next search.
    if (!PersonRowActions::deleteTicked(*TLVMobile, m_session))
        return;
    // Reached only when something was deleted; a refusal or a No returned above.
    Messages::beep();
    emit message(PersonRowActions::deletedText());
}

void SearchPage::TBUpdateMobileClick()
{
    // tickedForUpdate has already told the user when nothing is ticked.
    if (const std::optional<int> id = PersonRowActions::tickedForUpdate(*TLVMobile))
        emit editRequested(*id);
}

void SearchPage::TBExportMobileClick()
{
    // An empty text from exportShown leaves the message panel alone.
    const QString done = PersonListExport::exportShown(this, *TLVMobile, m_session.database());
    if (!done.isEmpty())
        emit message(done);
}
