// The built-in analog device types and the routines the kernel takes from the device layer.
#pragma once
#include "kernel/devdefs.h"

constexpr int DEV_BUILTIN_COUNT = 26;
// Appends the built-in types to DEVices in their fixed order and fills the kernel's
// voltage-source check. The room is tested before anything is stored.
// 1: device-type table overflow, 0: done.
int dev_add_builtin_types();
