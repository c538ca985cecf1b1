#pragma once

#include "ui/exchange/programlocationscreen.h"

// ZIPLOC, "Location of ARKVO Program": where the archiver is (`zippath`, `zipexe`). "Save"
// keeps the choice in the settings file.
class ArchiverSettingsScreen : public ProgramLocationScreen {
    Q_OBJECT
public:
    explicit ArchiverSettingsScreen(AppContext &context);

protected:
    void save() override;
};
