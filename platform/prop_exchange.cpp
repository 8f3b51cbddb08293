/*
 * Moves one named integer between a variable and a bag, in the direction the mode sets, so one
 * sequence of PX_Long calls serves saving, loading and resetting.
 */
#include "platform/prop_exchange.h"

BOOL CPropExchange::ExchangeProp(LPCTSTR pszPropName, LONG* pValue, LONG lDefault) {
    if (!pszPropName || !pValue) return FALSE;
    switch (m_mode) {
        case Mode::Save:
            if (!m_bag) return FALSE;
            (*m_bag)[pszPropName] = *pValue;
            return TRUE;
        case Mode::Load: {
            // A null bag loads like an empty one: the default is taken.
            const auto it = m_bag ? m_bag->find(pszPropName) : CPropertyBag::iterator();
            *pValue = (m_bag && it != m_bag->end()) ? it->second : lDefault;
            return TRUE;
        }
        case Mode::Reset:
            *pValue = lDefault;
            return TRUE;
    }
    return FALSE;
}

BOOL PX_Long(CPropExchange* pPX, LPCTSTR pszPropName, LONG& lValue, LONG lDefault) {
    return pPX ? pPX->ExchangeProp(pszPropName, &lValue, lDefault) : FALSE;
}
