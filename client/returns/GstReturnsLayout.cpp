// The GST Returns screen's widgets: the header with the export buttons, the period picker, the
// figure cards, the checks, the GSTR-1 sections and the GSTR-3B tables.
#include "common/Card.h"
#include "common/FormLayout.h"
#include "common/MetricCard.h"
#include "common/RecordDelegates.h"
#include "common/RecordTable.h"
#include "common/Styled.h"
#include "format/Format.h"
#include "returns/GstReturnsDashboard.h"
#include "shell/WorkspaceShell.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace qv {

namespace {

// Gives text for the display role alone; for other roles the empty value means this function has
// nothing to say.
QVariant amountCell(const QJsonObject& record, const char* field, int role)
{
    if (role == Qt::DisplayRole)
        return formatAmount(record.value(QLatin1String(field)));
    return {};
}

// The lambda keeps the bare field pointer, not a copy of the text, so field must outlive the
// column. The callers here pass string literals, which last as long as the program.
TableColumn amountColumn(const QString& title, const char* field, int width = 110)
{
    return TableColumn{title, QLatin1String(field), [field](const QJsonObject& r, int role) { return amountCell(r, field, role); },
                       Qt::AlignRight | Qt::AlignVCenter, width};
}

// The settings shared by this screen's four tables: each grows with its rows, and long text may
// wrap onto further lines.
RecordTable* table(QWidget* parent, const char* name, const QString& emptyText)
{
    auto* t = new RecordTable(parent);
    t->setObjectName(QLatin1String(name));
    t->setHeightFitsRows(true);
    t->setEmptyText(emptyText);
    t->view()->setWordWrap(true);
    return t;
}

} // namespace

// Creates the widgets that the rest of the class uses through its members. The constructor calls
// it before anything else touches them, and passes the parentless page on to the frame.
QWidget* GstReturnsDashboard::buildPage()
{
    auto* page = new QWidget;
    auto* column = pageColumn(page, 14);
    column->addWidget(buildHeader(page));
    column->addWidget(buildFilters(page));
    m_message = new MessageLine(page);
    m_message->setObjectName(QStringLiteral("returnsMessage"));
    column->addWidget(m_message);
    auto* cards = new QHBoxLayout;
    cards->setSpacing(14);
    // showCards() addresses these by position, so the order must stay taxable value, credit,
    // problems.
    m_cards = {new MetricCard(QStringLiteral("Taxable value"), {}, MetricCard::Tone::Blue, page),
               new MetricCard(QStringLiteral("Input tax credit"), {}, MetricCard::Tone::Green, page),
               new MetricCard(QStringLiteral("Problems"), {}, MetricCard::Tone::Neutral, page)};
    for (MetricCard* card : std::as_const(m_cards))
        cards->addWidget(card, 1);
    column->addLayout(cards);
    column->addWidget(buildProblems(page));
    column->addWidget(buildGstr1(page));
    column->addWidget(buildGstr3b(page));
    // Keeps the cards together at the top when the page is taller than its content.
    column->addStretch(1);
    return page;
}

// Builds the title and the three export buttons. Whether the buttons can be used is not decided
// here: setBusy() sets that when a load starts and again as the answers come in.
QWidget* GstReturnsDashboard::buildHeader(QWidget* page)
{
    auto* header = new QWidget(page);
    auto* h = new QHBoxLayout(header);
    h->setContentsMargins(0, 0, 0, 0);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(roleLabel(QStringLiteral("GST Returns"), "heading", header));
    QLabel* helper = roleLabel(QStringLiteral("GSTR-1 and GSTR-3B from your bills and purchases, checked before you file."), "muted", header);
    // Without wrapping, the long sentence would force a wide minimum width on the header.
    helper->setWordWrap(true);
    titles->addWidget(helper);
    h->addLayout(titles, 1);
    m_exportJson = new QPushButton(QStringLiteral("Export JSON"), header);
    m_exportJson->setObjectName(QStringLiteral("exportJson"));
    m_exportExcel = new QPushButton(QStringLiteral("Export Excel"), header);
    m_exportExcel->setObjectName(QStringLiteral("exportExcel"));
    m_pack = new QPushButton(QStringLiteral("Accountant pack"), header);
    m_pack->setObjectName(QStringLiteral("accountantPack"));
    m_pack->setProperty("variant", "primary");
    connect(m_exportJson, &QPushButton::clicked, this, &GstReturnsDashboard::exportJson);
    connect(m_exportExcel, &QPushButton::clicked, this, &GstReturnsDashboard::exportExcel);
    connect(m_pack, &QPushButton::clicked, this, &GstReturnsDashboard::exportPack);
    // Top alignment keeps the buttons level with the heading, however many lines the helper text
    // wraps to.
    for (QPushButton* b : {m_exportJson, m_exportExcel, m_pack})
        h->addWidget(b, 0, Qt::AlignTop);
    return header;
}

QWidget* GstReturnsDashboard::buildFilters(QWidget* page)
{
    auto* card = new Card(page);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    m_frequency = new QComboBox(card);
    m_frequency->setObjectName(QStringLiteral("returnsFrequency"));
    // The position and the data both matter: fillPeriods() and setPeriod() expect Monthly at 0 and
    // Quarterly at 1, while the handler below reads the boolean.
    m_frequency->addItem(QStringLiteral("Monthly"), false);
    m_frequency->addItem(QStringLiteral("Quarterly"), true);
    // activated is raised by the user's choice, not by setCurrentIndex(), so fillPeriods() can
    // move this picker without calling setQuarterly() again.
    connect(m_frequency, &QComboBox::activated, this, [this](int index) { setQuarterly(m_frequency->itemData(index).toBool()); });
    row->addWidget(stackedField(fieldLabel(QStringLiteral("Filing")), m_frequency, QString(), card), 1);
    // Left empty here; fillPeriods() adds the entries, with the period key as the data that the
    // handler passes to setPeriod().
    m_periodChoice = new QComboBox(card);
    m_periodChoice->setObjectName(QStringLiteral("returnsPeriod"));
    connect(m_periodChoice, &QComboBox::activated, this, [this](int index) { setPeriod(m_periodChoice->itemData(index).toString()); });
    row->addWidget(stackedField(fieldLabel(QStringLiteral("Period")), m_periodChoice, QString(), card), 1);
    auto* refresh = new QPushButton(QStringLiteral("Refresh"), card);
    refresh->setObjectName(QStringLiteral("returnsRefresh"));
    // Fetches both returns again for the period already chosen.
    connect(refresh, &QPushButton::clicked, this, &GstReturnsDashboard::reload);
    row->addWidget(refresh, 0, Qt::AlignBottom);
    // With a stretch of 2 against 1 for each picker, the pickers share about half of the spare
    // width and the rest stays blank.
    row->addStretch(2);
    card->body()->addLayout(row);
    return card;
}

QWidget* GstReturnsDashboard::buildProblems(QWidget* page)
{
    // Kept as a member because showAnswers() rewrites the title with the count, as in "Checks
    // before filing (3)".
    m_problemsCard = new Card(page, QStringLiteral("Checks before filing"));
    m_problems = table(m_problemsCard, "returnsProblems", QStringLiteral("No problems found: every document reads as the portal expects."));
    // Names the document a row is about: its number if it has one, else the purchase's supplier,
    // else the company profile. A row with a purchaseId, no number and the supplier name "ABC"
    // reads "Purchase · ABC".
    const auto where = [](const QJsonObject& r, int role) -> QVariant {
        if (role != Qt::DisplayRole)
            return {};
        const QString number = r.value(QLatin1String("number")).toString();
        if (!number.isEmpty())
            return number;
        if (r.contains(QLatin1String("purchaseId")))
            return QStringLiteral("Purchase · %1").arg(r.value(QLatin1String("supplierName")).toString());
        return QStringLiteral("Company profile");
    };
    // A row without a date gets a blank cell; the empty text is not handed to formatDateIN().
    const auto date = [](const QJsonObject& r, int role) -> QVariant {
        return role == Qt::DisplayRole ? QVariant(r.value(QLatin1String("date")).toString().isEmpty() ? QString() : formatDateIN(r.value(QLatin1String("date"))))
                                       : QVariant();
    };
    // Problem has width 0 and so takes the space the fixed columns leave. Problem and Fix have no
    // value function and show their record fields directly.
    m_problems->setColumns({TableColumn{QStringLiteral("Document"), QStringLiteral("number"), where, Qt::AlignLeft | Qt::AlignVCenter, 170},
                            TableColumn{QStringLiteral("Date"), QStringLiteral("date"), date, Qt::AlignLeft | Qt::AlignVCenter, 100},
                            TableColumn{QStringLiteral("Problem"), QStringLiteral("problem"), {}, Qt::AlignLeft | Qt::AlignVCenter, 0},
                            TableColumn{QStringLiteral("Fix"), QStringLiteral("fix"), {}, Qt::AlignLeft | Qt::AlignVCenter, 230},
                            TableColumn{QString(), QString(), {}, Qt::AlignLeft | Qt::AlignVCenter, 76}});
    // 4 is the index of the last, untitled column, which is there to hold the Open action. Adding
    // or removing a column before it means changing this number.
    m_problems->setActions(4, {RowAction{QStringLiteral("open"), QStringLiteral("Open"), {}, {}}});
    // Open is the sole action, so its key is ignored. Activating the row itself, connected below,
    // leads to the same openProblem().
    connect(m_problems, &RecordTable::actionTriggered, this, [this](const QString&, int row) { openProblem(row); });
    connect(m_problems, &RecordTable::rowActivated, this, &GstReturnsDashboard::openProblem);
    m_problemsCard->body()->addWidget(m_problems);
    return m_problemsCard;
}

// Puts two tables in one card: a summary with a row for each section, and under the tabs the rows
// of the selected section.
QWidget* GstReturnsDashboard::buildGstr1(QWidget* page)
{
    auto* card = new Card(page, QStringLiteral("GSTR-1 · outward supplies"));
    m_summary = table(card, "returnsSummary", QStringLiteral("No supplies in this period."));
    // The field names are the keys of the records in the GSTR-1 answer's "summary" array, which
    // showAnswers() passes in unchanged. A misspelt key would leave its column without values.
    m_summary->setColumns({TableColumn{QStringLiteral("Section"), QStringLiteral("title"), {}, Qt::AlignLeft | Qt::AlignVCenter, 0},
                           TableColumn{QStringLiteral("Count"), QStringLiteral("count"), {}, Qt::AlignRight | Qt::AlignVCenter, 70},
                           amountColumn(QStringLiteral("Value"), "value"), amountColumn(QStringLiteral("Taxable"), "taxable"),
                           amountColumn(QStringLiteral("IGST"), "igst"), amountColumn(QStringLiteral("CGST"), "cgst"),
                           amountColumn(QStringLiteral("SGST/UTGST"), "sgst")});
    card->body()->addWidget(m_summary);

    QHBoxLayout* tabs = tabBarRow(card);
    // tabBarRow() returns the layout; the bar that owns it is the widget to give the tabs as
    // parent and to add to the card.
    QWidget* bar = tabs->parentWidget();
    // The portal's own names of the sections, which accountants know them by.
    const std::pair<const char*, const char*> sections[] = {{"b2b,sez,de", "B2B"}, {"b2cl", "B2CL"},         {"b2cs", "B2CS"},
                                                            {"cdnr", "CDNR"},      {"cdnur", "CDNUR"},       {"exp", "EXP"},         {"exemp", "Nil"},
                                                            {"hsn(b2b)", "HSN B2B"}, {"hsn(b2c)", "HSN B2C"}, {"docs", "Docs"}};
    // The first text of each pair must equal a sheet name from gstr1Sheets() exactly, because
    // showSection() finds the sheet by comparing them. The second is just the tab's label.
    // "b2b,sez,de" is also the initial m_section, so B2B is the tab marked at the start.
    for (const auto& [sheet, label] : sections) {
        QPushButton* tab = tabButton(QLatin1String(label), bar);
        // showSection() compares this property with the chosen name to mark the active tab.
        tab->setProperty("sheet", QLatin1String(sheet));
        // The captured QLatin1String points at the literal without copying it, which works because
        // literals last as long as the program.
        connect(tab, &QPushButton::clicked, this, [this, sheet = QLatin1String(sheet)] { showSection(sheet); });
        tabs->addWidget(tab);
        m_sectionTabs << tab;
    }
    card->body()->addWidget(bar, 0, Qt::AlignLeft);
    // Columns and empty text are left out on purpose of this call: showSection() sets both, since
    // they depend on the section and the period.
    m_sectionRows = table(card, "returnsSection", QString());
    card->body()->addWidget(m_sectionRows);
    return card;
}

// Shows the rows of the GSTR-3B answer's "summary" array under fixed columns. Unlike the GSTR-1
// section table, its columns are set once here, and later loads replace just the records.
QWidget* GstReturnsDashboard::buildGstr3b(QWidget* page)
{
    auto* card = new Card(page, QStringLiteral("GSTR-3B · summary return"));
    m_gstr3bRows = table(card, "returnsGstr3b", QStringLiteral("Nothing to report."));
    // Description has width 0 and takes what the other columns leave; Cess is narrowed to 80 from
    // the usual 110.
    m_gstr3bRows->setColumns({TableColumn{QStringLiteral("Table"), QStringLiteral("table"), {}, Qt::AlignLeft | Qt::AlignVCenter, 80},
                              TableColumn{QStringLiteral("Description"), QStringLiteral("label"), {}, Qt::AlignLeft | Qt::AlignVCenter, 0},
                              amountColumn(QStringLiteral("Taxable"), "taxable"), amountColumn(QStringLiteral("IGST"), "igst"),
                              amountColumn(QStringLiteral("CGST"), "cgst"), amountColumn(QStringLiteral("SGST/UTGST"), "sgst"),
                              amountColumn(QStringLiteral("Cess"), "cess", 80)});
    card->body()->addWidget(m_gstr3bRows);
    return card;
}

} // namespace qv
