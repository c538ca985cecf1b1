/*
 * Makes text cells and tells blank cells and rows from filled ones. A formula without a stored
 * value counts as filled, so its row is not passed over as blank.
 */
#include "core/logimport/logrow.h"

LogCell LogCell::ofText(const QString &text) {
    LogCell cell;
    cell.kind = text.isEmpty() ? Kind::Empty : Kind::Text;
    cell.text = text;
    return cell;
}

bool LogCell::isBlank() const {
    return !formulaWithoutValue &&
           (kind == Kind::Empty || (kind == Kind::Text && text.trimmed().isEmpty()));
}

// A column of -1, which LogMapping::columnOf gives for an unmapped field, also yields an empty
// cell.
LogCell LogRow::cell(int column) const {
    return column >= 0 && column < cells.size() ? cells.at(column) : LogCell();
}

bool LogRow::isBlank() const {
    for (const LogCell &c : cells) {
        if (!c.isBlank())
            return false;
    }
    return true;
}
