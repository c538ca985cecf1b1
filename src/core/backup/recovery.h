#pragma once

// The put-right of a data folder after interrupted backups and restores. It lives in
// core/recovery/, below both the backup and the main loop of core/app, which calls it before it
// opens a project; tools that open a data folder may include it from here or from there.
#include "core/recovery/datafolderrecovery.h"
