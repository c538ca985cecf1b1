/*
 * Builds a workplace on a ScriptedScreenUi, hands it the context and registers the screens.
 */
#include "uiworkplace.h"

#include "ui/framework/screenregistry.h"

UiWorkplace::UiWorkplace()
    : Workplace(std::make_unique<ScriptedScreenUi>()) {
    screenUi().setContext(context.get());
    registerAllScreens();
}
