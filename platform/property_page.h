// COlePropertyPage: a property page object, made from a child dialog template and a
// caption string of the module.
#pragma once
#include <string>

#include "platform/dialog.h"
#include "platform/unknown.h"

class COlePropertyPage : public CCmdTarget, public CDialog {
public:
    COlePropertyPage(UINT idDlg, UINT idCaption);
    ~COlePropertyPage() override;

    const std::string& GetCaption() const { return m_caption; }
    virtual HRESULT GetClassID(LPCLSID pClsid) = 0;

private:
    std::string m_caption;
};
