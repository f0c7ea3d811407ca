#pragma once
#include "console/line_entry.h"
#include "console/print_state.h"
#include "survey/survey_settings.h"

/// The dialogue: asks for the first and last segment, the interval and the three yes/no
/// answers, asking again after a value out of range. An entry the number conversion rejects
/// ends the run (RunFailure), as does the break key.
SurveySettings enter_settings(PrintState& print, LineEntry& line_entry);
