/*
 * Shows where the archiver is, lets the user pick another and keeps the choice. The constructor
 * fills the frame's two display fields from the shared settings, the chooser changes only those
 * fields, and save() copies them back, so a choice that isn't saved leaves the settings as they
 * were.
 */
#include "ui/exchange/archiversettingsscreen.h"

#include "base/settingsfile.h"
#include "core/app/appcontext.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ArchiverSettingsScreen::ArchiverSettingsScreen(AppContext &context)
    : ProgramLocationScreen(context, QStringLiteral("ZIPLOC"),
                            QStringLiteral("Location of ARKVO Program")) {
    details()->addWidget(explanationLabel(
        this, QStringLiteral("explanation"),
        sv().systemname + QStringLiteral(" Needs to know where the ARKVO program is located "
                                         "before documents CAN BE ISSUED ELECTRONICALLY.")));
    details()->addWidget(explanationLabel(
        this, QStringLiteral("conventions"),
        QStringLiteral("The program must be compatible with ARKVO version 2.31 calling "
                       "conventions\nIF NOT AVAILABLE - TRY USING A BATCH FILE TO 'CONVERT'. IF "
                       "AN ALTERNATIVE PROGRAM IS USED CARE SHOULD BE TAKEN TO SELECT ONE THAT "
                       "CAN:")));
    details()->addWidget(explanationLabel(
        this, QStringLiteral("abilities"),
        QStringLiteral("1) Store long filenames.\nand\n2) Allow use of a specified file list.")));
    showProgram(sv().zippath, sv().zipexe);
    connect(chooseButton(), &QPushButton::clicked, this,
            [this] { chooseProgram(tr("Location of ARKVO Program")); });
}

void ArchiverSettingsScreen::save() {
    // Folder and file name are stored apart here, unlike the mail program, whose two parts go into
    // one setting.
    sv().zippath = folderField()->text();
    sv().zipexe = fileField()->text();
    // Handed the shared settings, so both values must be set before this call.
    updateIniFile(sv());
    accept();
}
