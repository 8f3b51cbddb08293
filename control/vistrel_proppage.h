// CVistrelPropPage: the control's property page. It is registered with the system but
// empty, and the control does not name it.
#pragma once
#include "platform/class_factory.h"
#include "platform/property_page.h"

class CVistrelPropPage : public COlePropertyPage {
public:
    CVistrelPropPage();

    class CVistrelPropPageFactory : public COleObjectFactory {
    public:
        using COleObjectFactory::COleObjectFactory;
        BOOL UpdateRegistry(BOOL bRegister) override;
    };
    static CVistrelPropPageFactory factory;
    static const CRuntimeClass classCVistrelPropPage;
    static CCmdTarget* CreateObject();

    const CRuntimeClass* GetRuntimeClass() const override { return &classCVistrelPropPage; }
    HRESULT GetClassID(LPCLSID pClsid) override;
};
