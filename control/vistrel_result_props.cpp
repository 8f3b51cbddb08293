// Start and the results of the selected area.
#include <algorithm>
#include <cstring>

#include "control/vistrel_ctrl.h"
#include "engine/driver.h"

using vistrel::kDataBufferSize;

void CVistrelCtrl::SetStart(LONG newValue) { vistrel::SetStart(*this, newValue); }

LONG CVistrelCtrl::GetStatus() { return Status.StatusWord[SelectedArea()]; }

// The copy of the area error word the last Start took.
LONG CVistrelCtrl::GetErrorStatus() { return static_cast<LONG>(Status.ErrorStatusWord[SelectedArea()]); }

intptr_t CVistrelCtrl::GetDecData() { return reinterpret_cast<intptr_t>(DecData[SelectedArea()]); }

intptr_t CVistrelCtrl::GetInfData() { return reinterpret_cast<intptr_t>(InfData[SelectedArea()]); }

// A new array the caller owns: the area's decoded bytes and their terminating 0 (the
// length from record 0), or a single 0 byte when the area holds no decoded data.
VARIANT CVistrelCtrl::GetDecDataV() {
    VARIANT v;
    VariantInit(&v);
    const int a = SelectedArea();
    const int32_t length = InfData[a][0][1];
    const ULONG count =
        length > 0 ? static_cast<ULONG>(std::min<int64_t>(int64_t{length} + 1, kDataBufferSize)) : 1;
    SAFEARRAY* psa = SafeArrayCreateVector(VT_UI1, 0, count);
    if (!psa) return v;
    void* data = nullptr;
    SafeArrayAccessData(psa, &data);
    if (length > 0) std::memcpy(data, DecData[a], count);  // else the zero-filled byte
    SafeArrayUnaccessData(psa);
    v.vt = VT_ARRAY | VT_UI1;
    v.parray = psa;
    return v;
}

// A new array the caller owns: the area's 16 records of 23 integers.
VARIANT CVistrelCtrl::GetInfDataV() {
    VARIANT v;
    VariantInit(&v);
    const int a = SelectedArea();
    constexpr ULONG kCount = vistrel::kRecordsPerArea * vistrel::kSymbolInfoFields;
    SAFEARRAY* psa = SafeArrayCreateVector(VT_I4, 0, kCount);
    if (!psa) return v;
    void* data = nullptr;
    SafeArrayAccessData(psa, &data);
    LONG* out = static_cast<LONG*>(data);
    for (int r = 0; r < vistrel::kRecordsPerArea; ++r)
        for (int f = 0; f < vistrel::kSymbolInfoFields; ++f) out[r * vistrel::kSymbolInfoFields + f] = InfData[a][r][f];
    SafeArrayUnaccessData(psa);
    v.vt = VT_ARRAY | VT_I4;
    v.parray = psa;
    return v;
}
