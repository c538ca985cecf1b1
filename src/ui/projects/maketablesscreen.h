#pragma once

#include "ui/framework/screenbase.h"

#include <QElapsedTimer>
#include <QList>

class QLineEdit;
class QPushButton;
class RepeatedKeys;

// MAKETABL: the table builder. Opened with `true` (automatic mode) after DATAMAKE, it builds the
// new database by itself as soon as it shows and closes when done; opened with `false` from the
// utilities ("Pack and Reindex") it waits for "Do It!", rebuilds the database and ends the
// program. Eight read-only status boxes show each table's progress.
class MakeTablesScreen : public ScreenBase {
    Q_OBJECT
public:
    MakeTablesScreen(AppContext &context, const QVariantList &args);

    enum class State { Waiting, Building, Done };
    State state() const { return m_state; }
    bool automatic() const;

    QPushButton *doItButton() const { return m_doIt; }
    QLineEdit *statusBox(int table) const { return m_status.value(table); }

protected:
    void activated() override;
    void closeScreen() override;

private:
    class Progress;
    void doIt();
    void build();
    void stopAutomatic();
    void reportRepeatedKeys(const RepeatedKeys &keys);

    QList<QLineEdit *> m_status;
    QPushButton *m_doIt = nullptr;
    State m_state = State::Waiting;
    bool m_started = false;
    bool m_previousDoItNow = false;
};
