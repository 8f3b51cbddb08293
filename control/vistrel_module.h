// The control module: its application object, class factories and exports.
#pragma once
#include "platform/module.h"
#include "platform/module_exports.h"

class CVistrelApp : public COleControlModule {
public:
    CVistrelApp();
};

extern CVistrelApp theApp;
