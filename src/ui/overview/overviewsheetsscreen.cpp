/*
 * Builds a one-time list of the sheets behind a chart bar. The constructor selects the sheets for
 * the request and selection, then derives the heading, the count and the table from that result,
 * and nothing selects them again while the screen is open. Row n of the table stands for entry n
 * of the selected sheets, so both must keep the same order. The button and the table's activation
 * both pass a row number to showInRegister, which turns it back into a sheet key.
 */
#include "ui/overview/overviewsheetsscreen.h"

#include "base/text.h"
#include "core/app/appcontext.h"
#include "core/companies/companylookups.h"
#include "core/queries/querynumbering.h"
#include "ui/framework/buttons.h"
#include "ui/overview/overviewcharts.h"
#include "ui/queries/querysheetsscreen.h"
#include "ui/widgets/datefield.h"

#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

using namespace Overview;

namespace {

// For these two kinds the days of a sheet are the working days an answer took; for other kinds
// they are days late. The answer decides both the heading of the last column and whether a row
// shows its days.
bool listsTurnaround(Selection::Kind kind) {
    return kind == Selection::Kind::ActioneeTurnaround ||
           kind == Selection::Kind::OriginatorTurnaround;
}

} // namespace

OverviewSheetsScreen::OverviewSheetsScreen(AppContext &context, const Request &request,
                                           const Selection &selection)
    : ScreenBase(context, QStringLiteral("OVERSHTS"), tr("Overview Sheets")) {
    Database &db = context.project();
    m_sheets = selectSheets(db, context.calendar(), request, selection);
    const bool us = sv().usDateFormat;

    // Only these two kinds have their company looked up for the title; for the others the name
    // stays empty and the project is not asked.
    const bool company = selection.kind == Selection::Kind::Actionee ||
                         selection.kind == Selection::Kind::Originator;
    const QString name =
        company ? withoutTrailingBlanks(CompanyLookups::getNameByRef(db, selection.company))
                : QString();
    QLabel *heading = addHeading(OverviewCharts::selectionTitle(selection, name));
    heading->setWordWrap(true);
    const QString count =
        m_sheets.size() == 1 ? tr("1 sheet") : tr("%1 sheets").arg(m_sheets.size());
    auto *facts = new QLabel(
        tr("As at %1, %2: %3")
            .arg(DateField::formatDate(request.asAt, us),
                 request.type.isEmpty() ? tr("all types") : tr("type %1").arg(request.type), count),
        this);
    facts->setObjectName(QStringLiteral("selectionFacts"));
    body()->addWidget(facts);

    const QString daysHeading =
        listsTurnaround(selection.kind) ? tr("Working Days Taken") : tr("Working Days Late");
    const QStringList headings{
        tr("Reference"), tr("Type"),   tr("Originator"), tr("Issued to Actionee"),
        tr("Due Back"),  tr("Status"), daysHeading};
    m_list = new QTableWidget(int(m_sheets.size()), int(headings.size()), this);
    m_list->setObjectName(QStringLiteral("sheetList"));
    m_list->setAccessibleName(tr("Sheets"));
    m_list->setHorizontalHeaderLabels(headings);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setTabKeyNavigation(false);
    m_list->verticalHeader()->hide();
    // Remembers the reference prefix of each originator met so far, so 200 sheets from 3
    // originators cost 3 lookups instead of 200.
    QHash<QString, QString> prefixes;
    for (int row = 0; row < m_sheets.size(); ++row) {
        const SelectedSheet &s = m_sheets.at(row);
        auto prefix = prefixes.constFind(s.key.madeby);
        if (prefix == prefixes.constEnd())
            prefix =
                prefixes.insert(s.key.madeby, QueryNumbering::getTqPrefixByRef(db, s.key.madeby));
        // In a list of days late, a sheet that is not overdue gets an empty cell, as its number
        // would mean nothing under that heading.
        const bool showDays = listsTurnaround(selection.kind) || s.standing.due == Due::Overdue;
        const QStringList cells{
            withoutTrailingBlanks(QueryNumbering::queryReference(*prefix, s.key.queryno)),
            withoutTrailingBlanks(s.key.type),
            withoutTrailingBlanks(s.key.madeby),
            DateField::formatDate(s.dates.issuedToActionee, us),
            DateField::formatDate(s.dates.dueBack, us),
            QueryStatus::statusText(s.standing.status),
            showDays ? QString::number(s.days) : QString()};
        for (int col = 0; col < cells.size(); ++col) {
            auto *item = new QTableWidgetItem(cells.at(col));
            if (col == cells.size() - 1)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_list->setItem(row, col, item);
        }
    }
    m_list->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_list->horizontalHeader()->setStretchLastSection(true);
    // Makes the first row current so that the button has a row to act on at once. An empty list
    // has no current row, and its button is disabled below.
    if (!m_sheets.isEmpty())
        m_list->setCurrentCell(0, 0);
    body()->addWidget(m_list, 1);

    auto *commands = new QHBoxLayout;
    m_show = makeButton(this, tr("&Show in Register"), QStringLiteral("showButton"));
    m_show->setEnabled(!m_sheets.isEmpty());
    commands->addWidget(m_show);
    commands->addStretch(1);
    body()->addLayout(commands);

    connect(m_show, &QPushButton::clicked, this, [this] { showInRegister(m_list->currentRow()); });
    connect(m_list, &QTableWidget::activated, this,
            [this](const QModelIndex &index) { showInRegister(index.row()); });
    resize(sizeHint().expandedTo(QSize(760, 480)));
}

void OverviewSheetsScreen::showInRegister(int row) {
    // The table reports row -1 when no cell is current, so the row is checked before it indexes
    // the sheets.
    if (row < 0 || row >= m_sheets.size())
        return;
    const QuerySheets::SheetKey key = m_sheets.at(row).key;
    // The register lives on the stack for the length of runChild. The zero timer has to be set
    // before that call and fires only once events are processed; with the screen as its context
    // object it is dropped if the screen goes first.
    QuerySheetsScreen screen(context());
    // The register opens on its first sheet; it moves to this one once it shows.
    QTimer::singleShot(0, &screen, [&screen, key] { screen.showSheetOf(key); });
    runChild(screen);
}
