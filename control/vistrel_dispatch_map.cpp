// The dispatch map of _DVistrel: the properties take DISPIDs 1 to 32 in this order, and
// AboutBox the standard About-box DISPID.
#include "control/vistrel_ctrl.h"

using C = CVistrelCtrl;

// Each entry ties a name and a DISPID to members of the control. A DispNotify entry names a data
// member and a handler, which finds the new value already in that member: OnMemAddrChanged reads
// MemAddr itself. A DispProperty entry names a getter and a setter, with nullptr for a direction
// that does not exist, so Status, the result properties and the like are read-only and Start is
// write-only. Clients bound early hold these numbers in their compiled code, so an existing entry
// keeps its DISPID and a new property takes a fresh one.
const DispatchEntry CVistrelCtrl::dispatchEntries[] = {
    DispNotify<C, &C::MemAddr, &C::OnMemAddrChanged>("MemAddr", 1),
    DispNotify<C, &C::LoadTIFFFile, &C::OnLoadTIFFFileChanged>("LoadTIFFFile", 2),
    DispNotify<C, &C::LoadBMPFile, &C::OnLoadBMPFileChanged>("LoadBMPFile", 3),
    DispProperty<C, &C::GetMemAddrV, &C::SetMemAddrV>("MemAddrV", 4),
    DispProperty<C, &C::GetStatus, nullptr>("Status", 5),
    DispProperty<C, &C::GetErrorStatus, nullptr>("ErrorStatus", 6),
    DispProperty<C, &C::GetCodeKind, &C::SetCodeKind>("CodeKind", 7),
    DispProperty<C, &C::GetDcdStrLinPos, &C::SetDcdStrLinPos>("DcdStrLinPos", 8),
    DispProperty<C, &C::GetDcdStrColPos, &C::SetDcdStrColPos>("DcdStrColPos", 9),
    DispProperty<C, &C::GetDcdEndLinPos, &C::SetDcdEndLinPos>("DcdEndLinPos", 10),
    DispProperty<C, &C::GetDcdEndColPos, &C::SetDcdEndColPos>("DcdEndColPos", 11),
    DispProperty<C, &C::GetBarProperty, &C::SetBarProperty>("BarProperty", 12),
    DispProperty<C, &C::GetMultiBar, &C::SetMultiBar>("MultiBar", 13),
    DispProperty<C, &C::GetQRJoinMode, &C::SetQRJoinMode>("QRJoinMode", 14),
    DispProperty<C, &C::GetMirrorMode, &C::SetMirrorMode>("MirrorMode", 15),
    DispProperty<C, &C::GetSelectRGB, &C::SetSelectRGB>("SelectRGB", 16),
    DispProperty<C, &C::GetModSize, &C::SetModSize>("ModSize", 17),
    DispProperty<C, &C::GetDigiThreshold, &C::SetDigiThreshold>("DigiThreshold", 18),
    DispProperty<C, &C::GetDigitizeMode, &C::SetDigitizeMode>("DigitizeMode", 19),
    DispProperty<C, &C::GetRemoveNoise, &C::SetRemoveNoise>("RemoveNoise", 20),
    DispProperty<C, &C::GetReverseBW, &C::SetReverseBW>("ReverseBW", 21),
    DispProperty<C, &C::GetMemSizeX, &C::SetMemSizeX>("MemSizeX", 22),
    DispProperty<C, &C::GetMemSizeY, &C::SetMemSizeY>("MemSizeY", 23),
    DispProperty<C, &C::GetAreaNum, &C::SetAreaNum>("AreaNum", 24),
    DispProperty<C, nullptr, &C::SetStart>("Start", 25),
    DispProperty<C, &C::GetDecDataV, nullptr>("DecDataV", 26),
    DispProperty<C, &C::GetInfDataV, nullptr>("InfDataV", 27),
    DispProperty<C, &C::GetDecData, nullptr>("DecData", 28),
    DispProperty<C, &C::GetInfData, nullptr>("InfData", 29),
    DispProperty<C, &C::GetSelectArea, &C::SetSelectArea>("SelectArea", 30),
    DispProperty<C, &C::GetPageNo, &C::SetPageNo>("PageNo", 31),
    DispProperty<C, &C::GetResolution, &C::SetResolution>("Resolution", 32),
    DispMethod<C, &C::AboutBox>("AboutBox", DISPID_ABOUTBOX),
};

// The header declares dispatchEntries without a bound, so its size is known only here, below the
// definition. The control's GetDispatchMap and the _DVistrel type description both point at this
// one map.
const DispatchMap CVistrelCtrl::dispatchMap = {dispatchEntries,
                                               sizeof dispatchEntries / sizeof dispatchEntries[0]};
