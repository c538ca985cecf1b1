#include "widgets/screenregistry.h"

// One line per screen: ScreenRegistry::make<ClassName>() under the screen's name.
void registerAllScreens() {
    [[maybe_unused]] ScreenRegistry &r = ScreenRegistry::instance();
}
