// The type library VISTRELLib: the dispatch interface _DVistrel, the event interface
// _DVistrelEvents (no members) and the coclass Vistrel.
#pragma once
#include "platform/typelib.h"

extern const TypeLibDescriptor kVistrelTypeLib;
