// commands
#pragma once
#include "devices/mosfet/frame.h"
