#pragma once

#include <QString>

class Ui;

// What the user is told, and asked, when a record they were editing was changed by another user
// before they saved it. Every editing screen says it in the same words.
namespace EditConflict {

// The records the screens edit.
enum class Subject {
    Sheet,
    CompanyDetails,
    ProjectDetails,
    QueryType,
    FinancialLabels,
    Narratives,
    FinancialDetails,
    Comments,
};

// "This sheet was changed by another user while you were editing it", "These company details
// were changed by another user while you were editing them", ...
QString changedText(Subject subject);

enum class Choice { ShowTheirs, KeepMine };
// Asks whether to see the other user's version (and drop this user's changes) or to keep this
// user's changes and store them over it. Seeing theirs is the default and Escape's answer: it
// overwrites nothing.
Choice ask(Ui &ui, Subject subject);

inline const QString showTheirsCaption = QStringLiteral("Show Their Version");
inline const QString keepMineCaption = QStringLiteral("Keep Mine");

} // namespace EditConflict
