// circuit
#pragma once
#include "base/errcode.h"
