// words
#pragma once
#include <cstdio>
#include "base/errcode.h"
