#pragma once

#include "core/exchange/exchangefiles.h"
#include "ui/framework/screenbase.h"

#include <array>

class QCheckBox;
class QLineEdit;
class QPushButton;

// The frame that EXPTDATA and IMPTDATA share: the project and its data folder shown, the
// exchange folder (display only, chosen with "..."), a check box per group of base data and
// the button that starts the exchange.
class ExchangeDataScreen : public ScreenBase {
    Q_OBJECT
public:
    struct Texts {
        QString screenName;
        QString caption;
        QString heading;
        QString folderLabel;
        QString groupsTitle;
        std::array<QString, 4> groupBoxes; // in the order of ExchangeFiles::allGroups()
        QString button;
        QString buttonName;
        bool ticked = false;
    };

    ExchangeDataScreen(AppContext &context, const Texts &texts);

    QLineEdit *projectBox() const { return m_project; }
    QLineEdit *dataFolderBox() const { return m_dataFolder; }
    QLineEdit *folderBox() const { return m_folder; }
    QPushButton *browseButton() const { return m_browse; }
    QCheckBox *groupBox(ExchangeFiles::Group group) const;
    QPushButton *actionButton() const { return m_action; }

protected:
    QList<ExchangeFiles::Group> chosenGroups() const;
    virtual void perform() = 0;

private:
    void browse();

    QLineEdit *m_project;
    QLineEdit *m_dataFolder;
    QLineEdit *m_folder;
    QPushButton *m_browse;
    std::array<QCheckBox *, 4> m_groups{};
    QPushButton *m_action;
};
