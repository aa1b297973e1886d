// The built-in analog device types and the routines the kernel takes from the device layer.
#pragma once
#include "kernel/devdefs.h"

constexpr int DEV_BUILTIN_COUNT = 26;
// Appends the built-in types to DEVices in their fixed order (the caller has made room) and
// fills the kernel's voltage-source check.
void dev_add_builtin_types();
