// engine
#pragma once
#include "base/errcode.h"
