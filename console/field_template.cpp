/*
 * Keeps the throwing path of put_item out of the header's inline code.
 */
#include "console/field_template.h"

#include "console/run_failure.h"

void FieldTemplate::fail_without_field(const CallSite& site) {
  throw RunFailure(Failure::illegal_function_call, site);
}
