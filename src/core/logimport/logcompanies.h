#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class Database;

// A company the log names that the register does not hold, as it would be added.
struct LogCompany {
    QString ref; // 8 characters at most, upper case
    QString name;
    QString prefix; // from the log's query numbers ("ACM-012" gives ACM), may be empty
    qint64 firstRow = 0;
};

// The companies a log names, found in the register by reference, name or query prefix, and
// those it does not hold, each given a reference of its own.
class LogCompanies {
public:
    explicit LogCompanies(Database &db);

    struct Found {
        QString ref;
        bool inRegister = false;
    };
    // The company a text names: a stored reference, a company's name (in any letter case) or
    // its query prefix; else a company to add, taking the text as its reference when it is a
    // short word and as its name otherwise, and `prefix` (the prefix its numbers carry) when no
    // other company has it. None for an empty text. A name cut to its field's width is told in
    // `notes`.
    std::optional<Found> find(const QString &text, const QString &prefix, qint64 row,
                              QStringList *notes);
    // The company whose query prefix this is, when only one has it ("MC" finds "MC-").
    std::optional<QString> byPrefix(const QString &prefix) const;
    bool isStoredRef(const QString &ref) const { return m_refs.contains(ref); }
    // The companies to add, in the order the log named them.
    const QList<LogCompany> &added() const { return m_added; }

    // A prefix as logs and the register compare it: upper case, without trailing separators.
    static QString barePrefix(const QString &prefix);

private:
    QString uniqueRef(const QString &name) const;

    QSet<QString> m_refs;               // every stored reference, trimmed
    QHash<QString, QString> m_byName;   // lower-case name -> reference
    QHash<QString, QString> m_byPrefix; // prefix -> reference, for prefixes one company has
    QSet<QString> m_prefixes;           // every prefix a company has or is given
    QList<LogCompany> m_added;
    QHash<QString, int> m_addedByName; // lower-case name -> index in m_added
};
