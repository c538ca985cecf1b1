/*
 * Lets the user enter a from-date and a to-date, each by typing, by the calendar or left empty,
 * and hands them back through fromDate and toDate. The constructor builds both rows with one
 * helper and fills them from the arguments. The Ok button leads to confirm, which closes the
 * screen only when both fields can be read as dates or are empty.
 */
#include "ui/reports/daterangescreen.h"

#include "core/app/appcontext.h"
#include "ui/calendar/calendarscreen.h"
#include "ui/framework/buttons.h"
#include "ui/widgets/datefield.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

DateRangeScreen::DateRangeScreen(AppContext &context, const QVariantList &args)
    : ScreenBase(context, QStringLiteral("SELDATES"), tr("Select Range of Dates")) {
    auto *heading = new QLabel(tr("Select Range of Dates"), this);
    heading->setObjectName(QStringLiteral("heading"));
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    heading->setFont(bold);
    heading->setAlignment(Qt::AlignCenter);
    body()->addWidget(heading);

    // Builds one row of the grid and stores its widgets in the members passed by reference, so
    // both rows behave alike.
    const auto makeRow = [this](const QString &caption, const QString &name, const QDate &date,
                                DateField *&field, QPushButton *&calendar, QPushButton *&clear,
                                QGridLayout *grid, int row) {
        auto *label = new QLabel(caption, this);
        field = new DateField(this);
        field->setObjectName(name + QStringLiteral("Field"));
        field->setUsFormat(sv().usDateFormat);
        field->setDate(date);
        label->setBuddy(field);
        calendar = makeButton(this, tr("Calendar"), name + QStringLiteral("CalendarButton"));
        clear = makeButton(this, tr("Clear"), name + QStringLiteral("ClearButton"));
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        grid->addWidget(calendar, row, 2);
        grid->addWidget(clear, row, 3);
        CalendarPicker::attach(*this, field, false);
        // The click handlers outlive this call, so they capture a copy of the pointer instead of
        // the reference parameter.
        DateField *f = field;
        connect(calendar, &QPushButton::clicked, this,
                [this, f] { CalendarPicker::pickDate(*this, f, false); });
        // A null date empties the field, and the focus goes back there so that a new date can be
        // typed at once.
        connect(clear, &QPushButton::clicked, this, [f] {
            f->setDate(QDate());
            f->setFocus();
        });
    };
    auto *grid = new QGridLayout;
    // QVariantList::value gives an invalid variant past the end of the list, and that converts to
    // a null date. A call without arguments therefore opens with both fields empty.
    makeRow(tr("From"), QStringLiteral("from"), args.value(0).toDate(), m_from, m_fromCalendar,
            m_fromClear, grid, 0);
    makeRow(tr("To"), QStringLiteral("to"), args.value(1).toDate(), m_to, m_toCalendar, m_toClear,
            grid, 1);
    body()->addLayout(grid);

    m_ok = makeButton(this, tr("Ok"), QStringLiteral("okButton"));
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(m_ok);
    row->addStretch(1);
    body()->addLayout(row);
    connect(m_ok, &QPushButton::clicked, this, &DateRangeScreen::confirm);

    setTabOrder(m_from, m_fromCalendar);
    setTabOrder(m_fromCalendar, m_fromClear);
    setTabOrder(m_fromClear, m_to);
    setTabOrder(m_to, m_toCalendar);
    setTabOrder(m_toCalendar, m_toClear);
    setTabOrder(m_toClear, m_ok);
    m_from->setFocus();
}

QDate DateRangeScreen::fromDate() const {
    return m_from->date();
}

QDate DateRangeScreen::toDate() const {
    return m_to->date();
}

void DateRangeScreen::confirm() {
    // The fields are checked in order, From before To. The first one that cannot be read is named
    // and given the focus, and the screen stays open.
    for (DateField *field : {m_from, m_to}) {
        if (!field->isValid()) {
            ui().error(QStringLiteral("'%1' is not a date").arg(field->text().trimmed()));
            field->setFocus();
            return;
        }
    }
    accept();
}
