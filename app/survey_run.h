#pragma once
#include "platform/machine/machine.h"
#include "platform/printer/printer_port.h"

/// The survey as users meet it: the terminal session, the dialogue, the sweep and the report on
/// the screen or on a redirected standard output, the printout through `printer_port`. Returns
/// the exit status, with the run's problems (and a failure of the memory behind the machine) on
/// standard error once the terminal is itself again.
int run_survey(Machine& machine, PrinterPort& printer_port);
