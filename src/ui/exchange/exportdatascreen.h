#pragma once

#include "ui/exchange/exchangedatascreen.h"

// EXPTDATA: writes the chosen groups of the project's base data into an exchange folder.
class ExportDataScreen : public ExchangeDataScreen {
    Q_OBJECT
public:
    explicit ExportDataScreen(AppContext &context);

protected:
    void perform() override;
};
