/*
 * Defines the shared report store pointers, all null until one is assigned.
 */
#include "report/VyVarRam.h"

VyVarRam* vvr[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
