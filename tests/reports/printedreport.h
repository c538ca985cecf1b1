#pragma once

#include "reportwriter/paginatedreport.h"

#include <QList>
#include <QString>

// Finding printed text in a paginated report.
namespace Printed {

// Every text run of the body, on every page: the report's own, so that a run found in the list
// stays valid as long as the report, not only as long as the list.
inline QList<const ReportElement *> bodyTexts(const PaginatedReport &report) {
    QList<const ReportElement *> runs;
    for (const ReportPage &page : report.pages) {
        for (const ReportElement &e : page.elements) {
            if (e.isText() && e.origin == ReportElement::Origin::Body)
                runs << &e;
        }
    }
    return runs;
}

// The first body text run that equals `text` (or contains it with `partial`), or nullptr.
inline const ReportElement *find(const PaginatedReport &report, const QString &text,
                                 bool partial = false, int *pageNo = nullptr) {
    for (const ReportPage &page : report.pages) {
        for (const ReportElement &e : page.elements) {
            if (!e.isText() || e.origin != ReportElement::Origin::Body)
                continue;
            if (partial ? e.text.contains(text) : e.text == text) {
                if (pageNo)
                    *pageNo = page.number;
                return &e;
            }
        }
    }
    return nullptr;
}

// The first line of a bold heading that reads `label`, its words perhaps wrapped onto the lines
// below it in the same column; nullptr when there is none.
inline const ReportElement *heading(const PaginatedReport &report, const QString &label) {
    for (const ReportPage &page : report.pages) {
        for (const ReportElement &e : page.elements) {
            if (!e.isText() || !e.style.bold || e.origin != ReportElement::Origin::Body ||
                !label.startsWith(e.text))
                continue;
            QString joined = e.text;
            qreal bottom = e.rect.bottom();
            bool more = true;
            while (more && joined.size() < label.size()) {
                more = false;
                for (const ReportElement &f : page.elements) {
                    if (f.isText() && f.style.bold && qAbs(f.rect.left() - e.rect.left()) < 0.01 &&
                        qAbs(f.rect.top() - bottom) < 0.5) {
                        joined += QLatin1Char(' ') + f.text;
                        bottom = f.rect.bottom();
                        more = true;
                        break;
                    }
                }
            }
            if (joined == label)
                return &e;
        }
    }
    return nullptr;
}

inline bool onOneLine(const ReportElement *a, const ReportElement *b) {
    return a && b && qAbs(a->rect.top() - b->rect.top()) < 0.01;
}

} // namespace Printed
