/*
 * Matches the company texts of a log to references. The constructor loads the register into lookup
 * tables once, so later changes to the database are not seen. For each text, find then tries the
 * reference, the name and the prefix in turn, next the companies it has already added, and only
 * then adds a new one. Because a call can add to m_added and m_prefixes, the order of the rows
 * decides which new company gets a reference or a prefix.
 */
#include "core/logimport/logcompanies.h"

#include "base/text.h"
#include "core/companies/companies.h"
#include "core/queries/querynumbering.h"
#include "storage/schema.h"

LogCompanies::LogCompanies(Database &db) {
    for (const Companies::ListEntry &c : Companies::list(db)) {
        const QString ref = withoutTrailingBlanks(c.ref);
        m_refs.insert(ref);
        const QString name = withoutTrailingBlanks(c.name).simplified().toLower();
        if (!name.isEmpty() && !m_byName.contains(name))
            m_byName.insert(name, ref);
    }
    QHash<QString, int> prefixCount;
    for (const QString &ref : std::as_const(m_refs)) {
        const QString prefix = barePrefix(QueryNumbering::getTqPrefixByRef(db, ref));
        if (prefix.isEmpty())
            continue;
        // The last company inserted would win a shared prefix, so the count is kept to take such
        // prefixes out afterwards. They stay in m_prefixes, which keeps them from being given to a
        // new company.
        ++prefixCount[prefix];
        m_byPrefix.insert(prefix, ref);
        m_prefixes.insert(prefix);
    }
    for (auto it = prefixCount.cbegin(); it != prefixCount.cend(); ++it) {
        if (it.value() > 1)
            m_byPrefix.remove(it.key());
    }
}

QString LogCompanies::barePrefix(const QString &prefix) {
    // "MC-" and "MC" are the same prefix: logs write the separator their own way.
    QString bare = upperCase(prefix.trimmed());
    // Only the end is stripped: "A-B-" becomes "A-B".
    while (!bare.isEmpty() && !bare.back().isLetterOrNumber())
        bare.chop(1);
    return bare;
}

std::optional<QString> LogCompanies::byPrefix(const QString &prefix) const {
    const auto found = m_byPrefix.constFind(prefix);
    if (found == m_byPrefix.cend())
        return std::nullopt;
    return *found;
}

QString LogCompanies::uniqueRef(const QString &name) const {
    QString base;
    for (QChar c : upperCase(name)) {
        if (c.isLetterOrNumber() && c.unicode() < 128)
            base += c;
        if (base.size() == Companies::referenceWidth)
            break;
    }
    if (base.isEmpty())
        base = QStringLiteral("CO");
    const auto taken = [this](const QString &ref) {
        if (m_refs.contains(ref))
            return true;
        for (const LogCompany &c : m_added) {
            if (c.ref == ref)
                return true;
        }
        return false;
    };
    if (!taken(base))
        return base;
    for (int n = 2; n < 100000; ++n) {
        const QString suffix = QString::number(n);
        // The number replaces the end of the base, so the width holds: with eight characters,
        // ACMEBUIL becomes ACMEBUI2 and, at ten, ACMEBU10.
        const QString ref = base.left(Companies::referenceWidth - suffix.size()) + suffix;
        if (!taken(ref))
            return ref;
    }
    return base;
}

std::optional<LogCompanies::Found> LogCompanies::find(const QString &typed, const QString &prefix,
                                                      qint64 row, QStringList *notes) {
    const QString text = typed.simplified();
    if (text.isEmpty())
        return std::nullopt;
    const QString asRef = upperCase(text);
    if (asRef.size() <= Companies::referenceWidth && m_refs.contains(asRef))
        return Found{asRef, true};
    const QString lower = text.toLower();
    if (const auto byName = m_byName.constFind(lower); byName != m_byName.cend())
        return Found{*byName, true};
    if (const std::optional<QString> ref = byPrefix(barePrefix(text)))
        return Found{*ref, true};
    // m_prefixes holds bare prefixes and is searched for an exact match, so the caller must pass
    // one in that form.
    const bool prefixFree = !prefix.isEmpty() && !m_prefixes.contains(prefix);
    if (const auto added = m_addedByName.constFind(lower); added != m_addedByName.cend()) {
        // Named first as a recipient, then as the originator of a number with a prefix.
        LogCompany &known = m_added[*added];
        if (known.prefix.isEmpty() && prefixFree) {
            known.prefix = prefix;
            m_prefixes.insert(prefix);
        }
        return Found{known.ref, false};
    }
    LogCompany c;
    const int nameWidth = Schema::table(QStringLiteral("POPNM")).requireField("NAME").width;
    c.name = text.left(nameWidth);
    if (text.size() > nameWidth && notes)
        *notes << QStringLiteral("the company name cut to %1 characters: \"%2\" (was \"%3\")")
                      .arg(nameWidth)
                      .arg(c.name, text);
    // A short single word serves as its own reference: "acme" gives ACME. Anything longer or with
    // a blank goes through uniqueRef.
    c.ref = asRef.size() <= Companies::referenceWidth && !asRef.contains(u' ') ? asRef
                                                                               : uniqueRef(text);
    if (prefixFree) {
        c.prefix = prefix;
        m_prefixes.insert(prefix);
    }
    c.firstRow = row;
    // The key is the full text, not the cut name, so a long name is recognised when it comes up
    // again.
    m_addedByName.insert(lower, int(m_added.size()));
    m_added << c;
    return Found{c.ref, false};
}
