/*
 * Words the notice that somebody else changed the record being edited, and lets the user pick
 * which version wins. A lookup gives each subject its phrase and grammatical number, changedText
 * fits verb and pronoun to them, and ask puts the sentence into a Yes/No box with its own
 * captions. Nothing is stored or reloaded here: the caller acts on the returned choice.
 */
#include "core/editing/editconflict.h"

#include "base/ui.h"

namespace EditConflict {

namespace {
struct Naming {
    const char *name; // with its article
    bool plural;
};

Naming naming(Subject subject) {
    switch (subject) {
    case Subject::Sheet:
        return {"This sheet", false};
    case Subject::CompanyDetails:
        return {"These company details", true};
    case Subject::ProjectDetails:
        return {"These project details", true};
    case Subject::QueryType:
        return {"This query type", false};
    case Subject::FinancialLabels:
        return {"These financial labels", true};
    case Subject::Narratives:
        return {"These narratives", true};
    case Subject::FinancialDetails:
        return {"These financial details", true};
    case Subject::Comments:
        return {"These comments", true};
    }
    return {"This record", false};
}
} // namespace

QString changedText(Subject subject) {
    const Naming n = naming(subject);
    const QString verb = n.plural ? QStringLiteral("were") : QStringLiteral("was");
    const QString object = n.plural ? QStringLiteral("them") : QStringLiteral("it");
    // The sentence has no full stop, so ask adds its own before the explanation.
    return QStringLiteral("%1 %2 changed by another user while you were editing %3")
        .arg(QString::fromLatin1(n.name), verb, object);
}

Choice ask(Ui &ui, Subject subject) {
    Ui::Message m;
    m.title = QStringLiteral("Changed by Another User");
    m.text = changedText(subject) +
             QStringLiteral(".\n\n'%1' shows what they stored and drops your changes.\n"
                            "'%2' stores your changes over theirs; what you did not change "
                            "keeps their values.")
                 .arg(showTheirsCaption, keepMineCaption);
    m.buttons = Ui::Buttons::YesNo;
    m.icon = Ui::Icon::Warning;
    m.defaultAnswer = Ui::Answer::No;
    // These captions must stay in step with the test below, which reads Yes as keeping this user's
    // changes.
    m.buttonTexts = {keepMineCaption, showTheirsCaption};
    // Any answer but Yes ends as ShowTheirs, so an unexpected answer cannot overwrite the other
    // user's data.
    return ui.message(m) == Ui::Answer::Yes ? Choice::KeepMine : Choice::ShowTheirs;
}

} // namespace EditConflict
