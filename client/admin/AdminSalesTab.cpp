// The sales team and rewards tabs: members added and deleted, rewards paid and listed.
#include "admin/AdminDashboard.h"
#include "admin/AdminWidgets.h"

#include "common/Card.h"
#include "common/FormLayout.h"
#include "common/ModalDialog.h"
#include "common/Pager.h"
#include "common/Pill.h"
#include "common/RecordDelegates.h"
#include "common/RecordTable.h"
#include "common/Styled.h"
#include "common/TextArea.h"
#include "format/Format.h"
#include "service/AdminApi.h"
#include "service/ApiError.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QTableView>

namespace qv {

namespace {

// The order must follow the setColumns calls below, because delegates and row actions are attached
// by these numbers.
enum MemberColumn { MemberNameCol, MemberEmailCol, MemberPhoneCol, MemberAddedCol, MemberActionsCol };
enum RewardColumn { RewardMemberCol, RewardAmountCol, RewardModeCol, RewardReferenceCol, RewardPaidByCol, RewardDateCol };

// A missing or non-numeric id gives 0.
qint64 idOf(const QJsonObject& o) { return o.value(QLatin1String("id")).toInteger(); }

// Escapes the text because the cells are drawn as rich text, where a "<" in a name or address
// would be read as markup. A value that is not a JSON string, such as a phone sent as a number,
// also shows as "-".
QString orDash(const QJsonObject& o, const char* field)
{
    const QString v = o.value(QLatin1String(field)).toString();
    return v.isEmpty() ? QStringLiteral("-") : v.toHtmlEscaped();
}

} // namespace

QWidget* AdminDashboard::buildSalesTeamTab()
{
    auto* card = new Card(this);
    card->body()->addWidget(roleLabel(QStringLiteral("Sales Team"), "eyebrow", card));
    card->body()->addWidget(roleLabel(QStringLiteral("Add Sales Team Member"), "heading", card));
    auto* form = new SalesMemberForm(card);
    form->mirror(m_memberForms.value(0));
    m_memberForms.value(0)->mirror(form);
    m_memberForms << form;
    connect(form, &SalesMemberForm::addRequested, this, [this, form] { addMember(form); });
    card->body()->addWidget(form);
    m_membersTable = new RecordTable(card);
    m_membersTable->setColumns({htmlColumn(QStringLiteral("Member"), &adminui::memberCell), htmlColumn(QStringLiteral("Email"), [](const QJsonObject& m) { return orDash(m, "email"); }),
                                htmlColumn(QStringLiteral("Phone"), [](const QJsonObject& m) { return orDash(m, "phone"); }, 170),
                                htmlColumn(QStringLiteral("Added"), [](const QJsonObject& m) { return adminui::dateTimeHtml(m.value(QLatin1String("createdAt")), QStringLiteral("Not available")); }, 190),
                                TableColumn{QString(), QString(), {}, Qt::AlignLeft | Qt::AlignVCenter, 120}});
    for (int c : {MemberNameCol, MemberEmailCol, MemberPhoneCol, MemberAddedCol})
        m_membersTable->setColumnDelegate(c, new RichTextDelegate(m_membersTable->view()));
    ActionsDelegate* actions = m_membersTable->setActions(MemberActionsCol, {RowAction{QStringLiteral("delete"), QStringLiteral("Delete"), QStringLiteral("danger"), QStringLiteral("Deleting...")}});
    actions->setBusyTest([this](const QJsonObject& m, const QString&) { return m_memberDeleting && *m_memberDeleting == idOf(m); });
    connect(m_membersTable, &RecordTable::actionTriggered, this, [this](const QString&, int row) { askDeleteMember(row); });
    m_membersTable->setEmptyText(QStringLiteral("No sales team members added yet."));
    m_membersTable->setHeightFitsRows(true);
    card->body()->addWidget(m_membersTable);
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 8, 8);
    column->addWidget(card);
    column->addStretch(1);
    return page;
}

QWidget* AdminDashboard::buildRewardsTab()
{
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 8, 8);
    column->setSpacing(12);
    QHBoxLayout* head = listHead(m_rewards, page, QStringLiteral("Referral Function"), QStringLiteral("Sales Team Rewards"),
                                 QStringLiteral("Search rewards, sales member, reference..."), &AdminDashboard::loadRewards);
    column->addLayout(head);
    auto* sides = new QHBoxLayout;
    sides->setSpacing(14);
    m_sides << sides;
    sides->addWidget(buildRewardForm(page), 0, Qt::AlignTop);
    auto* history = new Card(page);
    m_rewards.table = new RecordTable(history);
    m_rewards.table->setColumns({htmlColumn(QStringLiteral("Member"), &adminui::rewardMemberCell),
                                 htmlColumn(QStringLiteral("Amount"), [](const QJsonObject& r) { return QStringLiteral("<b>%1</b>").arg(formatRupees(r.value(QLatin1String("amount")))); }, 100),
                                 TableColumn{QStringLiteral("Mode"), QStringLiteral("paymentMode"), {}, Qt::AlignLeft | Qt::AlignVCenter, 90},
                                 htmlColumn(QStringLiteral("Reference"), &adminui::referenceCell),
                                 htmlColumn(QStringLiteral("Paid By"), [](const QJsonObject& r) { const QString n = r.value(QLatin1String("paidByAdminName")).toString(); return n.isEmpty() ? QStringLiteral("Admin") : n.toHtmlEscaped(); }, 120),
                                 htmlColumn(QStringLiteral("Date"), [](const QJsonObject& r) { return adminui::dateTimeHtml(r.value(QLatin1String("rewardDate")), QStringLiteral("Not available")); }, 130)});
    for (int c : {RewardMemberCol, RewardAmountCol, RewardReferenceCol, RewardPaidByCol, RewardDateCol})
        m_rewards.table->setColumnDelegate(c, new RichTextDelegate(m_rewards.table->view()));
    m_rewards.table->setColumnDelegate(RewardModeCol, new PillDelegate([](const QJsonObject&) { return int(Pill::Tone::Info); }, m_rewards.table->view()));
    m_rewards.table->setEmptyText(QStringLiteral("No rewards paid yet."));
    m_rewards.table->setHeightFitsRows(true);
    history->body()->addWidget(m_rewards.table);
    history->body()->addLayout(footerRow(m_rewards));
    showFooter(m_rewards, QStringLiteral("Rewards"));
    sides->addWidget(history, 1, Qt::AlignTop);
    column->addLayout(sides);
    column->addStretch(1);
    return page;
}

QWidget* AdminDashboard::buildRewardForm(QWidget* parent)
{
    auto* card = new Card(parent);
    card->setMinimumWidth(280);
    card->setMaximumWidth(420);
    // resizeEvent changes the maximum width of the forms in this list; the minimum of 280 set
    // above stays in both layouts.
    m_sideForms << card;
    card->body()->addWidget(roleLabel(QStringLiteral("Pay Reward"), "eyebrow", card));
    m_paidHeading = roleLabel(formatRupees(0.0) + QStringLiteral(" Paid"), "heading", card);
    card->body()->addWidget(m_paidHeading);
    auto* form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    m_rewardMember = new QComboBox(card);
    m_rewardAmount = new QLineEdit(card);
    m_rewardAmount->setPlaceholderText(QStringLiteral("0.00"));
    m_rewardDate = new QDateEdit(card);
    m_rewardDate->setCalendarPopup(true);
    m_rewardDate->setDisplayFormat(QStringLiteral("dd MMM yyyy"));
    m_rewardType = new QComboBox(card);
    // The label is what the user sees and the value is what payReward sends. The first entry is
    // the default, as resetRewardForm goes back to index 0; the same holds for the payment modes
    // below.
    for (const auto& [label, value] : QList<QPair<QString, QString>>{{QStringLiteral("Referral"), QStringLiteral("referral")}, {QStringLiteral("Commission"), QStringLiteral("commission")},
                                                                     {QStringLiteral("Bonus"), QStringLiteral("bonus")}, {QStringLiteral("Other"), QStringLiteral("other")}})
        m_rewardType->addItem(label, value);
    m_rewardMode = new QComboBox(card);
    for (const auto& [label, value] : QList<QPair<QString, QString>>{{QStringLiteral("UPI"), QStringLiteral("upi")}, {QStringLiteral("Bank Transfer"), QStringLiteral("bank")},
                                                                     {QStringLiteral("Cash"), QStringLiteral("cash")}, {QStringLiteral("Cheque"), QStringLiteral("cheque")}, {QStringLiteral("Other"), QStringLiteral("other")}})
        m_rewardMode->addItem(label, value);
    m_rewardReference = new QLineEdit(card);
    m_rewardReference->setPlaceholderText(QStringLiteral("UPI, bank, voucher or cheque reference"));
    m_rewardNotes = new TextArea(4, card);
    m_rewardNotes->setPlaceholderText(QStringLiteral("Reason for reward, referred customer, or payout notes"));
    form->addRow(QStringLiteral("Sales Team Member *"), m_rewardMember);
    form->addRow(QStringLiteral("Amount *"), m_rewardAmount);
    form->addRow(QStringLiteral("Date *"), m_rewardDate);
    form->addRow(QStringLiteral("Type"), m_rewardType);
    form->addRow(QStringLiteral("Payment Mode"), m_rewardMode);
    form->addRow(QStringLiteral("Reference No."), m_rewardReference);
    form->addRow(QStringLiteral("Notes"), m_rewardNotes);
    card->body()->addLayout(form);
    m_pay = new QPushButton(QStringLiteral("Pay Reward"), card);
    m_pay->setProperty("variant", "primary");
    connect(m_pay, &QPushButton::clicked, this, &AdminDashboard::payReward);
    card->body()->addWidget(m_pay);
    m_rewardMessage = new MessageLine(card);
    card->body()->addWidget(m_rewardMessage);
    m_noMembers = roleLabel(QStringLiteral("No active sales team members with Sales access found."), "muted", card);
    m_noMembers->setWordWrap(true);
    card->body()->addWidget(m_noMembers);
    // Both calls use nearly every widget made above, so they stay at the end. The member box is
    // still empty during the reset, and it is showTeam that adds its "Select member" entry and
    // leaves the pay button disabled until a team has been loaded.
    resetRewardForm();
    showTeam();
    return card;
}

// Leaves m_rewardMessage alone, so payReward can show its success text beside the emptied form.
// Index 0 of the member box is the "Select member" entry, not a person.
void AdminDashboard::resetRewardForm()
{
    m_rewardMember->setCurrentIndex(0);
    m_rewardDate->setDate(QDate::fromString(todayIso(), Qt::ISODate));
    m_rewardAmount->clear();
    m_rewardMode->setCurrentIndex(0);
    m_rewardReference->clear();
    m_rewardType->setCurrentIndex(0);
    m_rewardNotes->clear();
}

// The member choices, the members table and the form's state from the latest rewards answer.
void AdminDashboard::showTeam()
{
    // The box is rebuilt from scratch, so the choice is remembered by member id and not by
    // position, which may shift when members come or go.
    const QVariant chosen = m_rewardMember->currentData();
    m_rewardMember->clear();
    m_rewardMember->addItem(QStringLiteral("Select member"), QString());
    for (const QJsonValue& v : m_team)
        m_rewardMember->addItem(adminui::memberChoice(v.toObject()), idOf(v.toObject()));
    const int keep = m_rewardMember->findData(chosen);
    // findData gives -1 when the chosen member is no longer in the team and 0 for the "Select
    // member" entry; both end at 0. If member 7 was chosen and has moved from place 3 to place 2,
    // keep is 2 and the choice survives.
    m_rewardMember->setCurrentIndex(keep > 0 ? keep : 0);
    // Hands over the team in the order of m_team, which is why askDeleteMember can use a table row
    // as an index into it.
    m_membersTable->setRecords(m_team);
    m_paidHeading->setText(formatRupees(m_totalPaid) + QStringLiteral(" Paid"));
    m_pay->setText(m_paying ? QStringLiteral("Paying...") : QStringLiteral("Pay Reward"));
    m_pay->setEnabled(!m_paying && !m_team.isEmpty());
    // An empty team means nothing while an answer is still awaited, so the hint waits for loading
    // to end.
    m_noMembers->setVisible(m_team.isEmpty() && !m_rewards.loading);
}

// Fetches one page of rewards for the current search together with the sales team and the total
// paid. If the request fails, the rows, team and total of the last good answer stay in place and
// the message goes to the shared error line.
void AdminDashboard::loadRewards()
{
    m_rewards.loading = true;
    setErrorText(QString());
    m_rewards.table->setLoading(true, QStringLiteral("Loading rewards..."));
    m_membersTable->setLoading(true, QStringLiteral("Loading sales team..."));
    m_rewards.latest.run(
        this, admin::listSalesRewards(m_rewards.page, kPageSize, m_rewards.search->text()),
        [this](const QJsonObject& answer) {
            applyPage(m_rewards, answer, "rewards");
            m_team = answer.value(QLatin1String("salesTeam")).toArray();
            m_totalPaid = qv::toNumber(answer.value(QLatin1String("summary")).toObject().value(QLatin1String("totalPaid")));
            // Must be cleared before showTeam runs below, or the hint about missing members would
            // stay hidden for an empty team.
            m_rewards.loading = false;
            m_rewards.table->setLoading(false);
            m_membersTable->setLoading(false);
            m_rewards.table->setRecords(m_rewards.rows);
            showFooter(m_rewards, QStringLiteral("Rewards"));
            showTeam();
        },
        [this](const ApiError& error) {
            m_rewards.loading = false;
            m_rewards.table->setLoading(false);
            m_membersTable->setLoading(false);
            setErrorText(error.message());
            // Nothing in the team has changed here, but the hint and the pay button depend on the
            // loading and paying flags and have to be worked out again.
            showTeam();
        });
}

void AdminDashboard::addMember(SalesMemberForm* form)
{
    m_adding = true;
    // Both forms are marked busy and lose their old messages, whichever one sent the request,
    // because they stand for the same entry on two tabs.
    for (SalesMemberForm* f : m_memberForms) {
        f->setAdding(true);
        f->messageLine()->clear();
    }
    setErrorText(QString());
    admin::createSalesMember(form->nameField()->text(), form->emailField()->text(), form->phoneField()->text())
        .then(this,
              [this, form](const QJsonObject& answer) {
                  m_adding = false;
                  const QString message = answer.value(QLatin1String("message")).toString();
                  for (SalesMemberForm* f : m_memberForms) {
                      f->setAdding(false);
                      f->clearFields();
                  }
                  // Only the form that sent the request shows the success text, while the fields
                  // are emptied in both. After a failure the fields are left as typed for another
                  // try.
                  form->messageLine()->showSuccess(message.isEmpty() ? QStringLiteral("Sales team member added.") : message);
                  // Set directly and not through setPage, which returns without loading when the
                  // list is already on page 1.
                  m_users.page = 1;
                  loadUsers();
                  loadSummary();
                  if (rewardsTabChosen())
                      loadRewards();
              })
        .onFailed(this, [this](const ApiError& error) {
            m_adding = false;
            for (SalesMemberForm* f : m_memberForms)
                f->setAdding(false);
            setErrorText(error.message());
        });
}

void AdminDashboard::askDeleteMember(int row)
{
    // One delete runs at a time: m_memberDeleting holds an id from deleteMember until its answer
    // or error comes back.
    if (row < 0 || row >= m_team.size() || m_memberDeleting)
        return;
    // Copied before the question is asked, so the confirmed delete goes to the member named in it
    // even if a reload reorders m_team meanwhile.
    const QJsonObject member = m_team.at(row).toObject();
    confirmAction(this, adminui::deleteMemberQuestion(member), [this, member] { deleteMember(member); });
}

void AdminDashboard::deleteMember(const QJsonObject& member)
{
    m_memberDeleting = idOf(member);
    setErrorText(QString());
    // The id alone changes nothing on screen; the table has to be refreshed for the busy test to
    // be asked again. The failure branch does the same after clearing the id, while success relies
    // on loadRewards to refill the table.
    m_membersTable->refresh();
    admin::deleteSalesMember(idOf(member))
        .then(this,
              [this, id = idOf(member)](const QJsonObject&) {
                  m_memberDeleting.reset();
                  // Drops the deleted member from the pay form at once. The box still lists that
                  // member until the reload is answered, and showTeam would otherwise keep the
                  // choice until then.
                  if (m_rewardMember->currentData().toLongLong() == id)
                      m_rewardMember->setCurrentIndex(0);
                  loadRewards();
                  loadUsers();
                  loadSummary();
              })
        .onFailed(this, [this](const ApiError& error) {
            m_memberDeleting.reset();
            m_membersTable->refresh();
            setErrorText(error.message());
        });
}

void AdminDashboard::revealRewardMessage()
{
    // Under the form, the line may stand below the window's edge: it is scrolled into view once laid out.
    QTimer::singleShot(0, m_rewardMessage, [this] {
        for (QWidget* w = m_rewardMessage->parentWidget(); w; w = w->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(w)) {
                area->ensureWidgetVisible(m_rewardMessage, 8, 24);
                return;
            }
    });
}

void AdminDashboard::payReward()
{
    QString notice;
    if (m_rewardMember->currentData().toString().isEmpty())
        notice = QStringLiteral("Please select a sales team member.");
    else if (!adminui::rewardAmountValid(m_rewardAmount->text()))
        notice = QStringLiteral("Please enter an amount of at least 1 with at most two decimals.");
    else if (!m_rewardDate->date().isValid())
        notice = QStringLiteral("Please choose the reward date.");
    if (!notice.isEmpty()) {
        m_rewardMessage->showError(notice);
        revealRewardMessage();
        return;
    }
    m_paying = true;
    m_rewardMessage->clear();
    setErrorText(QString());
    showTeam();
    const QJsonObject form{{QStringLiteral("salesUserId"), m_rewardMember->currentData().toLongLong()},
                           {QStringLiteral("rewardDate"), m_rewardDate->date().toString(Qt::ISODate)},
                           {QStringLiteral("amount"), m_rewardAmount->text().trimmed()},
                           {QStringLiteral("paymentMode"), m_rewardMode->currentData().toString()},
                           {QStringLiteral("referenceNo"), m_rewardReference->text()},
                           {QStringLiteral("rewardType"), m_rewardType->currentData().toString()},
                           {QStringLiteral("notes"), m_rewardNotes->toPlainText()}};
    admin::paySalesReward(form)
        .then(this,
              [this](const QJsonObject& answer) {
                  m_paying = false;
                  const QString message = answer.value(QLatin1String("message")).toString();
                  resetRewardForm();
                  m_rewardMessage->showSuccess(message.isEmpty() ? QStringLiteral("Reward paid.") : message);
                  revealRewardMessage();
                  m_rewards.page = 1;
                  loadRewards();
                  loadSummary();
              })
        .onFailed(this, [this](const ApiError& error) {
            m_paying = false;
            setErrorText(error.message());
            showTeam();
        });
}

} // namespace qv
