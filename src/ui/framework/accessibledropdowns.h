#pragma once

// Lets assistive technology read each drop-down of the program under its caption. On Linux Qt
// reads a drop-down under its current text and drops the accessible name a screen gives it, so
// a user hears "RFI, combo box" and not which field it is. With this installed a drop-down that
// has an accessible name is read under it (its value stays what it shows); one without keeps
// being read under its text. Installs once; later calls do nothing.
void installAccessibleDropDowns();
