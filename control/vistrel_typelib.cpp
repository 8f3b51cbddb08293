/*
 * Describes the control's type library as constant data. The library record points at the type
 * descriptors, and the coclass among them names the dispatch and event interfaces. The dispatch
 * interface takes its members from the control's own dispatch map.
 */
#include "control/vistrel_typelib.h"

#include "control/vistrel_ctrl.h"
#include "control/vistrel_guids.h"

namespace {

// The coclass entry below gives this array's length as a literal 2, so the two must change
// together.
const GUID* const kCoclassInterfaces[] = {&IID_DVistrel, &IID_DVistrelEvents};

const TypeInfoDescriptor kTypes[] = {
    {"_DVistrel", &IID_DVistrel, TKIND_DISPATCH, TYPEFLAG_FHIDDEN | TYPEFLAG_FDISPATCHABLE,
     "Dispatch interface for Vistrel Control", &CVistrelCtrl::dispatchMap, nullptr, 0},
    {"_DVistrelEvents", &IID_DVistrelEvents, TKIND_DISPATCH, TYPEFLAG_FHIDDEN | TYPEFLAG_FDISPATCHABLE,
     "Event interface for Vistrel Control", nullptr, nullptr, 0},
    {"Vistrel", &CLSID_Vistrel, TKIND_COCLASS, TYPEFLAG_FCANCREATE | TYPEFLAG_FCONTROL, "Vistrel Control", nullptr,
     kCoclassInterfaces, 2},
};

}  // namespace

const TypeLibDescriptor kVistrelTypeLib = {
    "VISTRELLib", &LIBID_VISTRELLib, kTypeLibMajor, kTypeLibMinor, kTypeLibLocale, "Vistrel ActiveX Control module",
    "Vistrel.hlp", kTypes, sizeof kTypes / sizeof kTypes[0],
};
