#pragma once

#include "core/overview/overviewfigures.h"
#include "core/queries/querysheets.h"

#include <QList>

// The sheets behind one bar of the overview: what a user sees when they click it.
namespace Overview {

struct Selection {
    enum class Kind {
        Actionee,             // open sheets of `company` as actionee with answers due as `due`
        Originator,           // open sheets of `company` as originator, due as `due`
        Ageing,               // overdue sheets of the band `band` at the stage `stage`
        Raised,               // sheets raised in `month`
        Closed,               // sheets closed in `month`
        ActioneeTurnaround,   // sheets returned by their actionee in `month`
        OriginatorTurnaround, // sheets returned to their originator in `month`
    };
    Kind kind = Kind::Actionee;
    QString company;
    Due due = Due::Overdue;
    AgeBand band = AgeBand::UpToFive;
    Stage stage = Stage::FromActionee;
    QDate month; // any day of it
};

struct SelectedSheet {
    QuerySheets::SheetKey key;
    SheetDates dates;
    Standing standing;
    // Working days late for an open sheet; the turnaround for the turnaround selections.
    int days = 0;
};

// The sheets of the selection in key order (originator, type, number).
QList<SelectedSheet> selectSheets(Database &db, const WorkingCalendar &calendar,
                                  const Request &request, const Selection &selection);

} // namespace Overview
