#pragma once

#include "base/ui.h"

#include <type_traits>
#include <utility>

// Runs a step whose failure is tolerated: any exception it throws is swallowed and the next step
// runs. Only the end of the program (ProgramEnd) goes through, since that must unwind every
// screen. True when the step finished without an exception and, for a step that returns bool,
// returned true.
template <class F> bool ignoreFailures(F &&step) {
    try {
        if constexpr (std::is_convertible_v<std::invoke_result_t<F>, bool>) {
            return static_cast<bool>(std::forward<F>(step)());
        } else {
            std::forward<F>(step)();
            return true;
        }
    } catch (const ProgramEnd &) {
        throw;
    } catch (...) {
        return false;
    }
}
