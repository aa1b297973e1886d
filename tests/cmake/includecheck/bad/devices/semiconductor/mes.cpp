// mesfet
#include "devices/mosfet/frame.h"
