#pragma once

#include "registerfixture.h"
#include "uiworkplace.h"

#include <QDialog>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>

// One registered screen as a sweep over every screen opens it: the arguments the program hands
// it, the texts it must show whole (captions that carry "&", as a user reads them), and what has
// to be set or scripted before it opens. A screen with two forms has a row for each (the row
// name tells them apart; it is the screen's name for the usual form).
struct ScreenCase {
    QString row;
    QString name;
    QVariantList args;
    QStringList wholeTexts;
    std::function<void(UiWorkplace &)> script;
};

// A workplace for sweeps over every screen of the program: a project with a little of
// everything (companies, query types whose labels carry "&", a sheet with recipients, a
// workstation list naming the project), every screen registered, and the table of screens with
// what each one needs. A sweep adds one row per screen with addScreenRows() and opens the row's
// screen with open().
class AllScreensFixture {
public:
    AllScreensFixture();
    ~AllScreensFixture();

    UiWorkplace &place() { return static_cast<UiWorkplace &>(*m_register.w); }
    RegisterFixture &data() { return m_register; }

    // Every screen of the registry, in the order of the table.
    static const QList<ScreenCase> &cases();
    static const ScreenCase *find(const QString &row);
    // Adds the column "screen" (QString, the row name) and one row per screen form to the
    // current _data() function.
    static void addScreenRows();

    // Creates a screen from the registry with the row's arguments, shows it and makes it the
    // active window; null (and a failed test) when it cannot be opened.
    std::unique_ptr<QDialog> open(const ScreenCase &screen);
    std::unique_ptr<QDialog> open(const QString &row);

private:
    RegisterFixture m_register;
};
