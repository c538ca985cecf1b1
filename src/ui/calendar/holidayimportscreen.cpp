/*
 * Builds the preview of a holiday import from a plan that has already been read, and writes
 * nothing to the project. The constructor does the work: it fills the date list, sums up the
 * counts, adds a list of left-out events if there are notes, and sets up the two buttons. The
 * choice goes back only as accepted or rejected. The plan is not kept, so the caller has to hold
 * on to it for the import itself.
 */
#include "ui/calendar/holidayimportscreen.h"

#include "base/sharedvalues.h"
#include "core/app/appcontext.h"
#include "ui/framework/buttons.h"
#include "ui/widgets/datefield.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Monday comes first to match QDate::dayOfWeek(), which gives 1 to 7, so one is taken off for the
// index. An invalid date gives 0 and would index before the array: each entry of the plan must
// have a valid date.
const char *const weekdays[7] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
} // namespace

HolidayImportScreen::HolidayImportScreen(AppContext &context, const HolidayImport::Plan &plan)
    : ScreenBase(context, QStringLiteral("HOLIDAYIMPORT"), tr("Import Holidays")) {
    // A file's name is shown as it is, never read as markup.
    addHeading(tr("Holidays in %1").arg(QFileInfo(plan.path).fileName()))
        ->setTextFormat(Qt::PlainText);

    auto *datesLabel = new QLabel(tr("Dates the file names:"), this);
    m_dates = new QTreeWidget(this);
    m_dates->setObjectName(QStringLiteral("dateList"));
    m_dates->setRootIsDecorated(false);
    // Spares the view from measuring each row, which tells in a long list.
    m_dates->setUniformRowHeights(true);
    m_dates->setSelectionMode(QAbstractItemView::SingleSelection);
    m_dates->setHeaderLabels({tr("Date"), tr("Day"), tr("Holiday"), tr("In the Calendar")});
    datesLabel->setBuddy(m_dates);
    // The rows are gathered first and added in one call, so the view is not updated for each of
    // them.
    QList<QTreeWidgetItem *> items;
    items.reserve(plan.entries.size());
    for (const HolidayImport::Entry &entry : plan.entries) {
        auto *item =
            new QTreeWidgetItem({DateField::formatDate(entry.date, sv().usDateFormat),
                                 tr(weekdays[entry.date.dayOfWeek() - 1]), entry.name,
                                 entry.alreadyHoliday ? tr("Already a holiday") : tr("New")});
        if (entry.alreadyHoliday) {
            // Greys the whole row; the 4 must match the number of header labels above.
            for (int column = 0; column < 4; ++column)
                item->setForeground(column, palette().color(QPalette::Disabled, QPalette::Text));
        }
        items << item;
    }
    m_dates->addTopLevelItems(items);
    // Widths worked out once: a file may name thousands of dates.
    m_dates->header()->setStretchLastSection(false);
    for (const int column : {0, 1, 3})
        m_dates->resizeColumnToContents(column);
    // The holiday's name takes the spare width, while the other columns keep the widths just
    // measured.
    m_dates->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_dates->setMinimumSize(520, 240);
    if (!items.isEmpty())
        m_dates->setCurrentItem(items.first());

    // This count also decides whether "OK" is enabled. With 12 entries and a count of 5, the
    // summary gives 5 new holidays and 12 - 5 = 7 already there.
    const int added = plan.newCount();
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("summaryLabel"));
    m_summary->setWordWrap(true);
    QString summary = tr("New holidays: %1. Holidays already: %2. Events read: %3; yearly "
                         "repeats are taken for %4 to %5.")
                          .arg(added)
                          .arg(plan.entries.size() - added)
                          .arg(plan.eventCount)
                          .arg(plan.firstYear)
                          .arg(plan.lastYear);
    if (added == 0)
        summary += QLatin1Char(' ') + tr("There is nothing to add.");
    m_summary->setText(summary);

    body()->addWidget(datesLabel);
    body()->addWidget(m_dates, 1);
    body()->addWidget(m_summary);

    // Without notes m_leftOut stays null, so users of leftOutList() must test it.
    if (!plan.notes.isEmpty()) {
        auto *leftOutLabel = new QLabel(tr("Events left out:"), this);
        m_leftOut = new QListWidget(this);
        m_leftOut->setObjectName(QStringLiteral("leftOutList"));
        m_leftOut->addItems(plan.notes);
        m_leftOut->setMaximumHeight(110);
        leftOutLabel->setBuddy(m_leftOut);
        body()->addWidget(leftOutLabel);
        body()->addWidget(m_leftOut);
    }

    m_ok = makeButton(this, tr("OK"), QStringLiteral("okButton"));
    m_cancel = makeButton(this, tr("Cancel"), QStringLiteral("cancelButton"));
    m_ok->setEnabled(added > 0);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(m_ok);
    row->addWidget(m_cancel);
    body()->addLayout(row);
    connect(m_ok, &QPushButton::clicked, this, [this] { accept(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
    m_dates->setFocus();
}
