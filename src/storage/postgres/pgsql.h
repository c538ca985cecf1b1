#pragma once

#include <QString>

// The program's SQL as a PostgreSQL server reads it. The program writes its statements with "?"
// for each bound value and names the tables and fields in upper case, quoted or not; on the
// server every table and field is named in lower case (so that an unquoted name finds it), the
// values are "$1", "$2" and so on. The SQLite functions the program uses that the server names
// otherwise are renamed: group_concat(x, sep) is string_agg, char(n) chr. Text in quotes and
// comments is left as it is.
namespace PgSql {
struct Translated {
    QString sql;
    int parameters = 0;
};
Translated translate(const QString &sql);
} // namespace PgSql
