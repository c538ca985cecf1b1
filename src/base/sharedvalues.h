#pragma once

#include <QDate>
#include <QString>

// The values every screen shares for the whole run. Members carry the names the screens and
// report layouts use; the start-up values are those of a fresh run before the settings file is
// read. Folder values end with the platform's separator.
struct SharedValues {
    QString systemname = QStringLiteral("Tollivant");
    QString version = QStringLiteral("1.03      ");
    QString subver = QStringLiteral("I");
    QString whereami;
    QString windir;
    QString inifile;
    QString doclocation;
    bool docdefault = true;
    QString fixdays;
    QString dtafile = QStringLiteral("QryFiles");
    QString datalocation;
    bool multidata = false;
    QString base_path;
    QString lastproject;
    QString lastlocation;
    QString export_path;
    QString import_path;
    QString graph_path;
    QString printername = QStringLiteral("DEFAULT");
    QString zippath;
    QString zipexe;
    QString smtpprog;
    QString smtpserver;
    QString smtpname;
    // The mail server's port ("" for the standard port of the security), its security ("none",
    // "starttls", "tls"; "" is "starttls") and the user name of its login ("" for none).
    QString smtpport;
    QString smtpsecurity;
    QString smtpuser;
    QString tempdir;
    QString crlf = QStringLiteral("\r\n");
    QString userid = QStringLiteral("C");
    QString project;
    QString projtitle;
    QDate date = QDate::currentDate();
    // Before the main menu first sets it, no count is ever made; Monday, Saturday and Sunday.
    QString inhibitdays = QStringLiteral("MON,SAT,SUN,");
    bool inhibithols = true;
    bool calendarlck = false;
    int tqndays = 5;
    bool backupwarning = true;
    bool usetqtemplates = false;
    QString tq_code = QStringLiteral("TQ's");
    qint64 lastclickt = 0;
    bool warning = true;
    bool doitnow = false;
    int option = 0;

    // Working values of the query-sheet screens.
    QString madeby;
    QString queryno;
    QString tqtype;
    QString tqprefix;
    QString nameref;
    QString mcino;
    QString comments;
    QString srcmadeby;
    QDate issudate = QDate::currentDate();
    QDate retndate;

    // Working values of the register report screen (the layouts get theirs as report
    // parameters).
    QDate fromdate = QDate::currentDate();
    QDate todate = QDate::currentDate();
    QDate daterecdfm, daterecdto, issudatefm, issudateto, retndatefm, retndateto, retedatefm,
        retedateto, returndatefm, returndateto;

    // Colours as 0xAARRGGBB (QColor::fromRgb takes them as they are).
    quint32 acolor = 0xff80ff80;
    quint32 bcolor = 0xffffff80;
    quint32 scolor = 0xffc0c0c0;

    // Project date format: "UK" day/month/year, "US" month/day/year (always four-digit years).
    bool usDateFormat = false;
    // True when the program runs in development mode (system menu kept).
    bool developmentMode = false;

    // The program version as a number for structure comparisons (1.03 -> 103).
    int structureVersion() const;

    // The user's rights, `userid`: "C" is full rights; any other value is view only. "U" is set
    // for the rest of the run when a database newer than the program is opened.
    bool viewOnly() const;
    void setViewOnly();
};
