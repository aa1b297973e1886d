// The start of the device and event layers: the registry's built-in types and the event hooks.
#pragma once

// Fills DEVices with the built-in types and g_evt_udn_info with the built-in node type "d",
// and hands the analyses the event layer's routines.
// 2: node-type table overflow, 1: device-type table overflow, 0: done.
int DEVinit();
