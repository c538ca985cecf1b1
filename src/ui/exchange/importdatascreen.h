#pragma once

#include "ui/exchange/exchangedatascreen.h"

// IMPTDATA: replaces the chosen groups of the project's base data from an exchange folder.
class ImportDataScreen : public ExchangeDataScreen {
    Q_OBJECT
public:
    explicit ImportDataScreen(AppContext &context);

protected:
    void perform() override;
};
