// The setting properties: per-area values act on the area SelectArea names, global ones on
// all four areas. A rejected value keeps the old one and sets its bit in the area error
// word; an accepted one clears the bit. Ranges are compared unsigned, so negative values
// are rejected.
#include <cstring>

#include "control/vistrel_ctrl.h"
#include "platform/codepage.h"
#include "symbologies/linear/multibar.h"

using vistrel::kAreaCount;

namespace {

// Both bounds are inclusive. With low 0 and high 255, -1 becomes 4294967295 and fails the upper
// test.
bool InRange(LONG value, uint32_t low, uint32_t high) {
    const uint32_t v = static_cast<uint32_t>(value);
    return v >= low && v <= high;
}

// Accepts exactly one bit from 1 to 64: 4 passes, while 0, 3 (two bits) and 128 fail.
bool SingleFamily(LONG value) {
    switch (value) {
        case 1: case 2: case 4: case 8: case 16: case 32: case 64: return true;
        default: return false;
    }
}

// Bits 0 to 2 and bit 12, the only ones SetBarProperty lets through.
constexpr uint32_t kBarPropertyBits = 0x1007;

}  // namespace

// The caller makes the range test and passes its verdict in. An accepted value clears its own
// error bit but leaves kSumParameter standing, because other settings raise that same summary bit.
void CVistrelCtrl::SetAreaValue(int32_t (&values)[kAreaCount], LONG newValue, bool accepted, uint32_t errorBit) {
    const int a = SelectedArea();
    if (!accepted) {
        Status.AreaErrorWord[a] |= errorBit;
        Status.SummaryWord[a] |= vistrel::kSumParameter;
        return;
    }
    Status.AreaErrorWord[a] &= ~errorBit;
    values[a] = newValue;
    Changed();
}

// The value is common to the control, so its error bit is set or cleared in each area's word, and
// ErrorStatus can report it whichever area is selected. The value is stored once, after the loop.
void CVistrelCtrl::SetGlobalValue(int32_t& value, LONG newValue, bool accepted, uint32_t errorBit) {
    for (int a = 0; a < kAreaCount; ++a) {
        if (accepted) {
            Status.AreaErrorWord[a] &= ~errorBit;
        } else {
            Status.AreaErrorWord[a] |= errorBit;
            Status.SummaryWord[a] |= vistrel::kSumParameter;
        }
    }
    if (!accepted) return;
    value = newValue;
    Changed();
}

// The four rectangle values share bit 0x40; each has its own rejected flag, common to all
// areas, and an accepted value clears the bit only when no other rectangle flag stands.
void CVistrelCtrl::SetRectangleValue(int32_t (&values)[kAreaCount], uint8_t& rejected, LONG newValue,
                                     uint32_t max) {
    const int a = SelectedArea();
    if (!InRange(newValue, 0, max)) {
        Status.AreaErrorWord[a] |= vistrel::kErrRectangle;
        Status.SummaryWord[a] |= vistrel::kSumParameter;
        rejected = 1;
        return;
    }
    // The count must be taken before this value's own flag is reset. Say DcdStrLinPos and
    // DcdEndColPos were both rejected: an accepted DcdStrLinPos finds 2 standing and resets only
    // its flag, then an accepted DcdEndColPos finds 1, its own, and clears the bits. If this flag
    // is 0 and the count is 1, the rejection belongs to another value and the bits stay.
    const int standing = Settings.DcdStrLinPosRejected + Settings.DcdEndLinPosRejected +
                         Settings.DcdStrColPosRejected + Settings.DcdEndColPosRejected;  // this one included
    if (rejected == 1 && standing == 1) {
        Status.AreaErrorWord[a] &= ~vistrel::kErrRectangle;
        Status.SummaryWord[a] &= ~vistrel::kSumParameter;
    }
    rejected = 0;
    values[a] = newValue;
    Changed();
}

LONG CVistrelCtrl::GetCodeKind() { return Settings.CodeKind[SelectedArea()]; }
void CVistrelCtrl::SetCodeKind(LONG newValue) {
    SetAreaValue(Settings.CodeKind, newValue, SingleFamily(newValue), vistrel::kErrCodeKind);
}

LONG CVistrelCtrl::GetDcdStrLinPos() { return Settings.DcdStrLinPos[SelectedArea()]; }
// Line positions are limited by the greatest image height and column positions by the greatest
// width; 0 is accepted for both. Start and end are not compared with each other here.
void CVistrelCtrl::SetDcdStrLinPos(LONG newValue) {
    SetRectangleValue(Settings.DcdStrLinPos, Settings.DcdStrLinPosRejected, newValue, vistrel::kMaxImageHeight);
}

LONG CVistrelCtrl::GetDcdStrColPos() { return Settings.DcdStrColPos[SelectedArea()]; }
void CVistrelCtrl::SetDcdStrColPos(LONG newValue) {
    SetRectangleValue(Settings.DcdStrColPos, Settings.DcdStrColPosRejected, newValue, vistrel::kMaxImageWidth);
}

LONG CVistrelCtrl::GetDcdEndLinPos() { return Settings.DcdEndLinPos[SelectedArea()]; }
void CVistrelCtrl::SetDcdEndLinPos(LONG newValue) {
    SetRectangleValue(Settings.DcdEndLinPos, Settings.DcdEndLinPosRejected, newValue, vistrel::kMaxImageHeight);
}

LONG CVistrelCtrl::GetDcdEndColPos() { return Settings.DcdEndColPos[SelectedArea()]; }
void CVistrelCtrl::SetDcdEndColPos(LONG newValue) {
    SetRectangleValue(Settings.DcdEndColPos, Settings.DcdEndColPosRejected, newValue, vistrel::kMaxImageWidth);
}

LONG CVistrelCtrl::GetBarProperty() { return Settings.BarProperty[SelectedArea()]; }
void CVistrelCtrl::SetBarProperty(LONG newValue) {
    // Any bit outside the mask rejects the whole value: 0x1005 leaves nothing and passes, 8 leaves
    // bit 3 and fails, and a negative value fails on its top bit.
    const bool accepted = (static_cast<uint32_t>(newValue) & ~kBarPropertyBits) == 0;
    SetAreaValue(Settings.BarProperty, newValue, accepted, vistrel::kErrBarProperty);
}

LONG CVistrelCtrl::GetQRJoinMode() { return Settings.QRJoinMode[SelectedArea()]; }
void CVistrelCtrl::SetQRJoinMode(LONG newValue) {
    SetAreaValue(Settings.QRJoinMode, newValue, InRange(newValue, 0, 1), vistrel::kErrQRJoinMode);
}

LONG CVistrelCtrl::GetMirrorMode() { return Settings.MirrorMode[SelectedArea()]; }
void CVistrelCtrl::SetMirrorMode(LONG newValue) {
    SetAreaValue(Settings.MirrorMode, newValue, InRange(newValue, 0, 1), vistrel::kErrMirrorMode);
}

LONG CVistrelCtrl::GetSelectRGB() { return Settings.SelectRGB[SelectedArea()]; }
void CVistrelCtrl::SetSelectRGB(LONG newValue) {
    SetAreaValue(Settings.SelectRGB, newValue, InRange(newValue, 0, 2), vistrel::kErrSelectRGB);
}

LONG CVistrelCtrl::GetModSize() { return Settings.ModSize[SelectedArea()]; }
void CVistrelCtrl::SetModSize(LONG newValue) {
    SetAreaValue(Settings.ModSize, newValue, InRange(newValue, 0, 4), vistrel::kErrModSize);
}

LONG CVistrelCtrl::GetDigiThreshold() { return Settings.DigiThreshold[SelectedArea()]; }
void CVistrelCtrl::SetDigiThreshold(LONG newValue) {
    SetAreaValue(Settings.DigiThreshold, newValue, InRange(newValue, 0, 255), vistrel::kErrDigiThreshold);
}

LONG CVistrelCtrl::GetDigitizeMode() { return Settings.DigitizeMode[SelectedArea()]; }
void CVistrelCtrl::SetDigitizeMode(LONG newValue) {
    SetAreaValue(Settings.DigitizeMode, newValue, InRange(newValue, 0, 2), vistrel::kErrDigitizeMode);
}

LONG CVistrelCtrl::GetRemoveNoise() { return Settings.RemoveNoise[SelectedArea()]; }
void CVistrelCtrl::SetRemoveNoise(LONG newValue) {
    SetAreaValue(Settings.RemoveNoise, newValue, InRange(newValue, 0, 50), vistrel::kErrRemoveNoise);
}

LONG CVistrelCtrl::GetReverseBW() { return Settings.ReverseBW[SelectedArea()]; }
void CVistrelCtrl::SetReverseBW(LONG newValue) {
    SetAreaValue(Settings.ReverseBW, newValue, InRange(newValue, 0, 1), vistrel::kErrReverseBW);
}

LONG CVistrelCtrl::GetAreaNum() { return Settings.AreaNum; }
// A count, so it runs from 1 to 4, whereas SelectArea is an index from 0 to 3.
void CVistrelCtrl::SetAreaNum(LONG newValue) {
    SetGlobalValue(Settings.AreaNum, newValue, InRange(newValue, 1, kAreaCount), vistrel::kErrAreaNum);
}

LONG CVistrelCtrl::GetSelectArea() { return Settings.SelectArea; }
// An accepted value redirects the per-area getters and setters that follow, so a caller selects
// the area before touching its settings or reading its results.
void CVistrelCtrl::SetSelectArea(LONG newValue) {
    SetGlobalValue(Settings.SelectArea, newValue, InRange(newValue, 0, kAreaCount - 1), vistrel::kErrSelectArea);
}

LONG CVistrelCtrl::GetPageNo() { return Settings.PageNo; }
void CVistrelCtrl::SetPageNo(LONG newValue) {
    SetGlobalValue(Settings.PageNo, newValue, InRange(newValue, 0, 99), vistrel::kErrPageNo);
}

LONG CVistrelCtrl::GetResolution() { return Settings.Resolution; }
void CVistrelCtrl::SetResolution(LONG newValue) {
    SetGlobalValue(Settings.Resolution, newValue, InRange(newValue, 1, 4800), vistrel::kErrResolution);
}

// Raises an error when no string can be made, since by COM convention a null BSTR reads as an
// empty string and would hide the failure.
BSTR CVistrelCtrl::GetMultiBar() {
    BSTR text = AnsiToBstr(Settings.MultiBar[SelectedArea()]);
    if (!text) ThrowError(E_OUTOFMEMORY);
    return text;
}

// The text is kept in the 8-bit code page; one that does not convert, is longer than 127
// bytes or is not a list the parser accepts is rejected.
void CVistrelCtrl::SetMultiBar(BSTR newValue) {
    const int a = SelectedArea();
    std::string text;
    // SysStringLen gives 0 for a null BSTR, so a null argument arrives as a text of length 0. The
    // size is tested only once the conversion has succeeded.
    bool accepted = OleTextToAnsi(newValue, SysStringLen(newValue), &text) &&
                    text.size() <= static_cast<size_t>(vistrel::kMultiBarMaxChars);
    if (accepted) {
        // One byte longer than the limit and zero-filled, so even a text of 127 bytes ends in a 0.
        // The size test above must come first, as it keeps memcpy inside this buffer. The parser
        // works on the copy; the converted text is what gets stored.
        char copy[vistrel::kMultiBarMaxChars + 1] = {};
        std::memcpy(copy, text.data(), text.size());
        accepted = vistrel::ParseMultiBar(*this, copy) == 1;
    }
    if (!accepted) {
        Status.AreaErrorWord[a] |= vistrel::kErrMultiBar;
        Status.SummaryWord[a] |= vistrel::kSumMultiBar;
        return;
    }
    Status.AreaErrorWord[a] &= ~vistrel::kErrMultiBar;
    // Unlike kSumParameter in SetAreaValue, this summary bit is cleared together with its error
    // bit.
    Status.SummaryWord[a] &= ~vistrel::kSumMultiBar;
    Settings.MultiBar[a] = text;
    Changed();
}
