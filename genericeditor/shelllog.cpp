/*
 * Defines the "kt.shell" logging category that the shell's messages go through.
 */
#include "shelllog.h"

Q_LOGGING_CATEGORY(lcShell, "kt.shell")
