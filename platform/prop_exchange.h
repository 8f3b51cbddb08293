// Property exchange: how a control saves its state into, loads it from, or resets it to
// defaults with, a property bag of named integers.
#pragma once
#include <map>
#include <string>

#include "platform/wintypes.h"

using CPropertyBag = std::map<std::string, LONG>;

class CPropExchange {
public:
    enum class Mode { Load, Save, Reset };
    CPropExchange(Mode mode, CPropertyBag* bag) : m_mode(mode), m_bag(bag) {}

    BOOL IsLoading() const { return m_mode != Mode::Save; }
    // Loading takes the bag's value (the default when the bag lacks it); resetting the
    // default; saving writes the value into the bag.
    BOOL ExchangeProp(LPCTSTR pszPropName, LONG* pValue, LONG lDefault);

private:
    Mode m_mode;
    CPropertyBag* m_bag;
};

BOOL PX_Long(CPropExchange* pPX, LPCTSTR pszPropName, LONG& lValue, LONG lDefault);
