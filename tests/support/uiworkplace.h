#pragma once

#include "scriptedscreenui.h"
#include "workplace.h"

// A workplace whose scripted Ui drives the real screens of the program, every one registered.
class UiWorkplace : public Workplace {
public:
    UiWorkplace();

    ScriptedScreenUi &screenUi() { return static_cast<ScriptedScreenUi &>(ui); }
};
