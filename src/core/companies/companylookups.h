#pragma once

#include <QString>

class Database;

// From a company reference to the values of its record, for the query sheets, their documents,
// status texts and reports. An argument of exactly 8 characters is looked up as it stands (all 8
// compared, no change of case); an argument of any other length (empty, trimmed, a project
// number) looks up the project's own record "________". When no record is found the text
// lookups give blanks of the field's width, the flag false and the address lookups empty text.
// The text lookups return the stored value untrimmed; callers trim where they need to.
// The lookups only read: they can be called in the middle of any other work.
namespace CompanyLookups {
// GETNAMEBYREF: NAME, 50 characters.
QString getNameByRef(Database &db, const QString &ref);
// GETNMDESCBYREF: DESC, 50 characters.
QString getNmDescByRef(Database &db, const QString &ref);
// GETTELNOBYREF: TFNO, 20 characters.
QString getTelNoByRef(Database &db, const QString &ref);
// GETFAXNOBYREF: FAXNO, 20 characters.
QString getFaxNoByRef(Database &db, const QString &ref);
// GETEMAILBYREF: EMAIL, 50 characters.
QString getEmailByRef(Database &db, const QString &ref);
// GETNORETEDATEBYREF: NORETEDATE.
bool getNoReteDateByRef(Database &db, const QString &ref);
// GETADDRESSBYREF: CONTACT, NAME, ADDRESS1 to ADDRESS5 and POSTCODE, blank ones left out, each
// kept one untrimmed and followed by CR LF (the last one too).
QString getAddressByRef(Database &db, const QString &ref);
// GETONELINEADDRESSBYREF: the same fields, blank ones left out, each trimmed of trailing
// blanks; every one but the post code followed by two spaces, the post code last.
QString getOneLineAddressByRef(Database &db, const QString &ref);
} // namespace CompanyLookups
