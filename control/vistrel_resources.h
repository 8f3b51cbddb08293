// Resource ids of the control module.
#pragma once
#include "platform/resources.h"

constexpr UINT IDS_VISTREL = 1;              // the control's type name
constexpr UINT IDS_VISTREL_PPG = 2;          // the property page's type name
constexpr UINT IDS_VISTREL_PPG_CAPTION = 200;
constexpr UINT IDB_VISTREL = 1;              // toolbox bitmap
constexpr UINT IDB_VISTREL_PICTURE = 201;    // the picture the control draws
constexpr UINT IDI_ABOUTDLL = 1;             // the About box's icon
constexpr UINT IDD_ABOUTBOX_VISTREL = 1;
constexpr UINT IDD_PROPPAGE_VISTREL = 200;

extern const ResourceTable kVistrelResources;
